// The block-beam question on a display, photographed:
//
//   capture_baselyne_dialog_picture --out DIR   writes DIR/block_beam.png,
//                                               DIR/buttons.txt (the box's
//                                               buttons left to right, one a
//                                               line) and then DIR/ready
//
// A timer that fires inside the box's own loop photographs it and presses
// Retry, which the dialog answers with "capture again".
#include <filesystem>
#include <string>

#include "components/capture/component/baselyne_dialogs.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/ui.h"
#include "platform/vcl/application.h"
#include "platform/win/windows.h"
#include "testing/picture_program.h"

namespace {

testing_kit::PictureProgram pictures;

void PhotographBox(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  const HWND box = FindWindow(WC_DIALOG, components::capture::kBlockBeamCaption);
  pictures.Check(box != nullptr, "finding the box");
  if (!box) return;
  pictures.Photograph(box, "block_beam.png", "the box's screenshot");
  std::string buttons;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char text[64] = {};
    GetClassName(child, text, sizeof text);
    if (std::string(text) != WC_BUTTON) continue;
    GetWindowText(child, text, sizeof text);
    buttons += std::string(text) + "\n";
  }
  present_test::WriteWhole(pictures.Out() / "buttons.txt", buttons);
  PostMessage(box, WM_COMMAND, MAKEWPARAM(IDRETRY, BN_CLICKED), 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (!pictures.Begin(argc, argv, "capture_baselyne_dialog_picture")) return 2;
  {
    vcl::TApplication app;
    SetTimer(nullptr, 0, 300, &PhotographBox);
    pictures.Check(components::capture::BlockBeamDialog(), "Retry answering the box");
    present_test::Drain();
  }
  return pictures.Finish();
}
