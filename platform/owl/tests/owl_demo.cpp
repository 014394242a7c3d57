// The sample MDI application on a display, photographed: the frame with its
// menu, control bar, status bar and two chart windows, the settings dialog,
// the printer set-up dialog, and a printout as PDF.
//
//   owl_demo --out DIR     writes DIR/frame.png (and frame_shown.png from the
//                          display), DIR/settings.png, DIR/print_setup.png,
//                          DIR/Beam Charts.pdf, then DIR/ready
//
// The dialogs are photographed from a timer that fires inside their own
// loops, which then close them as a user would. The display test runs it
// under Xvfb; it also runs headless.
#include <filesystem>
#include <string>

#include "platform/gdi/printer_dc.h"
#include "platform/owl/tests/demo_app.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/picture_program.h"

namespace {

testing_kit::PictureProgram pictures;

// Photographs the dialog captioned `caption` from inside its loop, then
// presses `button`.
struct Photo {
  const char* caption;
  const char* file;
  int button;
};
Photo photo;

void PhotographDialog(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  const HWND dialog = FindWindow(WC_DIALOG, photo.caption);
  pictures.Check(dialog != nullptr, photo.caption);
  if (!dialog) return;
  pictures.Settle();
  pictures.Check(present::Screenshot(dialog, pictures.Out() / photo.file), photo.file);
  PostMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(photo.button), BN_CLICKED),
              reinterpret_cast<LPARAM>(GetDlgItem(dialog, photo.button)));
}

void Command(TWindow& frame, UINT id) {
  frame.HandleMessage(WM_COMMAND, id, 0);
  pictures.Settle();
}

}  // namespace

int main(int argc, char** argv) {
  if (!pictures.Begin(argc, argv, "owl_demo")) return 2;
  const std::filesystem::path& out = pictures.Out();
  {
    owl_demo::TDemoApp app;
    app.InitInstance();
    owl_demo::TDemoFrame* frame = app.Frame();
    pictures.Check(frame && frame->GetHandle(), "the frame");
    if (!frame) return 1;
    frame->SetFocus();
    frame->NewChild();
    frame->NewChild();
    frame->GetClientWindow()->TileChildren(MDITILE_VERTICAL);
    app.IdleAction(0);  // the enablers: Paste greyed
    frame->StatusBar->SetText("Ready: two beam profiles");
    pictures.Photograph(frame->GetHandle(), "frame.png", "the frame's screenshot");
    if (pictures.Sdl()) {
      pictures.Check(present::ScreenshotShown(pictures.presenter(), frame->GetHandle(), out / "frame_shown.png"),
                     "the frame as shown");
    }

    photo = Photo{"Chart Settings", "settings.png", IDOK};
    SetTimer(nullptr, 0, 300, &PhotographDialog);
    Command(*frame, owl_demo::CM_SETTINGS);

    pictures.Check(gdi::SetPdfPrinterFolder(out), "choosing the PDF folder");
    photo = Photo{"Print Setup", "print_setup.png", IDOK};
    SetTimer(nullptr, 0, 300, &PhotographDialog);
    Command(*frame, owl_demo::CM_FILEPRINTSETUP);

    std::filesystem::remove(out / "Beam Charts.pdf");
    Command(*frame, owl_demo::CM_FILEPRINT);
    pictures.Check(std::filesystem::exists(out / "Beam Charts.pdf"), "printing to PDF");
    frame->Destroy();
    present_test::Drain();
  }
  return pictures.Finish();
}
