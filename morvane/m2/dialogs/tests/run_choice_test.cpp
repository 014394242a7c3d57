/*
 * Checks how the run-choice question turns a bit mask into visible buttons, a caption and a return
 * value. A scripted answer is queued before Execute, since Execute comes back only once the dialog
 * has ended. The fixture's script object then keeps a record of the dialogs shown, from which
 * captions and texts are read.
 */
#include "morvane/m2/dialogs/run_choice.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win/windows.h"
#include "testing/scripted_dialogs.h"

namespace {

class RunChoice : public testing::Test {
 protected:
  RunChoice() { RegisterRunChoiceDialog(); }

  // Runs the question with `mask`, presses `button` and returns the answer;
  // `visible` gets the ids of the buttons shown.
  int Ask(int mask, int button, std::vector<int>* visible = nullptr) {
    dialogs_.Answer(button, [visible](HWND d) {
      if (visible == nullptr) return;
      // This order fixes the order of `visible`, so the expected lists must follow it: 4, 5, 3, 8,
      // 2.
      for (const int id : {4, 5, 3, 8, 2})
        if (GetWindowLong(GetDlgItem(d, id), GWL_STYLE) & WS_VISIBLE)
          visible->push_back(id);  // the dialog is not shown
    });
    TRSAE ask(nullptr, "The beam is too dim.", mask);
    return ask.Execute();
  }

  testing_kit::ScriptedDialogs dialogs_;
};

TEST_F(RunChoice, TheMaskChoosesTheButtonsTheTitleAndTheAnswers) {
  // Taken together, the cases map bit 1 to button 4, 2 to 5, 4 to 3, 8 to 8 and 0x80 to 2; 0x10
  // shows button 8 as "Continue". So 0x8c = 0x80 + 8 + 4 shows 3, 8 and 2.
  const struct {
    int mask, pressed, answer;
    std::vector<int> visible;
    const char* title;
    const char* end_text;
  } kCases[] = {
      {5, 3, 3, {4, 3}, "Retry, Abort", "End"},
      {0x15, 8, 8, {4, 3, 8}, "Retry, Abort, Continue", "Continue"},
      {0x8c, 2, 2, {3, 8, 2}, "Abort, End", "End"},
      {0x0f, 5, 5, {4, 5, 3, 8}, "Retry, Skip, Abort, End", "End"},
      {0x0f, 4, 4, {4, 5, 3, 8}, "Retry, Skip, Abort, End", "End"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mask);
    std::vector<int> visible;
    EXPECT_EQ(Ask(c.mask, c.pressed, &visible), c.answer);
    EXPECT_EQ(visible, c.visible);
    const auto shown = dialogs_.shown();
    EXPECT_EQ(shown.back().caption, c.title);
    EXPECT_EQ(shown.back().texts_in.at(kRunChoiceMessage), "The beam is too dim.");
    EXPECT_EQ(shown.back().texts_in.at(8), c.end_text);
  }
}

TEST_F(RunChoice, EscapeAnswersTwoWhateverTheMask) {
  for (const int mask : {5, 0x15, 0x8c, 0}) {
    SCOPED_TRACE(mask);
    dialogs_.Cancel();
    TRSAE ask(nullptr, "Stop?", mask);
    EXPECT_EQ(ask.Execute(), IDCANCEL);
  }
}

}  // namespace
