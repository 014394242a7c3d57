#include "morvane/config/neighbours.h"

#include <cstdio>
#include <utility>

#include "platform/owl/printer.h"
#include "platform/ui/message_box.h"

namespace morvane {
namespace {

// Installed on the GUI thread before the objects that use it are built.
Neighbours& Installed() {
  // Built on the first call, so it exists however early that call comes.
  static Neighbours neighbours;
  return neighbours;
}

// Stands in for a settings dialog that has not been installed.
class UnavailableDialog : public ModalDialogServices {
 public:
  explicit UnavailableDialog(int resource) : resource_(resource) {}
  int Execute() override {
    std::fprintf(stderr, "settings dialog %d is not available\n", resource_);
    return IDCANCEL;
  }

 private:
  int resource_;
};

// Stands in for the progress window until one is installed.
class HiddenStatusOp : public StatusOpServices {
 public:
  void SetValue(int) override {}
};

}  // namespace

// The old set is moved out to the caller, which can reinstall it later, as ScopedNeighbours does.
Neighbours InstallNeighbours(Neighbours neighbours) { return std::exchange(Installed(), std::move(neighbours)); }

const Neighbours& InstalledNeighbours() { return Installed(); }

std::unique_ptr<UnitsServices> MakeUnits(TConfig* config) {
  const UnitsMaker& maker = Installed().make_units;
  return maker ? maker(config) : nullptr;
}

std::unique_ptr<VxDCallServices> MakeVxDCall(TConfig* config, HWND window) {
  const VxDCallMaker& maker = Installed().make_vxd_call;
  return maker ? maker(config, window) : nullptr;
}

std::unique_ptr<ModalDialogServices> MakeDialog(const DialogRequest& request) {
  const DialogMaker& maker = Installed().make_dialog;
  if (maker) return maker(request);
  return MakeUnavailableDialog(request.resource);
}

std::unique_ptr<ModalDialogServices> MakeUnavailableDialog(int resource) {
  return std::make_unique<UnavailableDialog>(resource);
}

std::unique_ptr<StatusOpServices> MakeStatusOp(const StatusOpRequest& request) {
  std::unique_ptr<StatusOpServices> status;
  if (Installed().make_status_op) status = Installed().make_status_op(request);
  // Covers both an empty maker and a maker that returned null, so callers can use the result
  // unchecked.
  if (!status) status = std::make_unique<HiddenStatusOp>();
  return status;
}

std::unique_ptr<ExportProgressServices> MakeExportProgress(const ExportProgressRequest& request) {
  const ExportProgressMaker& maker = Installed().make_export_progress;
  return maker ? maker(request) : nullptr;
}

std::unique_ptr<TPrintout> MakePrintout(const PrintoutRequest& request) {
  const PrintoutMaker& maker = Installed().make_printout;
  if (maker) return maker(request);
  std::fprintf(stderr, "the printout of '%s' is not available\n", request.title ? request.title : "");
  return nullptr;
}

}  // namespace morvane
