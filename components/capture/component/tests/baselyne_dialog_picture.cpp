// The block-beam question on a display, photographed:
//
//   capture_baselyne_dialog_picture --out DIR   writes DIR/block_beam.png,
//                                               DIR/buttons.txt (the box's
//                                               buttons left to right, one a
//                                               line) and then DIR/ready
//
// A timer that fires inside the box's own loop photographs it and presses
// Retry, which the dialog answers with "capture again".
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "components/capture/component/baselyne_dialogs.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/ui.h"
#include "platform/vcl/application.h"
#include "platform/win/windows.h"

namespace {

std::filesystem::path out;
std::unique_ptr<present::Presenter> presenter;
bool failed = false;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "capture_baselyne_dialog_picture: %s failed\n", what);
    failed = true;
  }
}

void PhotographBox(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  const HWND box = FindWindow(WC_DIALOG, "Error");
  Check(box != nullptr, "finding the box");
  if (!box) return;
  present_test::Settle(presenter->kind() == present::PresenterKind::kSdl);
  Check(present::Screenshot(box, out / "block_beam.png"), "the box's screenshot");
  std::string buttons;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char text[64] = {};
    GetClassName(child, text, sizeof text);
    if (std::string(text) != WC_BUTTON) continue;
    GetWindowText(child, text, sizeof text);
    buttons += std::string(text) + "\n";
  }
  present_test::WriteWhole(out / "buttons.txt", buttons);
  PostMessage(box, WM_COMMAND, MAKEWPARAM(IDRETRY, BN_CLICKED), 0);
}

}  // namespace

int main(int argc, char** argv) {
  out = present_test::StartPhotographing(argc, argv, "capture_baselyne_dialog_picture");
  if (out.empty()) return 2;
  presenter = present::StartPresenter(present::KindFromEnvironment());
  {
    vcl::TApplication app;
    SetTimer(nullptr, 0, 300, &PhotographBox);
    Check(components::capture::BlockBeamDialog(), "Retry answering the box");
    present_test::Drain();
  }
  std::ofstream(out / "ready") << (presenter->kind() == present::PresenterKind::kSdl ? "sdl" : "headless") << '\n';
  presenter.reset();
  return failed ? 1 : 0;
}
