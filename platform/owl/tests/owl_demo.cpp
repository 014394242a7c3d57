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
//
//   owl_demo --out DIR --input
//                          shows the frame for a user's mouse and keys
//                          instead: writes DIR/input-ready (the screen
//                          points of the Print, Grid and New buttons, a
//                          line each), adds each command carried out
//                          to DIR/commands, and ends once DIR/done appears
//                          (status 0). Tool tips show after 100 ms.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

// The screen point at the centre of the bar's gadget `id`.
POINT GadgetCentre(TControlBar& bar, int id) {
  const TRect r = bar.GadgetWithId(id)->GetBounds();
  TPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  bar.ClientToScreen(centre);
  return centre;
}

// Serves a user (a test's synthetic input) until DIR/done.
void ServeInput(owl_demo::TDemoApp& app, owl_demo::TDemoFrame& frame) {
  const std::filesystem::path& out = pictures.Out();
  ::SendMessage(frame.ControlBar->GetTooltip(), TTM_SETDELAYTIME, TTDT_INITIAL, 100);
  app.IdleAction(0);
  std::string points;
  for (const int id : {owl_demo::CM_FILEPRINT, owl_demo::CM_GRID, owl_demo::CM_FILENEW}) {
    const POINT p = GadgetCentre(*frame.ControlBar, id);
    points += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
  }
  pictures.Settle();
  present_test::WriteWhole(out / "input-ready", points);
  std::ofstream commands(out / "commands");
  std::size_t told = 0;
  while (!std::filesystem::exists(out / "done")) {
    if (!present_test::Drain()) break;
    app.IdleAction(0);
    for (; told < owl_demo::handled.size(); ++told) commands << owl_demo::handled[told] << std::endl;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The frame, its dialogs and its printout photographed.
void Photograph(owl_demo::TDemoFrame& frame) {
  const std::filesystem::path& out = pictures.Out();
  pictures.Photograph(frame.GetHandle(), "frame.png", "the frame's screenshot");
  if (pictures.Sdl()) {
    pictures.Check(present::ScreenshotShown(pictures.presenter(), frame.GetHandle(), out / "frame_shown.png"),
                   "the frame as shown");
  }

  photo = Photo{"Chart Settings", "settings.png", IDOK};
  SetTimer(nullptr, 0, 300, &PhotographDialog);
  Command(frame, owl_demo::CM_SETTINGS);

  pictures.Check(gdi::SetPdfPrinterFolder(out), "choosing the PDF folder");
  photo = Photo{"Print Setup", "print_setup.png", IDOK};
  SetTimer(nullptr, 0, 300, &PhotographDialog);
  Command(frame, owl_demo::CM_FILEPRINTSETUP);

  std::filesystem::remove(out / "Beam Charts.pdf");
  Command(frame, owl_demo::CM_FILEPRINT);
  pictures.Check(std::filesystem::exists(out / "Beam Charts.pdf"), "printing to PDF");
}

}  // namespace

int main(int argc, char** argv) {
  if (!pictures.Begin(argc, argv, "owl_demo")) return 2;
  bool input = false;
  for (int i = 1; i < argc; ++i) input = input || std::strcmp(argv[i], "--input") == 0;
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
    if (input) {
      ServeInput(app, *frame);
    } else {
      Photograph(*frame);
    }
    frame->Destroy();
    present_test::Drain();
  }
  return pictures.Finish();
}
