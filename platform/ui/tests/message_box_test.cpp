/*
 * Checks how a message box gets its answer, from the button flags down to the keys a user presses.
 * A box goes to the installed handler if there is one; with an empty handler it is written to
 * stderr and answered with its default button, or shown as a real dialog once the UI is set
 * interactive. Tests of real boxes use the RealMessageBox fixture, which clears the handler and
 * turns interaction on. A real box runs its own loop until it is answered, so the keys, checks and
 * further messages for it are set up in a dialog handler that is called before that loop starts.
 */
#include "platform/ui/message_box.h"

#include <optional>
#include <thread>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "platform/win/input_router.h"
#include "platform/win/windows.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"
#include "testing/test_window.h"
#include "testing/ui_input.h"

namespace {

TEST(MessageBox, DefaultAnswerIsTheDefaultButton) {
  // The low bits of the flags choose the button set and the MB_DEFBUTTON* bits the place in it:
  // the third button of Yes, No, Cancel is Cancel. Icon and modality bits change nothing, and an
  // unknown set gives 0.
  const struct {
    UINT flags;
    int answer;
  } kCases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first is the default
      {MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_TASKMODAL | MB_TOPMOST, IDRETRY},
      {0x6, 0},  // not one of the six button sets
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(ui::DefaultAnswer(c.flags), c.answer);
  }
}

