/*
 * Drives the number fields inside a visible bar and, for one case, inside a dialog. Most tests add
 * fields and spins as children of the bar, call Make to create the windows, and then act through
 * the focus, keys or messages. A field's text is its value: numbers are formatted when set and
 * read back from the text, and a linked spin follows. On leaving the field or on Enter the
 * validator decides whether the text is rewritten, announced to the parent or replaced by the last
 * valid value. Message boxes need their answer queued before the step that raises them.
 */
#include "morvane/controls/number_edits.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "morvane/controls/tests/controls_fixture.h"
#include "platform/owl/dialog.h"
#include "platform/ui/dialog_template.h"
#include "testing/scripted_dialogs.h"
#include "testing/ui_input.h"

namespace {

using Edits = controls_test::Bar;
using Notice = std::pair<UINT, WPARAM>;

TEST_F(Edits, ADoubleFieldShowsItsDecimalsAndStoresWhatItShows) {
  auto* edit = new TDblEdit(bar_, "", 101, 102, 0, 0, 120, 24, 16, 2);
  auto* spin = new TDblSpin(bar_, 102, 0.5, -100, 100, edit);
  Make();
  // Two or three decimals give fixed form, 0 gives exponent form with three decimals, and -1 gives
  // a whole number cut toward zero, so -2.7 becomes -2 and not -3. The stored column shows that
  // rounding is kept: 1234.56 is written 1.235e+03 and reads back as 1235.
  const struct {
    int digits;
    double value;
    const char* text;
    double stored;
  } kCases[] = {
      {2, 3.14159, "3.14", 3.14},
      {0, 1234.56, "1.235e+03", 1235.0},
      {0, 0.0001, "1.000e-04", 1.0e-4},
      {3, 0.123456, "0.123", 0.123},
      {-1, -2.7, "-2", -2.0},
      // A fixed text that would not fit the field is written in exponent form.
      {2, 1e300, "1.000e+300", 1e300},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // A new count of decimals writes the text again: start from the case's own.
    edit->SetDigitsRight(c.digits);
    edit->SetValue(c.value);
    EXPECT_EQ(edit->GetText(), c.text);
    EXPECT_EQ(edit->GetValue(), c.stored);
    EXPECT_EQ(spin->GetValue(), c.stored) << "the spin follows";
  }
  // The last case left 2 decimals, so this call changes the count. The call after SetText repeats
  // 3 and must not touch what was typed.
  edit->SetDigitsRight(3);
  edit->SetText("3.14159");
  edit->SetDigitsRight(3);
  EXPECT_EQ(edit->GetText(), "3.14159") << "the same count leaves the typed text";
  edit->SetDigitsRight(2);
  EXPECT_EQ(edit->GetText(), "3.14");
}

TEST_F(Edits, BoundsComeFromTheValidatorOrTheTypesEnds) {
  auto* dbl = new TDblEdit(bar_, "", 101, 0, 0, 0, 120, 24, 16, 2);
  auto* whole = new TIntEdit(bar_, "", 102, 103, 130, 0, 80, 24, 8);
  auto* spin = new TIntSpin(bar_, 103, 1, 0, 5, whole);
  Make();
  // Without a validator a double field reports 0 for both ends, while an integer field reports the
  // full range of int. A caller can't take 0 to 0 for a real range.
  EXPECT_EQ(dbl->GetMin(), 0.0);
  EXPECT_EQ(dbl->GetMax(), 0.0);
  EXPECT_EQ(whole->GetMin(), INT_MIN);
  EXPECT_EQ(whole->GetMax(), INT_MAX);
  whole->SetValidator(new TIntValidator(1, 10));
  // Setting one end on the field overrides the validator's 10, and the spin then follows to 20
  // although it was made for 0 to 5.
  whole->SetMax(20);
  EXPECT_EQ(whole->GetMax(), 20);
  whole->SetValue(20);
  EXPECT_EQ(spin->GetValue(), 20);
  dbl->SetValidator(new TDoubleValidator(-1, 1));
  dbl->SetMin(-2.5);
  EXPECT_EQ(dbl->GetMin(), -2.5);
}

// Leaving a field with a valid text parses it, writes it back in the field's own form and updates
// the spin. So 2e-1 becomes 0.200 with three decimals, and 90 seconds become 1:30.
TEST_F(Edits, LeavingANumberFieldWritesAValidTextInItsOwnForm) {
  auto* edit = new TDblEdit(bar_, "", 101, 102, 0, 0, 120, 24, 16, 3);
  edit->SetValidator(new TDoubleValidator(0.0, 5.0));
  auto* spin = new TDblSpin(bar_, 102, 0.5, 0.0, 5.0, edit);
  auto* time = new TTimeEdit(bar_, "", 103, 0, 150, 0, 100, 24, 16);
  time->SetValidator(new TTimeValidator(0, 3600));
  auto* other = new TIntEdit(bar_, "", 104, 0, 260, 0, 80, 24, 8);
  Make();
  edit->SetValue(1.0);
  edit->SetFocus();
  edit->SetText("2e-1");
  other->SetFocus();
  EXPECT_EQ(edit->GetText(), "0.200");
  EXPECT_EQ(spin->GetValue(), 0.2);

  time->SetFocus();
  time->SetText("90");
  other->SetFocus();
  EXPECT_EQ(time->GetText(), "1:30");
  EXPECT_EQ(time->GetValue(), 90);

  // Out of range: the spin takes the typed number, then the report puts the
  // last valid value back.
  testing_kit::MessageRecorder recorder;
  edit->SetFocus();
  edit->SetText("7");
  // Setting the spin to 0.0 makes the 0.2 found later a value that leaving the field must have
  // written, not one left over from before.
  spin->SetValue(0.0);
  // The answer is queued first because the message box comes up inside the SetFocus call that
  // follows.
  boxes_.Answer(IDOK);
  other->SetFocus();
  EXPECT_EQ(spin->GetValue(), 0.2) << "restored after it had taken 7";
  ASSERT_EQ(boxes_.shown().size(), 1u);
  // The bounds are written with the field's own three decimals, not as they were given to the
  // validator.
  EXPECT_EQ(boxes_.shown()[0].text, "Value is not in the range 0.000 to 5.000.");
  EXPECT_EQ(edit->GetText(), "0.200");
  testing_kit::PumpWaiting();
  EXPECT_TRUE(Notices(recorder).empty()) << "number fields post nothing when they lose the focus";
}

// A plain field posts kFieldEnter on Enter and again when it loses the focus, while a number field
// posts for Enter and Tab alone. An invalid text in a number field posts nothing.
TEST_F(Edits, EnterAndTabAnnounceTheFieldToAControlBar) {
  auto* plain = new TTEdit(bar_, 101, "", 0, 0, 100, 24, 16);
  auto* ranged = new TIntEdit(bar_, "", 102, 0, 110, 0, 80, 24, 8);
  ranged->SetValidator(new TIntValidator(1, 10));
  Make();
  ranged->SetValue(5);

  // The recorder starts after the value is set, so the list holds just what the keys and the focus
  // changes cause.
  testing_kit::MessageRecorder recorder;
  plain->SetFocus();
  testing_kit::Press(VK_RETURN);  // an empty text without validator is announced too
  testing_kit::PumpWaiting();
  ranged->SetFocus();  // a plain field announces every loss of the focus
  testing_kit::PumpWaiting();
  testing_kit::Press(VK_TAB);
  testing_kit::PumpWaiting();
  ranged->SetText("12");
  boxes_.Answer(IDOK);
  testing_kit::Press(VK_RETURN);  // out of range: the message, the old text, no notice
  testing_kit::PumpWaiting();
  // The refused 12 has been replaced by 5 at this point, so this Tab and the Enter after it find a
  // valid text and are announced.
  testing_kit::Press(VK_TAB);
  testing_kit::PumpWaiting();
  testing_kit::Press(VK_RETURN);
  testing_kit::PumpWaiting();
  // In order: Enter in the plain field, its loss of focus, Tab in the ranged field, then Tab and
  // Enter after the refused 12. The refused Enter has no entry.
  const std::vector<Notice> expected{{morvane::kFieldEnter, 101},
                                     {morvane::kFieldEnter, 101},
                                     {morvane::kFieldTab, 102},
                                     {morvane::kFieldTab, 102},
                                     {morvane::kFieldEnter, 102}};
  EXPECT_EQ(Notices(recorder), expected);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "Value is not in the range 1 to 10.");
  EXPECT_EQ(ranged->GetText(), "5");
  for (const auto& m : recorder.For(bar_->GetHandle())) {
    if (m.message == morvane::kFieldEnter) {
      EXPECT_EQ(m.delivery, testing_kit::Delivery::kPosted);
    }
  }
}

