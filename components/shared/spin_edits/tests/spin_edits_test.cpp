/*
 * Drives the three spin edits on a form, by direct calls and by simulated mouse and keyboard
 * input, and checks text, value, focus and the number of OnReturn calls. Make builds an edit and
 * hooks its OnReturn to the counter returns, which the edits made in one test share, so the
 * expected counts are running totals. The clock is virtual, and the tests move it on themselves.
 * After simulated input a test pumps the waiting messages before it checks the outcome.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/sys_utils.h"
#include "platform/win/windows.h"
#include "components/shared/spin_edits/d_spin_edit.h"
#include "components/shared/spin_edits/i_spin_edit.h"
#include "components/shared/spin_edits/t_spin_edit.h"
#include "testing/message_pump.h"
#include "testing/scripted_message_boxes.h"
#include "testing/ui_input.h"

namespace components::shared {
namespace {

struct SpinEdits : ::testing::Test {
  SpinEdits() {
    form->SetBounds(100, 100, 300, 200);
    other->SetParent(form);
    other->SetBounds(150, 10, 100, 21);
    form->Show();
    // Discards beeps from the setup, so a test counts only its own.
    ui::TakeBeeps();
  }
  template <class Edit>
  Edit* Make() {
    auto* edit = new Edit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 100, 24);
    edit->FinishLoading();
    edit->OnReturn = [this](vcl::TObject*) { ++returns; };
    testing_kit::PumpWaiting();
    return edit;
  }
  // The left button held on a button of the pair for `ms`, then let go.
  void Hold(TTimerSpeedButton* button, DWORD ms) {
    const HWND pair = static_cast<TSpinButton*>(button->Parent())->Handle();
    testing_kit::MoveTo(pair, POINT{button->Left() + button->Width() / 2, button->Top() + button->Height() / 2});
    testing_kit::PressButton();
    testing_kit::PumpFor(ms);
    testing_kit::ReleaseButton();
    testing_kit::PumpWaiting();
    time.Advance(1000);  // the next press is no double click
  }

  // The order of these members matters: app must exist before form, which it owns, and form before
  // other.
  testing_kit::VirtualTime time;
  vcl::TApplication app;
  vcl::TForm* form = new vcl::TForm(&app);
  vcl::TEdit* other = new vcl::TEdit(form);
  int returns = 0;
};

TEST_F(SpinEdits, AFloatingPointEditKeepsItsLimitsAndFormat) {
  auto* edit = Make<TDSpinEdit>();
  EXPECT_EQ(edit->Text(), "0");
  edit->DownClick(nullptr);  // Min = Max = 0: the minimum holds, the maximum does not
  EXPECT_EQ(edit->Text(), "0.00");
  edit->UpClick(nullptr);
  edit->UpClick(nullptr);
  EXPECT_EQ(edit->Text(), "2.00");

  edit->SetText("abc");
  edit->SetMinValue(5);
  EXPECT_EQ(edit->Value(), 5);
  EXPECT_EQ(edit->Text(), "5.00");
  edit->SetMaxValue(7.5);
  EXPECT_EQ(edit->Hint, "Min:   5.00\nMax:  7.50");
  edit->SetValue(9);
  EXPECT_EQ(edit->Text(), "7.50");
  edit->SetDisplayFormat("0.000");
  EXPECT_EQ(edit->Text(), "7.500");
  edit->SetMaxValue(6);  // the shown value follows the new limit
  EXPECT_EQ(edit->Text(), "6.000");

  vcl::TFormatSettings german;
  german.DecimalSeparator = ',';
  // The comma is the decimal separator until pinned goes out of scope at the end of the test.
  vcl::TScopedFormatSettings pinned(german);
  edit->SetText("5,5");
  EXPECT_EQ(edit->Value(), 5.5);
}

TEST_F(SpinEdits, AnIntegerEditTruncatesAndRollsOver) {
  auto* edit = Make<TISpinEdit>();
  struct Case {
    const char* text;
    int value;
  };
  // Truncation is toward zero, so -2.7 gives -2. Reading 41 does not make it the applied value:
  // the x after it gives 0. 1e12 is beyond the integer range and gives 0 too.
  for (const Case& c : {Case{"2.7", 2}, Case{"-2.7", -2}, Case{"41", 41}, Case{"x", 0}, Case{"1e12", 0}}) {
    edit->SetText(c.text);
    EXPECT_EQ(edit->Value(), c.value) << c.text;
  }
  edit->SetValue(-50);  // Min = Max: no limits either way
  EXPECT_EQ(edit->Value(), -50);
  edit->SetMinValue(1);
  edit->SetMaxValue(3);
  EXPECT_EQ(edit->Value(), 1);
  edit->RollOver = true;
  edit->SetValue(3);
  // From the maximum 3 a step up wraps to the minimum 1, and a step down wraps back; with RollOver
  // off, 3 holds.
  edit->UpClick(nullptr);
  EXPECT_EQ(edit->Text(), "1");
  edit->DownClick(nullptr);
  EXPECT_EQ(edit->Text(), "3");
  edit->RollOver = false;
  edit->UpClick(nullptr);
  EXPECT_EQ(edit->Text(), "3");

  // Equal limits again mean none; 2147483600 + 100 would pass the largest int by 53.
  edit->SetMinValue(0);
  edit->SetMaxValue(0);
  edit->SetValue(2147483600);
  edit->Increment = 100;
  edit->UpClick(nullptr);  // held at the largest integer, not wrapped round
  EXPECT_EQ(edit->Value(), 2147483647);
}

TEST_F(SpinEdits, HeldStepsAccelerate) {
  struct Case {
    int rate, max;
    std::vector<int> multipliers;
  };
  // Doubling 64 gives 128, cut to the AccelMax of 100. With AccelRate 3 the multiplier is left
  // alone after steps 3 and 6, which is why 4 and 16 appear twice.
  const Case cases[] = {
      {300, 100, {1, 2, 4, 8, 16, 32, 64, 100, 100}},
      {3, 1000, {1, 2, 4, 4, 8, 16, 16, 32}},
  };
  for (const Case& c : cases) {
    auto* edit = Make<TISpinEdit>();
    edit->Accelerate = true;
    edit->AccelRate = c.rate;
    edit->AccelMax = c.max;
    std::vector<int> steps;
    for (std::size_t i = 0; i < c.multipliers.size(); ++i) {
      const int before = edit->Value();
      edit->UpClick(nullptr);
      steps.push_back(edit->Value() - before);
    }
    EXPECT_EQ(steps, c.multipliers);
    delete edit;
  }
}

TEST_F(SpinEdits, AHeldButtonRepeatsAndReturnsOnceOnRelease) {
  auto* edit = Make<TDSpinEdit>();
  edit->ReturnAll = false;
  Hold(edit->Button()->UpButton(), 50);  // a quick click: one step
  EXPECT_EQ(edit->Text(), "1.00");
  EXPECT_EQ(returns, 1);

  // Held for 950 ms: steps at 400, 500, ... 900 ms, and one more on release.
  Hold(edit->Button()->UpButton(), 950);
  // The 1.00 from the click, 6 held steps and the release step make 8.00.
  EXPECT_EQ(edit->Text(), "8.00");
  EXPECT_EQ(returns, 2);
  EXPECT_TRUE(edit->Focused());  // a press gives the edit the focus

  edit->Accelerate = true;
  Hold(edit->Button()->DownButton(), 450);  // 1 held step, then the release step at 2
  EXPECT_EQ(edit->Text(), "5.00");
  EXPECT_EQ(edit->Multiplier(), 1);  // back to idle after the release
  EXPECT_EQ(returns, 3);

  edit->ReturnAll = true;
  // Accelerate is still on, so these four steps add 1 + 2 + 4 + 8 and not 4; only the returns are
  // checked.
  Hold(edit->Button()->UpButton(), 650);  // 3 held steps and the release: each returns
  EXPECT_EQ(returns, 7);
}

TEST_F(SpinEdits, AReleaseOffTheButtonReturnsWithTheNextStep) {
  auto* edit = Make<TDSpinEdit>();
  edit->ReturnAll = false;
  TTimerSpeedButton* up = edit->Button()->UpButton();
  const HWND pair = edit->Button()->Handle();
  testing_kit::MoveTo(pair, POINT{up->Left() + 3, up->Top() + 3});
  testing_kit::PressButton();
  testing_kit::PumpFor(450);  // one held step
  testing_kit::MoveTo(form->Handle(), POINT{250, 150});
  testing_kit::ReleaseButton();
  testing_kit::PumpWaiting();
  EXPECT_EQ(edit->Text(), "1.00");  // no step for the release away from the button
  EXPECT_EQ(returns, 0);
  // ReturnAll is off, yet this direct call fires OnReturn, because the earlier release is still
  // waiting for a step.
  edit->DownClick(nullptr);  // any next step brings the return
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(edit->Text(), "0.00");
}

TEST_F(SpinEdits, TheFocusedPairStepsByKeys) {
  auto* edit = Make<TISpinEdit>();
  TSpinButton* pair = edit->Button();
  pair->TabStop = true;
  pair->SetFocus();
  testing_kit::PumpWaiting();
  EXPECT_TRUE(pair->UpButton()->FocusMark);
  // Space steps up to 1. Each Down then steps and puts the mark on the lower button, the first one
  // too, so two of them end at -1.
  testing_kit::Press(VK_SPACE);  // the marked button: up
  testing_kit::Press(VK_DOWN);
  testing_kit::Press(VK_DOWN);
  testing_kit::PumpWaiting();
  EXPECT_EQ(edit->Value(), -1);
  EXPECT_EQ(pair->FocusedButton(), pair->DownButton());
  EXPECT_TRUE(pair->DownButton()->FocusMark);
  EXPECT_FALSE(pair->UpButton()->FocusMark);
  other->SetFocus();
  testing_kit::PumpWaiting();
  EXPECT_FALSE(pair->DownButton()->FocusMark);
}

TEST_F(SpinEdits, KeysStepTypeAndReturn) {
  auto* edit = Make<TDSpinEdit>();
  edit->SetFocus();
  testing_kit::PumpWaiting();
  testing_kit::Press(VK_UP);
  testing_kit::PumpWaiting();
  EXPECT_EQ(edit->Text(), "1.00");
  EXPECT_EQ(returns, 1);  // ReturnAll by default

  // Selecting everything makes the typing replace the text; the a is refused with a beep and does
  // not reach the field.
  edit->SelectAll();
  testing_kit::Type("2.5a");
  testing_kit::PumpWaiting();
  EXPECT_EQ(edit->Text(), "2.5");
  EXPECT_EQ(ui::TakeBeeps().size(), 1u);  // the letter
  testing_kit::Press(VK_RETURN);
  testing_kit::PumpWaiting();
  EXPECT_EQ(edit->Text(), "2.50");
  EXPECT_EQ(returns, 2);

  other->SetFocus();  // leaving: as Enter, so OnReturn always
  testing_kit::PumpWaiting();
  EXPECT_EQ(returns, 3);

  edit->SetReadOnly(true);
  EXPECT_FALSE(edit->IsValidChar('.'));
  EXPECT_FALSE(edit->IsValidChar('\b'));
  EXPECT_TRUE(edit->IsValidChar('7'));
  // A refused step changes nothing and beeps once; the IsValidChar calls above add no beep.
  edit->UpClick(nullptr);
  EXPECT_EQ(edit->Text(), "2.50");
  EXPECT_EQ(ui::TakeBeeps().size(), 1u);
}

// What the user types that is no number keeps the field and applies
// nothing: Enter and leaving give no OnReturn.
TEST_F(SpinEdits, TypedTextThatIsNoNumberKeepsTheField) {
  // Signs are characters the edits take, so these texts can reach the field and are judged only
  // when it is read. A text such as 12+ begins with a number but must count as none when taken as
  // a whole.
  const char* const kTyped[] = {"Ab:c/d_e\\f;g,h=i+j(k)l", "+", "-", "", "12+", "1.5-3", "+-4"};
  auto* real = Make<TDSpinEdit>();
  real->SetMinValue(110);
  real->SetMaxValue(510);
  // Value and minimum differ, so a fall back to the minimum would show as 110 instead of 412.50.
  real->SetValue(412.5);
  auto* whole = Make<TISpinEdit>();
  whole->SetMinValue(10);
  whole->SetMaxValue(50);
  whole->SetValue(25);
  for (const char* typed : kTyped) {
    for (vcl::TCustomEdit* edit : {static_cast<vcl::TCustomEdit*>(real), static_cast<vcl::TCustomEdit*>(whole)}) {
      SCOPED_TRACE(std::string(edit->ClassName()) + " " + typed);
      const std::string before = edit->Text();
      edit->SetFocus();
      testing_kit::PumpWaiting();
      edit->SelectAll();
      testing_kit::TypeText(typed);
      if (*typed == '\0') testing_kit::Press(VK_BACK);  // the field emptied
      testing_kit::Press(VK_RETURN);
      testing_kit::PumpWaiting();
      EXPECT_EQ(edit->Text(), before);
      edit->SelectAll();
      testing_kit::TypeText(typed);
      if (*typed == '\0') testing_kit::Press(VK_BACK);
      testing_kit::PumpWaiting();
      other->SetFocus();
      testing_kit::PumpWaiting();
      EXPECT_EQ(edit->Text(), before);
      // No text in the list may fire OnReturn from either edit, so the shared count stays 0
      // through all rounds.
      EXPECT_EQ(returns, 0);
    }
  }
  EXPECT_DOUBLE_EQ(real->Value(), 412.5);
  EXPECT_EQ(whole->Value(), 25);

  // Read without Enter it is the value last applied, not the minimum.
  real->SetText("+");
  EXPECT_DOUBLE_EQ(real->Value(), 412.5);
  EXPECT_EQ(real->Text(), "412.50");
  whole->SetText("");
  EXPECT_EQ(whole->Value(), 25);
  // From here on time names this edit and hides the fixture's clock of the same name.
  auto* time = Make<TTSpinEdit>();
  time->SetTimeValue(1.5);
  time->SetText("99:99");
  EXPECT_DOUBLE_EQ(time->GetTimeValue(), 1.5);
  time->SetFocus();
  testing_kit::PumpWaiting();
  time->SelectAll();
  testing_kit::TypeText("25:00");  // no hour of a day
  testing_kit::Press(VK_RETURN);
  testing_kit::PumpWaiting();
  EXPECT_EQ(time->Text(), "1:12:00");
  EXPECT_EQ(returns, 0);

  // A number typed in full still applies.
  real->SetFocus();
  testing_kit::PumpWaiting();
  real->SelectAll();
  // The number lies within 110 to 510, so it is applied as typed. Leaving the time edit with its
  // value unchanged has added nothing to returns, hence the 1 below.
  testing_kit::TypeText("+200.25");
  testing_kit::Press(VK_RETURN);
  testing_kit::PumpWaiting();
  EXPECT_EQ(real->Text(), "200.25");
  EXPECT_EQ(returns, 1);
}

TEST_F(SpinEdits, AnIntegerEditReturnsOnLeavingOnlyWhenChanged) {
  auto* edit = Make<TISpinEdit>();
  EXPECT_FALSE(edit->IsValidChar(vcl::FormatSettings.DecimalSeparator));
  edit->SetFocus();
  testing_kit::PumpWaiting();
  other->SetFocus();
  testing_kit::PumpWaiting();
  EXPECT_EQ(returns, 0);
  edit->SetFocus();
  testing_kit::PumpWaiting();
  // SetText alone applies nothing; leaving the edit finds 12 where 0 was applied, and fires.
  edit->SetText("12");
  other->SetFocus();
  testing_kit::PumpWaiting();
  EXPECT_EQ(returns, 1);
}

TEST_F(SpinEdits, ATimeEditStepsTheFieldUnderTheCaret) {
  auto* edit = Make<TTSpinEdit>();
  EXPECT_EQ(edit->Text(), "0:00:00");
  EXPECT_EQ(edit->Increment(), "0:00:01");  // one unit of the last field
  EXPECT_FALSE(edit->ReturnAll);
  edit->SetText("1:02:03");
  edit->SetFocus();
  testing_kit::PumpWaiting();
  // Caret 2 lies between the separators at 1 and 4, which is field 2, where a step is 60 times the
  // one-minute Increment.
  edit->SetSelStart(2);  // in the hours
  edit->UpClick(nullptr);
  EXPECT_EQ(edit->Text(), "1:03:03");
  EXPECT_EQ(edit->SelStart(), 2);
  EXPECT_EQ(edit->SelLength(), 2);
  edit->SetSelStart(0);  // the days
  edit->UpClick(nullptr);
  EXPECT_EQ(edit->Text(), "2:03:03");
  edit->SetSelStart(6);  // the minutes
  edit->DownClick(nullptr);
  EXPECT_EQ(edit->Text(), "2:03:02");
  // Letting the button go looks up the field and selects it, here the single digit of the days.
  testing_kit::Click(edit->Handle(), POINT{3, edit->ClientHeight() / 2});  // a click before the days
  testing_kit::PumpWaiting();
  time.Advance(1000);
  EXPECT_EQ(edit->CurrentField(), 1);
  EXPECT_EQ(edit->SelStart(), 0);
  EXPECT_EQ(edit->SelLength(), 1);

  edit->SelectAll();
  // Two fields leave the days at 0 and give five minutes. The steps above fired nothing, as
  // ReturnAll is off, so Enter brings the first return.
  testing_kit::Type("0:5");
  testing_kit::Press(VK_RETURN);
  testing_kit::PumpWaiting();
  EXPECT_EQ(edit->Text(), "0:00:05");
  EXPECT_EQ(edit->Value(), "0:00:05");
  EXPECT_EQ(returns, 1);

  edit->SetTimeFormat(tfHHMMSS);
  edit->SetTimeValue(1.5);
  EXPECT_EQ(edit->Text(), "12:00:00");
}

TEST_F(SpinEdits, TimeTextsTakeTheirMeaningFromTheFormat) {
  auto* edit = Make<TTSpinEdit>();
  edit->SetMaxValue("3:00:00");
  edit->SetValue("1:00:00");
  EXPECT_EQ(edit->Value(), "1:00:00");
  edit->SetText("1:00:00");
  EXPECT_DOUBLE_EQ(edit->GetTimeValue(), 1);
  // The digits stay, and 1:00:00 changes from one day to one hour.
  edit->SetTimeFormat(tfHHMMSS);
  EXPECT_DOUBLE_EQ(edit->GetTimeValue(), 1.0 / 24);
  EXPECT_EQ(edit->Hint, "Min:   0:00:00\nMax:  3:00:00");

  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  // This shows no box, as all four texts fit both formats; the single one counted below comes from
  // SetMinValue.
  edit->SetTimeFormat(tfDDHHMM);
  edit->SetMinValue("25:00");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "'25:00' is not a valid day:hh:mm");
  EXPECT_EQ(edit->MinValue(), "0:00:00");  // the old one stays

  // 99 is no minute, so the read fails and gives last_, which is still 0 because the texts read
  // above were not applied by SetTimeValue.
  edit->SetText("junk:99");
  EXPECT_DOUBLE_EQ(edit->GetTimeValue(), 0);
  EXPECT_EQ(edit->Text(), "0:00:00");
  EXPECT_TRUE(edit->IsValidChar(':'));
  EXPECT_FALSE(edit->IsValidChar('x'));
}

TEST_F(SpinEdits, ThePairSitsAtTheRightEdgeAndStaysHiddenWhenReadOnly) {
  auto* edit = Make<TDSpinEdit>();
  edit->SetBounds(10, 10, 100, 10);  // below the least height
  EXPECT_GE(edit->Height(), 20);
  TSpinButton* pair = edit->Button();
  EXPECT_EQ(pair->Left(), edit->Width() - pair->Width() - 5);
  EXPECT_EQ(pair->Height(), edit->Height() - 5);
  EXPECT_EQ(pair->UpButton()->Top(), 0);
  // The buttons overlap by one pixel row and together fill the height of the pair.
  EXPECT_EQ(pair->DownButton()->Top(), pair->UpButton()->Height() - 1);
  EXPECT_EQ(pair->DownButton()->Top() + pair->DownButton()->Height(), pair->Height());
  EXPECT_EQ(pair->UpButton()->Glyph.Width(), 9);
  EXPECT_EQ(pair->UpButton()->Glyph.Canvas().Pixels(4, 1), 0u);         // the apex, black
  EXPECT_EQ(pair->UpButton()->Glyph.Canvas().Pixels(0, 5), 0x008080u);  // olive around
  EXPECT_EQ(pair->DownButton()->Glyph.Canvas().Pixels(4, 4), 0u);

  // Built without Make, because read-only has to be set before FinishLoading, which Make calls
  // itself.
  auto* locked = new TDSpinEdit(form);
  locked->SetParent(form);
  locked->SetReadOnly(true);
  locked->FinishLoading();
  EXPECT_FALSE(locked->Button()->Visible());
}

}  // namespace
}  // namespace components::shared