TEST(MessageBox, HeadlessDefaultWritesCaptionAndTextAndAnswersTheDefault) {
  ui::SetMessageBoxHandler({});  // the test main's handler fails a test on any box
  ::testing::internal::CaptureStderr();
  // The second of Yes and No is the default, so the answer is IDNO.
  const int keep =
      MessageBox(nullptr, "Keep this frame?", "New Data Frame", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  // A null caption is written as "Error".
  const int untitled = MessageBox(nullptr, "Statistics Overflow.", nullptr, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "New Data Frame: Keep this frame?\nError: Statistics Overflow.\n");
  EXPECT_EQ(keep, IDNO);
  EXPECT_EQ(untitled, IDOK);
}

TEST(MessageBox, UnknownButtonsShowNothing) {
  ::testing::internal::CaptureStderr();
  // Cleared first, so that the error read below can only come from this call.
  SetLastError(0);
  EXPECT_EQ(MessageBox(nullptr, "text", "caption", 0x7), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(MessageBox, ScopedHandlersNestAndRestore) {
  ui::ScopedMessageBoxHandler outer([](const ui::MessageBoxRequest&) { return IDABORT; });
  {
    // While this one lives it answers in place of the outer handler. Its end at the closing brace
    // puts the outer one back, so the two must end in the reverse of the order they were made.
    ui::ScopedMessageBoxHandler inner([](const ui::MessageBoxRequest&) { return IDIGNORE; });
    EXPECT_EQ(MessageBox(nullptr, "", "", MB_ABORTRETRYIGNORE), IDIGNORE);
  }
  EXPECT_EQ(MessageBox(nullptr, "", "", MB_ABORTRETRYIGNORE), IDABORT);
}

TEST(ScriptedMessageBoxes, RecordsEveryBoxInOrderAndAnswersFromTheScript) {
  testing_kit::ScriptedMessageBoxes boxes;
  // Answers are used in the order they are queued, one for each box.
  boxes.Answer(IDCANCEL);
  boxes.Answer(IDYES);
  // A made-up handle that names no window; it is only compared with what was recorded.
  const HWND owner = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(MessageBox(owner, "Trigger Time Out", "Capture", MB_RETRYCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
  // A box from another thread is recorded and answered the same way.
  int answer = 0;
  // The join makes sure the other thread has written `answer` before it is read.
  std::thread([&] { answer = MessageBox(nullptr, "Keep this frame?", "New Data Frame", MB_YESNO); }).join();
  EXPECT_EQ(answer, IDYES);

  const std::vector<ui::MessageBoxRequest> shown = boxes.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].owner, owner);
  EXPECT_EQ(shown[0].text, "Trigger Time Out");
  EXPECT_EQ(shown[0].caption, "Capture");
  EXPECT_EQ(shown[0].flags, MB_RETRYCANCEL | MB_ICONEXCLAMATION);
  EXPECT_EQ(shown[1].owner, nullptr);
  EXPECT_EQ(shown[1].caption, "New Data Frame");
  EXPECT_EQ(boxes.unused_answers(), 0u);
}

TEST(ScriptedMessageBoxes, AnUnexpectedBoxFailsTheTestAndGetsTheDefaultAnswer) {
  testing_kit::ScriptedMessageBoxes boxes;
  // Static because EXPECT_NONFATAL_FAILURE runs its statement inside a function of its own, which
  // cannot refer to the test's ordinary locals.
  static int answer = 0;
  EXPECT_NONFATAL_FAILURE(
      answer = MessageBox(nullptr, "Filter Wheel Disabled.", "Motor", MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION),
      "unexpected message box \"Motor\": Filter Wheel Disabled.");
  // No answer was scripted, so the box gets its default, the second of OK and Cancel, and is
  // recorded all the same.
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_EQ(boxes.shown().size(), 1u);
}

// The real box, as a user sees it: shown when a user can see windows.
class RealMessageBox : public ::testing::Test {
 protected:
  // The test main's handler fails a test on any box: these show the real one.
  RealMessageBox() : real_({}) { ui::SetInteractive(true); }
  // Interaction goes off first; the earlier handler comes back after this body, when `real_` is
  // destroyed.
  ~RealMessageBox() override { ui::SetInteractive(false); }

 private:
  ui::ScopedMessageBoxHandler real_;
};

TEST_F(RealMessageBox, ItShowsTheIconTextAndButtonsWithTheDefaultFocused) {
  testing_kit::ScriptedDialogs dialogs;
  // Filled in while the box is open, because its windows are gone by the time MessageBox returns
  // and the checks run.
  struct Seen {
    std::vector<std::string> buttons;
    std::string focused;
    bool icon = false;
    std::string text;
    bool centred = false;
    bool text_right_of_icon = false;
  } seen;
  dialogs.Answer(IDNO, [&](HWND box) {
    RECT client{};
    GetClientRect(box, &client);
    LONG first_left = -1, last_right = -1, icon_right = -1, text_left = -1;
    // Sorts the box's children by how they answer: a button reports DLGC_BUTTON, the icon's
    // control returns an icon handle, and what is left is the text. The button captions are kept
    // in window order, which the check below expects to be Yes, No, Cancel.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      char text[128] = "";
      GetWindowText(child, text, sizeof text);
      RECT r{};
      GetWindowRect(child, &r);
      POINT corner{r.left, r.top};
      ScreenToClient(box, &corner);
      const LRESULT code = SendMessage(child, WM_GETDLGCODE, 0, 0);
      if (code & DLGC_BUTTON) {
        seen.buttons.push_back(text);
        if (first_left < 0) first_left = corner.x;
        last_right = corner.x + (r.right - r.left);
      } else if (SendMessage(child, STM_GETICON, 0, 0)) {
        seen.icon = SendMessage(child, STM_GETICON, 0, 0) == reinterpret_cast<LRESULT>(LoadIcon(nullptr, IDI_QUESTION));
        icon_right = corner.x + (r.right - r.left);
      } else {
        seen.text = text;
        text_left = corner.x;
      }
    }
    char focused[32] = "";
    GetWindowText(GetFocus(), focused, sizeof focused);
    seen.focused = focused;
    // The margins are equal when the two edges add up to the client width: buttons from 30 to 270
    // in a width of 300 give 300. One pixel is allowed for an odd remainder.
    seen.centred = std::abs((first_left + last_right) - client.right) <= 1;
    seen.text_right_of_icon = text_left > icon_right;
  });
  // Throws away earlier beeps, so the check at the end sees only this box's.
  ui::TakeBeeps();
  EXPECT_EQ(MessageBox(nullptr, "Keep this frame?", "New Data Frame", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2),
            IDNO);
  EXPECT_EQ(seen.buttons, (std::vector<std::string>{"&Yes", "&No", "Cancel"}));
  EXPECT_EQ(seen.focused, "&No");
  EXPECT_TRUE(seen.icon);
  EXPECT_EQ(seen.text, "Keep this frame?");
  EXPECT_TRUE(seen.centred);
  EXPECT_TRUE(seen.text_right_of_icon);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].caption, "New Data Frame");
  EXPECT_EQ(ui::TakeBeeps(), (std::vector<UINT>{MB_ICONQUESTION}));
}

