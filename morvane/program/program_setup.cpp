/*
 * Prepares what the program needs before its entry routine: registered texts, a menu and a dialog,
 * and the set of makers and hooks that the rest of Morvane calls through. RegisterProgram acts at
 * once, while ProgramNeighbours only fills a value and returns it, which the caller then has to
 * install.
 */
#include "morvane/program/program_setup.h"

#include "morvane/camera_dialogs/install.h"
#include "morvane/capture/capture.h"
#include "morvane/client/mdi_client.h"
#include "morvane/driver/install.h"
#include "morvane/controls/install.h"
#include "morvane/controls/validators.h"
#include "morvane/dialogs/install.h"
#include "morvane/dialogs/logging_dialog.h"
#include "morvane/m2/auto/install.h"
#include "morvane/m2/dialogs/install.h"
#include "morvane/m2/dialogs/run_choice.h"
#include "morvane/m2/manual/make_manual.h"
#include "morvane/m2/toolbar/glyphs.h"
#include "morvane/m2/toolbar/install.h"
#include "morvane/output/export_image.h"
#include "morvane/report/install.h"
#include "morvane/results/install.h"
#include "morvane/results/result_rows.h"
#include "morvane/results/results_window.h"
#include "morvane/results/units.h"
#include "morvane/shell/resources.h"
#include "morvane/status/install.h"
#include "morvane/status/status_bar.h"
#include "platform/owl/window.h"

namespace morvane::program {

void RegisterProgram() {
  shell::RegisterProgramResources({kUnitStrings, kResultStrings, kStatusBarStrings, ValidatorStrings(),
                                   m2_toolbar::kToolbarStrings, LoggingDialogStrings()});
  RegisterResultsMenu();
  RegisterRunChoiceDialog();
}

Neighbours ProgramNeighbours() {
  Neighbours neighbours;
  neighbours.make_units = results::TUnitsMaker();
  neighbours.make_status_op = status::TStatusOpMaker();
  neighbours.make_vxd_call = driver::TVxDCallMaker();
  // A null window gives a null handle instead of a call through the null pointer; the next hook
  // does the same.
  neighbours.main_window_handle = [](TWindow* window) { return window ? window->GetHandle() : nullptr; };
  neighbours.window_handle = [](TWindow* window) { return window ? window->GetHandle() : nullptr; };
  // Nested from the inside out: the append-over maker is built first and handed to the file
  // dialogs' maker, and so on up to the report's, the one stored.
  neighbours.make_dialog = report::TReportDialogMaker(camera_dialogs::TCameraDialogsMaker(
      m2_dialogs::TM2DialogMaker(dialogs::TFileDialogsMaker(controls::TAppendOverDialogMaker()))));
  neighbours.make_printout = report::TPrintoutMaker();
  neighbours.make_export_progress = output::TExportImageMaker();
  neighbours.make_mdi_client = [](TModule* module) { return new ZEVPCMDIClient(module); };
  neighbours.make_m2_toolbar = m2_toolbar::TM2ToolbarMaker();
  // The M2 run modes: the manual ones, else the automatic ones.
  neighbours.make_capture = [automatic = m2_auto::TAutoModeMaker()](CaptureKind kind, const CaptureRequest& request) {
    // A null result passes the request on to the automatic maker, which was built once with this
    // set and whose answer is returned unchecked.
    if (std::unique_ptr<TCapture> manual = MakeManualCapture(kind, request)) return manual;
    return automatic(kind, request);
  };
  return neighbours;
}

}  // namespace morvane::program
