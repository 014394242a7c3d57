#include "platform/ui/message_box.h"

#include <thread>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/win/last_error.h"
#include "testing/scripted_message_boxes.h"

namespace {

TEST(MessageBox, DefaultAnswerIsTheDefaultButton) {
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
  const int keep =
      MessageBox(nullptr, "Keep this frame?", "New Data Frame", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  const int untitled = MessageBox(nullptr, "Statistics Overflow.", nullptr, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "New Data Frame: Keep this frame?\nError: Statistics Overflow.\n");
  EXPECT_EQ(keep, IDNO);
  EXPECT_EQ(untitled, IDOK);
}

TEST(MessageBox, UnknownButtonsShowNothing) {
  ::testing::internal::CaptureStderr();
  SetLastError(0);
  EXPECT_EQ(MessageBox(nullptr, "text", "caption", 0x7), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(MessageBox, ScopedHandlersNestAndRestore) {
  ui::ScopedMessageBoxHandler outer([](const ui::MessageBoxRequest&) { return IDABORT; });
  {
    ui::ScopedMessageBoxHandler inner([](const ui::MessageBoxRequest&) { return IDIGNORE; });
    EXPECT_EQ(MessageBox(nullptr, "", "", MB_ABORTRETRYIGNORE), IDIGNORE);
  }
  EXPECT_EQ(MessageBox(nullptr, "", "", MB_ABORTRETRYIGNORE), IDABORT);
}

TEST(ScriptedMessageBoxes, RecordsEveryBoxInOrderAndAnswersFromTheScript) {
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDCANCEL);
  boxes.Answer(IDYES);
  const HWND owner = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(MessageBox(owner, "Trigger Time Out", "Capture", MB_RETRYCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
  // A box from another thread is recorded and answered the same way.
  int answer = 0;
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
  static int answer = 0;
  EXPECT_NONFATAL_FAILURE(
      answer = MessageBox(nullptr, "Filter Wheel Disabled.", "Motor", MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION),
      "unexpected message box \"Motor\": Filter Wheel Disabled.");
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_EQ(boxes.shown().size(), 1u);
}

}  // namespace