// Keys queued as the box comes (its default button has the focus), then the
// box runs its own loop.
INT_PTR RunWithKeys(std::initializer_list<UINT> keys, HWND owner, UINT flags, bool* owner_disabled = nullptr) {
  // Returning no answer lets the real dialog go on. The keys are pressed before its loop starts,
  // so they wait for it in the queue.
  ui::ScopedDialogHandler real([&](const ui::DialogRequest& request) -> std::optional<INT_PTR> {
    // Read while the box is coming up, as the owner is enabled again once the box is answered.
    // With no owner it gives false.
    if (owner_disabled) *owner_disabled = owner && !IsWindowEnabled(owner);
    for (const UINT key : keys) testing_kit::Press(key);
    (void)request;
    return std::nullopt;
  });
  return MessageBox(owner, "Trigger Time Out", "Capture", flags);
}

TEST_F(RealMessageBox, EscapeAndMnemonicsAnswerIt) {
  EXPECT_EQ(RunWithKeys({VK_ESCAPE}, nullptr, MB_OK | MB_ICONEXCLAMATION), IDOK);  // a lone OK
  EXPECT_EQ(RunWithKeys({VK_ESCAPE}, nullptr, MB_RETRYCANCEL), IDCANCEL);
  EXPECT_EQ(RunWithKeys({VK_ESCAPE, 'N'}, nullptr, MB_YESNO), IDNO);  // no Cancel: Escape does nothing
  // Return presses the button with the focus, here the third one, Ignore.
  EXPECT_EQ(RunWithKeys({VK_RETURN}, nullptr, MB_ABORTRETRYIGNORE | MB_DEFBUTTON3), IDIGNORE);
  // Tab moves the focus from OK to Cancel, and Return then answers with Cancel.
  EXPECT_EQ(RunWithKeys({VK_TAB, VK_RETURN}, nullptr, MB_OKCANCEL), IDCANCEL);
}

// OK, Abort and Retry, a set the MB_* flags do not have.
INT_PTR RunNamedButtonsWithKeys(std::initializer_list<UINT> keys) {
  ui::ScopedDialogHandler real([&](const ui::DialogRequest&) -> std::optional<INT_PTR> {
    for (const UINT key : keys) testing_kit::Press(key);
    return std::nullopt;
  });
  // The buttons stand in the order of the list, so Tab goes from OK to Abort to Retry.
  return ui::MessageBoxWithButtons(nullptr, "Please block the beam.", "Error", MB_ICONERROR, {IDOK, IDABORT, IDRETRY});
}

TEST_F(RealMessageBox, NamedButtonsAreTheBoxsButtons) {
  EXPECT_EQ(RunNamedButtonsWithKeys({VK_RETURN}), IDOK);  // the first is the default
  EXPECT_EQ(RunNamedButtonsWithKeys({'A'}), IDABORT);
  EXPECT_EQ(RunNamedButtonsWithKeys({VK_ESCAPE, 'R'}), IDRETRY);  // no Cancel: Escape does nothing
  EXPECT_EQ(RunNamedButtonsWithKeys({VK_TAB, VK_TAB, VK_RETURN}), IDRETRY);
}

