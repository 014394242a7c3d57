// Dialogs with transfer buffers, the input dialog and the file dialogs, run
// through the scripted dialog handler.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/owl/tests/demo_app.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace {

using owl_demo::TSettingsData;

// GoogleTest builds a new fixture for each test, so the application, its frame and the frame's
// settings start afresh. That is why one test can change the title and another still expect "Run
// 1".
class DialogDemo : public testing::Test {
 protected:
  void SetUp() override {
    // The frame is looked up after InitInstance because Frame() casts the application's main
    // window. A failed assertion in SetUp keeps the test body from running with a null frame.
    app.InitInstance();
    frame = app.Frame();
    ASSERT_NE(frame, nullptr);
  }
  owl_demo::TDemoApp app;
  owl_demo::TDemoFrame* frame = nullptr;
};

TEST_F(DialogDemo, TheTransferBufferFillsTheControlsAndComesBackChanged) {
  testing_kit::ScriptedDialogs dialogs;
  // The answer is queued before the dialog runs. The function then plays the user on the open
  // dialog, and IDOK ends it.
  dialogs.Answer(IDOK, [](HWND dialog) {
    CheckDlgButton(dialog, owl_demo::IdGrid, BST_UNCHECKED);
    SetDlgItemText(dialog, owl_demo::IdTitle, "Focus scan");
    SendDlgItemMessage(dialog, owl_demo::IdUnits, CB_SETCURSEL, 0, 0);
    SendDlgItemMessage(dialog, owl_demo::IdFrames, LB_SETCURSEL, 2, 0);
    SetScrollPos(GetDlgItem(dialog, owl_demo::IdGain), SB_CTL, 75, TRUE);
    // Checking one button clears the others whose ids lie between the two bounds. With 216 to 217
    // and 217 chosen, Colour comes back 0 and Mono 1, so the two ids must stay consecutive.
    CheckRadioButton(dialog, owl_demo::IdColour, owl_demo::IdMono, owl_demo::IdMono);
  });
  frame->CmSettings();
  const std::vector<testing_kit::ScriptedDialogs::Shown> all = dialogs.shown();
  ASSERT_EQ(all.size(), 1u);
  const auto& shown = all[0];
  EXPECT_EQ(shown.caption, "Chart Settings");
  // What went in: the frame's settings.
  EXPECT_EQ(shown.texts_in.at(owl_demo::IdTitle), "Run 1");
  EXPECT_EQ(shown.texts_in.at(owl_demo::IdUnits), "mm");
  EXPECT_EQ(shown.checks_in.at(owl_demo::IdGrid), BST_CHECKED);
  EXPECT_EQ(shown.checks_in.at(owl_demo::IdColour), BST_CHECKED);
  EXPECT_EQ(shown.checks_in.at(owl_demo::IdMono), BST_UNCHECKED);
  // What came back.
  const TSettingsData& s = frame->Settings;
  EXPECT_EQ(s.Grid, 0);
  EXPECT_STREQ(s.Title, "Focus scan");
  EXPECT_EQ(s.Units.GetSelIndex(), 0);
  // The hex escape stops before "m", which is no hex digit, so this is two bytes: the micro sign
  // in Windows-1252, then "m".
  EXPECT_EQ(s.Units.GetSelection(), "\xB5m");
  EXPECT_EQ(s.Units.GetStrings().size(), 2u);
  EXPECT_EQ(s.Frames.GetSelIndices(), std::vector<int>{2});
  EXPECT_EQ(s.Gain.Position, 75);
  // Moving the thumb to 75 must leave the range's upper end alone.
  EXPECT_EQ(s.Gain.HighValue, 100);
  EXPECT_EQ(s.Colour, 0);
  EXPECT_EQ(s.Mono, 1);
  // The frame's own flag is separate from Settings.Grid. It starts true, so false here shows that
  // the accepted settings were applied as well as stored.
  EXPECT_FALSE(frame->Grid);
}

TEST_F(DialogDemo, CancelLeavesTheBufferAsItWas) {
  testing_kit::ScriptedDialogs dialogs;
  dialogs.Answer(IDCANCEL, [](HWND dialog) { SetDlgItemText(dialog, owl_demo::IdTitle, "thrown away"); });
  frame->CmSettings();
  EXPECT_STREQ(frame->Settings.Title, "Run 1");
}