// In a dialog, Enter on an invalid text raises no message and leaves the text alone, so the user
// can go on editing it. On a control bar the same key reports and restores.
TEST_F(Edits, EnterInADialogChecksSilently) {
  static constexpr ui::DialogItem kItems[] = {
      {101, WC_EDIT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 60, 12},
      {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 24, 50, 14},
  };
  static constexpr ui::DialogTemplate kTemplate{"Fields", WS_POPUP | WS_CAPTION, 0, 0, 120, 44, kItems};
  TDialog dialog(bar_, kTemplate);
  auto* edit = new TIntEdit(&dialog, 101, 0, 8);
  edit->SetValidator(new TIntValidator(1, 10));
  testing_kit::MessageRecorder recorder;
  testing_kit::ScriptedDialogs dialogs;
  // The steps run inside Execute, while the dialog's windows exist. Enter is handed straight to
  // the field as WM_CHAR, so the default button does not come into it.
  dialogs.Answer(IDCANCEL, [&](HWND d) {
    SetDlgItemText(d, 101, "12");
    edit->HandleMessage(WM_CHAR, VK_RETURN, 0);
    testing_kit::PumpWaiting();
    EXPECT_EQ(edit->GetText(), "12") << "nothing restored, no message";
    SetDlgItemText(d, 101, "7");
    edit->HandleMessage(WM_CHAR, VK_RETURN, 0);
    testing_kit::PumpWaiting();
  });
  Make();
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_TRUE(boxes_.shown().empty());
  // Counts over the messages of all windows, because Notices looks only at those the bar was
  // given.
  int enters = 0;
  for (const auto& m : recorder.All())
    if (m.message == morvane::kFieldEnter) ++enters;
  EXPECT_EQ(enters, 1) << "only the valid text is announced";
}