// Two ownerless boxes, the second shown from inside the first one's loop:
// with the keyboard on the first (the display gave it that window), Return
// answers the first, which goes at once although its loop waits under the
// second's; the second still waits for its own answer.
TEST_F(RealMessageBox, ABoxWhoseLoopWaitsUnderAnothersTakesItsKeys) {
  constexpr UINT kFlags = MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST;
  HWND first = nullptr, second = nullptr;
  bool first_gone = false, second_waits = false;
  std::optional<INT_PTR> first_answer;
  int second_answer = 0;
  // This window belongs to neither box, so whichever loop is running delivers its messages. WM_APP
  // reaches it from the first box's loop and opens the second box inside that loop; WM_APP + 1
  // reaches it from the second box's loop.
  win_test::TestWindow helper([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_APP) {
      second_answer = MessageBox(nullptr, "Zentra set to Off-Line mode.", "No Device Driver", kFlags);
      if (!ui::EndedWith(first)) EndDialog(first, IDCANCEL);  // without the keys, the first would wait for ever
      return 0;
    }
    if (message == WM_APP + 1) {
      // The first box's MessageBox call cannot return yet, as it is still beneath this one. Its
      // hidden window and its recorded answer are what show that it has ended.
      first_gone = !IsWindowVisible(first);
      first_answer = ui::EndedWith(first);
      second_waits = IsWindowVisible(second) && !ui::EndedWith(second);
      // Gives the keyboard to the second box and answers it, which lets both calls return.
      winlayer::InputRouter().FocusGained(second);
      testing_kit::Press(VK_RETURN);
      return 0;
    }
    return std::nullopt;
  });
  ui::ScopedDialogHandler real([&](const ui::DialogRequest& request) -> std::optional<INT_PTR> {
    // The first request is the outer box: it is noted and the helper is asked to open the second.
    // On the second request the keyboard goes to the first box and Return is pressed before WM_APP
    // + 1 is posted, as the helper's checks expect that key to be dealt with already.
    if (!first) {
      first = request.dialog;
      PostMessage(helper, WM_APP, 0, 0);
    } else {
      second = request.dialog;
      winlayer::InputRouter().FocusGained(first);
      testing_kit::Press(VK_RETURN);
      PostMessage(helper, WM_APP + 1, 0, 0);
    }
    return std::nullopt;
  });
  EXPECT_EQ(MessageBox(nullptr, "Zentra set to Off-Line mode.", "No Device Driver", kFlags), IDOK);
  EXPECT_TRUE(first_gone);
  EXPECT_EQ(first_answer, IDOK);
  EXPECT_TRUE(second_waits);
  EXPECT_EQ(second_answer, IDOK);
}

TEST(MessageBox, NamedButtonsMustBeAnswersEachOnce) {
  ::testing::internal::CaptureStderr();
  // Four refused sets: none at all, one with IDCLOSE, which is not an answer of these boxes, one
  // with 0, and one with OK twice.
  for (const std::vector<int>& buttons :
       {std::vector<int>{}, std::vector<int>{IDOK, IDCLOSE}, std::vector<int>{0}, std::vector<int>{IDOK, IDOK}}) {
    SetLastError(0);
    EXPECT_EQ(ui::MessageBoxWithButtons(nullptr, "text", "caption", MB_OK, buttons), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // A valid set: its MB_DEFBUTTON* one answers a headless box.
  ui::SetMessageBoxHandler({});
  ::testing::internal::CaptureStderr();
  // The third button in the list is Retry, and the null caption is again written as "Error".
  EXPECT_EQ(ui::MessageBoxWithButtons(nullptr, "text", nullptr, MB_DEFBUTTON3, {IDOK, IDABORT, IDRETRY}), IDRETRY);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: text\n");
}

TEST_F(RealMessageBox, ItsOwnerTakesNoInputMeanwhile) {
  win_test::TestWindow owner({}, win_test::WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE});
  bool disabled = false;
  EXPECT_EQ(RunWithKeys({VK_RETURN}, owner, MB_OK, &disabled), IDOK);
  EXPECT_TRUE(disabled);
  // The owner must be enabled again when the call returns, or it would stay shut to input.
  EXPECT_TRUE(IsWindowEnabled(owner));
  // An ownerless task-modal box keeps all the thread's windows from input.
  ui::ScopedDialogHandler look([&](const ui::DialogRequest&) -> std::optional<INT_PTR> {
    // The handler answers IDOK itself, so no box is run here; the windows are already disabled
    // when it is asked.
    disabled = !IsWindowEnabled(owner);
    return IDOK;
  });
  EXPECT_EQ(MessageBox(nullptr, "Filter Wheel Motor Not Responding.", "Motor", MB_OK | MB_TASKMODAL | MB_TOPMOST),
            IDOK);
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

}  // namespace
