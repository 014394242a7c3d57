// A settings dialog of Morvane's number fields with their spins, the range
// window of a field, and the two file-exists questions, photographed.
//
//   controls_display --out DIR   writes DIR/fields.png, DIR/range.png,
//                                DIR/append_over.png, DIR/overwrite_question.png,
//                                DIR/overwrite.png, then DIR/ready
#include <filesystem>

#include "morvane/controls/dialogs.h"
#include "morvane/controls/number_edits.h"
#include "morvane/controls/spins.h"
#include "morvane/controls/validators.h"
#include "platform/owl/application.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui.h"
#include "platform/win/string_resource.h"
#include "platform/win/windows.h"
#include "testing/picture_program.h"

namespace {

// Shared by main and Photograph. It collects the failed checks, and main's exit code comes from
// its Finish.
testing_kit::PictureProgram pictures;

// The ids run on from 101, so the width's spin is 102 and the peak field is 107. A field is tied
// to its spin by passing the spin's id to the field and the field to the spin.
enum : int { kWidth = 101, kWidthSpin, kFrames, kFramesSpin, kInterval, kIntervalSpin, kPeak };

constexpr DWORD kEdit = ES_AUTOHSCROLL | ES_RIGHT | WS_BORDER | WS_TABSTOP;
// The spins have no items here: main adds them by id as children of the dialog. The labels carry
// -1 because nothing looks them up.
constexpr ui::DialogItem kFieldItems[] = {
    {-1, WC_STATIC, "Pixel width (um):", SS_LEFT, 8, 10, 70, 9},
    {kWidth, WC_EDIT, "", kEdit, 82, 8, 70, 13},
    {-1, WC_STATIC, "Frames to capture:", SS_LEFT, 8, 28, 70, 9},
    {kFrames, WC_EDIT, "", kEdit, 82, 26, 50, 13},
    {-1, WC_STATIC, "Capture interval:", SS_LEFT, 8, 46, 70, 9},
    {kInterval, WC_EDIT, "", kEdit, 82, 44, 60, 13},
    {-1, WC_STATIC, "Peak value:", SS_LEFT, 8, 64, 70, 9},
    {kPeak, WC_EDIT, "", kEdit, 82, 62, 70, 13},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 8, 86, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 64, 86, 50, 14},
    {kHelpButton, WC_BUTTON, "Help", BS_PUSHBUTTON | WS_TABSTOP, 120, 86, 50, 14},
};
constexpr ui::DialogTemplate kFieldDialog{
    "Capture Settings", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 180, 108, kFieldItems};

// The program's own string table: the validators' texts.
void RegisterTexts() { winlayer::RegisterStringTable(nullptr, morvane::ValidatorStrings()); }

// Creates the dialog with Create instead of Execute, so that control comes back here while the
// dialog is on the screen and can be photographed. The name serves both as the label of the check
// and as the file of the picture.
void Photograph(TDialog& dialog, const char* name) {
  pictures.Check(dialog.Create(), name);
  dialog.ShowWindow(SW_SHOW);
  pictures.Photograph(dialog.GetHandle(), name);
}

}  // namespace

int main(int argc, char** argv) {
  // Without a usable start nothing is drawn, and the exit code 2 tells this apart from the result
  // of Finish.
  if (!pictures.Begin(argc, argv, "controls_display")) return 2;
  RegisterTexts();
  RegisterFileExistsDialogs();
  {
    // The application object outlives every dialog below, as each dialog sits in an inner block of
    // its own. Each is destroyed before the next one is made, so no picture has an earlier dialog
    // in it.
    TApplication app("");
    {
      TDialog dialog(nullptr, kFieldDialog);
      auto* width = new TDblEdit(&dialog, kWidth, kWidthSpin, 16, 2);
      width->SetValidator(new TDoubleValidator(1.0, 50.0));
      // The spin repeats the validator's bounds, 1.0 to 50.0: the validator judges typed text, the
      // spin limits its own steps. Change both together.
      new TDblSpin(&dialog, kWidthSpin, 0.5, 1.0, 50.0, width, true);
      auto* frames = new TIntEdit(&dialog, kFrames, kFramesSpin, 8);
      frames->SetValidator(new TIntValidator(1, 9999));
      new TIntSpin(&dialog, kFramesSpin, 1, 1, 9999, frames);
      auto* interval = new TTimeEdit(&dialog, kInterval, kIntervalSpin, 16);
      interval->SetValidator(new TTimeValidator(0, TTimeSpin::kMaxSeconds));
      new TTimeSpin(&dialog, kIntervalSpin, interval);
      // No spin belongs to this field, hence the id 0. With 0 decimals the number is written in
      // exponent form, so 16383 shows as 1.638e+04.
      auto* peak = new TDblEdit(&dialog, kPeak, 0, 16, 0);
      pictures.Check(dialog.Create(), "the fields' dialog");
      width->SetValue(4.65);
      frames->SetValue(25);
      // 3723 seconds are one hour, two minutes and three seconds, shown as 1:02:03.
      interval->SetValue(3723);
      peak->SetValue(16383.0);
      dialog.ShowWindow(SW_SHOW);
      pictures.Photograph(dialog.GetHandle(), "fields.png");

      // The range window while the right button is held over the width.
      width->HandleMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 6));
      pictures.Settle();
      TFloatingFrame* range = width->GetRangeWindow();
      // The picture has to be taken between the press and the release, since the release closes
      // the range window. The null test comes first, so that a window that did not open fails the
      // check instead of being dereferenced.
      pictures.Check(range != nullptr && present::Screenshot(range->GetHandle(), pictures.Out() / "range.png"),
                     "range.png");
      width->HandleMessage(WM_RBUTTONUP, 0, MAKELPARAM(20, 6));
      // The dialog is destroyed by hand and the messages this leaves are drained while the dialog
      // object still exists.
      dialog.Destroy(IDCANCEL);
      present_test::Drain();
    }
    {
      TAppendOverDialog ask(nullptr, "/home/user/frames/run1.zev", true);
      Photograph(ask, "append_over.png");
    }
    {
      TAppendOverDialog ask(nullptr, "/home/user/frames/run1.zev", false);
      Photograph(ask, "overwrite_question.png");
    }
    {
      TOverWriteDialog ask("/home/user/export/frame0001.bmp", nullptr);
      Photograph(ask, "overwrite.png");
    }
    present_test::Drain();
  }
  return pictures.Finish();
}