TEST_F(Edits, ADisplayOnlyFieldRefusesTheFocusAndShowsNoRange) {
  auto* typed = new TIntEdit(bar_, "", 101, 0, 0, 0, 80, 24, 8);
  // Both trailing arguments are false here, unlike in the field above, which takes the defaults.
  auto* shown = new TIntEdit(bar_, "", 102, 0, 100, 0, 80, 24, 8, false, false);
  shown->SetValidator(new TIntValidator(0, 7));
  Make();
  typed->SetFocus();
  testing_kit::MessageRecorder recorder;
  testing_kit::Click(shown->GetHandle());
  testing_kit::PumpWaiting();
  EXPECT_EQ(::GetFocus(), typed->GetHandle());
  EXPECT_TRUE(Notices(recorder).empty());
  // The field has a validator with the range 0 to 7, so the missing window comes from the field
  // being display-only and not from a missing range. The release that follows must cope with no
  // window being open.
  shown->HandleMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(shown->GetRangeWindow(), nullptr);
  shown->HandleMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
}

TEST_F(Edits, TheRightButtonHoldsTheRangeOpen) {
  auto* dbl = new TDblEdit(bar_, "", 101, 0, 0, 0, 120, 24, 16, 2);
  dbl->SetValidator(new TDoubleValidator(1.0, 5.0));
  auto* whole = new TIntEdit(bar_, "", 102, 0, 130, 0, 80, 24, 8);
  // A filter validator limits characters and knows no bounds, so the field has to say Unknown for
  // both ends.
  whole->SetValidator(new TFilterValidator(TCharSet("0-9")));
  auto* time = new TTimeEdit(bar_, "", 103, 0, 220, 0, 100, 24, 16);
  time->SetValidator(new TTimeValidator(0, 3602439));
  Make();
  // The double's bounds take the field's two decimals. Times in a range are written in full and
  // without padding, so 0 is 0:0:0, and 3602439 is 1000 hours, 40 minutes and 39 seconds.
  const struct {
    TTEdit* edit;
    const char* range;
  } kCases[] = {{dbl, "1.00 to 5.00"}, {whole, "Unknown to Unknown"}, {time, "0:0:0 to 1000:40:39"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.range);
    c.edit->HandleMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    ASSERT_NE(c.edit->GetRangeWindow(), nullptr);
    EXPECT_STREQ(c.edit->GetRangeText(), c.range);
    TFloatingFrame* frame = c.edit->GetRangeWindow();
    EXPECT_EQ(frame->GetWindowText(), "Input Range");
    EXPECT_TRUE(frame->IsWindowVisible());
    // The frame's place is measured from the mouse: the client point (5, 5) in screen coordinates,
    // then 8 to the right and 48 up.
    TPoint corner(5, 5);
    c.edit->ClientToScreen(corner);
    EXPECT_EQ(frame->GetWindowRect().left, corner.x + 8);
    EXPECT_EQ(frame->GetWindowRect().top, corner.y - 48);
    c.edit->HandleMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(c.edit->GetRangeWindow(), nullptr);
    EXPECT_STREQ(c.edit->GetRangeText(), "");
  }
}

TEST_F(Edits, TimeFieldsAndTransfersShowTheirTexts) {
  auto* time = new TTimeEdit(bar_, "", 101, 0, 0, 0, 100, 24, 16);
  auto* dbl = new TDblEdit(bar_, "", 102, 0, 110, 0, 100, 24, 16, 2);
  Make();
  // Leading parts that are zero are left out, while the colon stays: 45 seconds read :45. From the
  // minutes on, later parts have two digits, as in 1:02:03.
  const struct {
    int seconds;
    const char* text;
  } kTimes[] = {{3723, "1:02:03"}, {45, ":45"}, {3602439, "1000:40:39"}};
  for (const auto& c : kTimes) {
    time->SetValue(c.seconds);
    EXPECT_EQ(time->GetText(), c.text);
    EXPECT_EQ(time->GetValue(), c.seconds);
  }
  char buffer[16] = "2.5";
  dbl->Transfer(buffer, tdSetData);
  EXPECT_EQ(dbl->GetText(), "2.5") << "the buffer's text as the dialog wrote it";
  dbl->SetText("9");
  // The transferred 2.5 also became the last valid value, so restoring discards the 9 and writes
  // the number anew with two decimals, as 2.50.
  dbl->RestoreValidValue();
  EXPECT_EQ(dbl->GetText(), "2.50");
  std::strcpy(buffer, "1:30");
  time->Transfer(buffer, tdSetData);
  time->SetText("");
  time->RestoreValidValue();
  EXPECT_EQ(time->GetText(), "1:30");
}

}  // namespace
