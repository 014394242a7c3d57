// The frame comment dialog, the about box (with Morvane's version resource)
// and the print dialog, photographed.
//
//   report_dialogs_display --out DIR   writes DIR/frame_comment.png, DIR/about.png,
//                                      DIR/print.png, DIR/print_current.png, then DIR/ready
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "morvane/controls/validators.h"
#include "morvane/records/ranges_output.h"
#include "morvane/report/about_dialog.h"
#include "morvane/report/frame_comment.h"
#include "morvane/report/print_dialog.h"
#include "platform/owl/application.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/button.h"
#include "platform/ui/ui.h"
#include "platform/win/string_resource.h"
#include "platform/win/windows.h"
#include "testing/morvane/dialog_photographs.h"

// Photographs three dialogs one after another and returns 2 if the photographing helper could not
// start. Strings and dialogs are registered before the application object is made. The
// application, bench and configuration live in an inner scope, so they are already destroyed when
// Finish supplies the exit code.
int main(int argc, char** argv) {
  morvane_test::DialogPhotographs shots(argc, argv, "report_dialogs_display");
  if (!shots.Started()) return 2;
  winlayer::RegisterStringTable(nullptr, morvane::ValidatorStrings());
  RegisterReportDialogs();
  {
    TApplication app("");
    morvane_test::ConfigBench bench;
    auto config = bench.Make();
    {
      char line[128] = "Beam after the second telescope";
      int sticky = 2;
      TFrameComment ask(nullptr, "Frame Comment", "Comment for frames 1 to 20:", line, sizeof line, &sticky);
      shots.Photograph(ask, "frame_comment.png");
    }
    {
      AboutDialog about(nullptr, 1234);
      shots.Photograph(about, "about.png");
    }
    {
      // These limits sit in the global PrintRange, not in the dialog, so they are set before the
      // dialog is constructed.
      PrintRange.StartFrame.MAX = 20;
      PrintRange.NumberFrames.MAX = 20;
      PrintDialog dialog(nullptr, nullptr, config.get(), kPrintDialogResourceId);
      // Open is used here instead of Photograph because the same dialog is needed again: the
      // clicks below change its controls, Shoot takes the second picture, and Destroy then ends it
      // explicitly.
      shots.Open(dialog, "print.png");
      ::SendMessage(dialog.GetDlgItem(kPrintResults), BM_CLICK, 0, 0);
      ::SendMessage(dialog.GetDlgItem(kPrintBeamImage), BM_CLICK, 0, 0);
      ::SendMessage(dialog.GetDlgItem(kPrintCurrentOnly), BM_CLICK, 0, 0);
      shots.Shoot(dialog, "print_current.png");
      dialog.Destroy(IDCANCEL);
      present_test::Drain();
    }
  }
  return shots.Finish();
}
