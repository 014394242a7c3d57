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
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/gdi/printer_dc.h"
#include "platform/owl/tests/demo_app.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

std::filesystem::path out;
std::unique_ptr<present::Presenter> presenter;
bool failed = false;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "owl_demo: %s failed\n", what);
    failed = true;
  }
}

void Settle() { present_test::Settle(presenter->kind() == present::PresenterKind::kSdl); }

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
  Check(dialog != nullptr, photo.caption);
  if (!dialog) return;
  Settle();
  Check(present::Screenshot(dialog, out / photo.file), photo.file);
  PostMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(photo.button), BN_CLICKED),
              reinterpret_cast<LPARAM>(GetDlgItem(dialog, photo.button)));
}

void Command(TWindow& frame, UINT id) {
  frame.HandleMessage(WM_COMMAND, id, 0);
  Settle();
}

}  // namespace

int main(int argc, char** argv) {
  out = present_test::StartPhotographing(argc, argv, "owl_demo");
  if (out.empty()) return 2;
  presenter = present::StartPresenter(present::KindFromEnvironment());
  {
    owl_demo::TDemoApp app;
    app.InitInstance();
    owl_demo::TDemoFrame* frame = app.Frame();
    Check(frame && frame->GetHandle(), "the frame");
    if (!frame) return 1;
    frame->SetFocus();
    frame->NewChild();
    frame->NewChild();
    frame->GetClientWindow()->TileChildren(MDITILE_VERTICAL);
    app.IdleAction(0);  // the enablers: Paste greyed
    frame->StatusBar->SetText("Ready: two beam profiles");
    Settle();
    Check(present::Screenshot(frame->GetHandle(), out / "frame.png"), "the frame's screenshot");
    if (presenter->kind() == present::PresenterKind::kSdl) {
      Check(present::ScreenshotShown(*presenter, frame->GetHandle(), out / "frame_shown.png"), "the frame as shown");
    }

    photo = Photo{"Chart Settings", "settings.png", IDOK};
    SetTimer(nullptr, 0, 300, &PhotographDialog);
    Command(*frame, owl_demo::CM_SETTINGS);

    Check(gdi::SetPdfPrinterFolder(out), "choosing the PDF folder");
    photo = Photo{"Print Setup", "print_setup.png", IDOK};
    SetTimer(nullptr, 0, 300, &PhotographDialog);
    Command(*frame, owl_demo::CM_FILEPRINTSETUP);

    std::filesystem::remove(out / "Beam Charts.pdf");
    Command(*frame, owl_demo::CM_FILEPRINT);
    Check(std::filesystem::exists(out / "Beam Charts.pdf"), "printing to PDF");
    frame->Destroy();
    present_test::Drain();
  }
  std::ofstream(out / "ready") << (presenter->kind() == present::PresenterKind::kSdl ? "sdl" : "headless") << '\n';
  presenter.reset();
  return failed ? 1 : 0;
}