TEST_F(DialogDemo, AValidatorThatRefusesKeepsTheDialogOpenAndReports) {
  static constexpr ui::DialogItem kItems[] = {
      {101, WC_EDIT, "", ES_AUTOHSCROLL | WS_TABSTOP, 7, 7, 60, 12},
      {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 24, 50, 14},
      {IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 60, 24, 50, 14},
  };
  static constexpr ui::DialogTemplate kTemplate{"Frames", WS_POPUP | WS_CAPTION, 0, 0, 120, 44, kItems};
  // The buffer has room for the edit alone, since the two buttons get no control object below and
  // so transfer nothing.
  struct {
    char count[8];
  } buffer{"5"};
  TDialog dialog(frame, kTemplate);
  auto* edit = new TEdit(&dialog, 101, sizeof buffer.count);
  edit->SetValidator(new TRangeValidator(1, 10));
  dialog.SetTransferBuffer(&buffer);
  testing_kit::ScriptedDialogs dialogs;
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  dialogs.Answer(IDOK, [](HWND d) { SetDlgItemText(d, 101, "12"); });  // refused: the box, the dialog stays
  dialogs.Answer(IDOK, [](HWND d) { SetDlgItemText(d, 101, "7"); });
  // One Execute uses up both queued answers: 12 lies outside 1 to 10 and is refused, then 7 passes
  // and closes the dialog.
  EXPECT_EQ(dialog.Execute(), IDOK);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Value is not in the range 1 to 10.");
  EXPECT_EQ(boxes.shown()[0].caption, "Beam Charts") << "the application's name";
  EXPECT_STREQ(buffer.count, "7");
}

TEST(Validators, FilterAndRangeChecks) {
  TRangeValidator range(-5, 40);
  // Both bounds count as valid and their outer neighbours do not. Empty text and a trailing letter
  // fail, while a leading plus is accepted.
  const struct {
    const char* text;
    bool valid;
  } kCases[] = {{"-5", true}, {"40", true}, {"41", false}, {"-6", false}, {"", false}, {"4x", false}, {"+7", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(range.IsValid(c.text), c.valid);
  }
  // The letter is what gets this refused while typing, as 12 itself lies within -5 to 40.
  char typed[] = "12a";
  EXPECT_FALSE(range.IsValidInput(typed, false));
  TRangeValidator positive(0, 9);
  char minus[] = "-";
  EXPECT_FALSE(positive.IsValidInput(minus, false)) << "no sign when the range has no negatives";
  TFilterValidator hex(TCharSet("0-9A-Fa-f"));
  EXPECT_TRUE(hex.IsValid("00ffA9"));
  EXPECT_FALSE(hex.IsValid("0g"));
}

TEST_F(DialogDemo, TheInputDialogFillsTheCallersBuffer) {
  char password[16] = "old";
  testing_kit::ScriptedDialogs dialogs;
  dialogs.Answer(IDOK, [](HWND d) { SetDlgItemText(d, TInputDialog::ID_INPUT, "a very long secret text"); });
  // The array supplies the first text and receives the result. Its size counts the terminator, so
  // 15 of the 23 characters typed fit in the 16 bytes.
  TInputDialog input(frame, "Password", "Enter the maintenance password:", password, sizeof password);
  EXPECT_EQ(input.Execute(), IDOK);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].caption, "Password");
  EXPECT_EQ(dialogs.shown()[0].texts_in.at(TInputDialog::ID_PROMPT), "Enter the maintenance password:");
  EXPECT_EQ(dialogs.shown()[0].texts_in.at(TInputDialog::ID_INPUT), "old");
  // The edit's limit keeps the text to the buffer's size.
  EXPECT_STREQ(password, "a very long sec");
}

TEST_F(DialogDemo, TheOpenDialogReturnsThePathOrTheError) {
  testing_kit::TempDir dir("open");
  // The temporary stream closes at the end of this statement, so the file exists before the
  // dialog, which demands an existing file, looks for it.
  std::ofstream(dir / "run.cfg") << "x";
  TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "Configuration|*.cfg|All Files (*.*)|*.*|", nullptr,
                              dir.path().c_str(), "cfg");
  testing_kit::ScriptedDialogs dialogs;
  // A bare name is answered, and the full path expected below comes from joining it to the initial
  // directory.
  dialogs.AnswerFileName("run.cfg");
  dialogs.Cancel();
  EXPECT_EQ(TFileOpenDialog(frame, data, 0, "Open Configuration").Execute(), IDOK);
  EXPECT_EQ(std::string(data.FileName), (dir / "run.cfg").string());
  EXPECT_EQ(data.Error, 0u);
  EXPECT_EQ(TFileOpenDialog(frame, data).Execute(), IDCANCEL);
  // IDCANCEL alone does not tell a cancel from a failure, so callers need the zero in Error.
  EXPECT_EQ(data.Error, 0u) << "a cancel is no error";
  ASSERT_EQ(dialogs.shown().size(), 2u);
  EXPECT_EQ(dialogs.shown()[0].caption, "Open Configuration");
}

}  // namespace
