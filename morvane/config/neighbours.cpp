#include "morvane/config/neighbours.h"

#include <cstdio>
#include <utility>

#include "platform/ui/message_box.h"

namespace morvane {
namespace {

// Installed on the GUI thread before the configuration object is built.
UnitsMaker& units_maker() {
  static UnitsMaker maker;
  return maker;
}

VxDCallMaker& vxd_maker() {
  static VxDCallMaker maker;
  return maker;
}

DialogMaker& dialog_maker() {
  static DialogMaker maker;
  return maker;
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

}  // namespace

UnitsMaker SetUnitsMaker(UnitsMaker maker) { return std::exchange(units_maker(), std::move(maker)); }

VxDCallMaker SetVxDCallMaker(VxDCallMaker maker) { return std::exchange(vxd_maker(), std::move(maker)); }

DialogMaker SetDialogMaker(DialogMaker maker) { return std::exchange(dialog_maker(), std::move(maker)); }

std::unique_ptr<UnitsServices> MakeUnits(TConfig* config) {
  return units_maker() ? units_maker()(config) : nullptr;
}

std::unique_ptr<VxDCallServices> MakeVxDCall(TConfig* config, HWND window) {
  return vxd_maker() ? vxd_maker()(config, window) : nullptr;
}

std::unique_ptr<ModalDialogServices> MakeDialog(const DialogRequest& request) {
  if (dialog_maker()) return dialog_maker()(request);
  return std::make_unique<UnavailableDialog>(request.resource);
}

}  // namespace morvane
