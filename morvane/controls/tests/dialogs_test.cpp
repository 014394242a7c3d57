/*
 * Runs the file-exists questions with scripted answers and compares what they show and what
 * Execute returns. An answer is queued first, then the dialog is built and executed, and the
 * script presses the button in place of a user. The script also keeps the caption and the texts of
 * each dialog it met, in the order they were shown, which the tests read afterwards. The last test
 * reaches the same question through the maker that the rest of the program is given.
 */
#include "morvane/controls/dialogs.h"

#include <gtest/gtest.h>

#include <memory>

#include "morvane/controls/install.h"
#include "platform/win/windows.h"
#include "testing/scripted_dialogs.h"

namespace {

class FileExists : public testing::Test {
 protected:
  // The dialogs' templates have to be registered before a test builds its first question.
  FileExists() { RegisterFileExistsDialogs(); }
  testing_kit::ScriptedDialogs dialogs_;
};

TEST_F(FileExists, TheAppendQuestionOffersItsThreeAnswers) {
  for (const int answer : {kAppendButton, kOverwriteButton, kNoButton}) {
    SCOPED_TRACE(answer);
    dialogs_.Answer(answer);
    TAppendOverDialog ask(nullptr, "/data/run.zev", true);
    EXPECT_EQ(ask.Execute(), answer);
  }
  // The three runs are kept in order, so shown[0] is the dialog that was answered with Append.
  const auto shown = dialogs_.shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].caption, "/data/run.zev");
  EXPECT_EQ(shown[0].texts_in.at(kAppendButton), "Append");
  EXPECT_EQ(shown[0].texts_in.at(kOverwriteButton), "Overwrite");
  EXPECT_EQ(shown[0].texts_in.at(kFileExistsText), "The file already exists.");
  EXPECT_EQ(shown[0].texts_in.at(kFileExistsQuestion), "Do you want to Append or Overwrite?");
}

TEST_F(FileExists, WithoutAppendItAsksToOverwrite) {
  // Starts as true so that the test fails if the callback never runs.
  bool append_visible = true;
  // The callback looks at the button while the dialog is open; after Execute there is no window
  // left to ask. The button is hidden, not removed, in this form of the question.
  dialogs_.Answer(kOverwriteButton, [&](HWND d) { append_visible = IsWindowVisible(GetDlgItem(d, kAppendButton)); });
  TAppendOverDialog ask(nullptr, "run.zev", false);
  EXPECT_EQ(ask.Execute(), kOverwriteButton);
  dialogs_.Answer(kNoButton);
  TAppendOverDialog again(nullptr, "run.zev", false);
  EXPECT_EQ(again.Execute(), kNoButton);
  dialogs_.Cancel();  // Escape or the close box
  TAppendOverDialog closed(nullptr, "run.zev", false);
  EXPECT_EQ(closed.Execute(), IDCANCEL);
  const auto shown = dialogs_.shown();
  EXPECT_FALSE(append_visible);
  EXPECT_EQ(shown[0].texts_in.at(kOverwriteButton), "Yes");
  EXPECT_EQ(shown[0].texts_in.at(kFileExistsText), "This file already exists.");
  EXPECT_EQ(shown[0].texts_in.at(kFileExistsQuestion), "Do you want to Overwrite?");
}

TEST_F(FileExists, TheOverwriteQuestionIsCaptionedWithThePath) {
  // The expected results 5 and 7 are written as numbers, which pins the values a caller receives
  // apart from the names of the buttons.
  const struct {
    int pressed, result;
  } kCases[] = {{IDOK, IDOK}, {kOverwriteButton, 5}, {kNoButton, 7}, {IDCANCEL, IDCANCEL}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pressed);
    dialogs_.Answer(c.pressed);
    TOverWriteDialog ask("/data/frame0001.bmp", nullptr);
    EXPECT_EQ(ask.Execute(), c.result);
  }
  EXPECT_EQ(dialogs_.shown()[0].caption, "/data/frame0001.bmp");
}

TEST_F(FileExists, TheMakerBuildsTheQuestionAndPassesTheRestOn) {
  int others = 0;
  // The maker answers the request for the append question itself and hands other requests to the
  // one it wraps, whose null result comes back unchanged.
  const morvane::DialogMaker maker = morvane::controls::TAppendOverDialogMaker(
      [&](const morvane::DialogRequest&) -> std::unique_ptr<morvane::ModalDialogServices> {
        ++others;
        return nullptr;
      });
  dialogs_.Answer(kAppendButton);
  auto question = maker({morvane::kAppendOverDialogResource, nullptr, nullptr, nullptr, "run.zev"});
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->Execute(), morvane::kAppendAnswer);
  EXPECT_EQ(dialogs_.shown()[0].caption, "run.zev");
  EXPECT_EQ(maker({morvane::kCameraDialogResource, nullptr, nullptr, nullptr}), nullptr);
  EXPECT_EQ(others, 1);
  // With nothing to wrap, an unknown request still gives an object, so a caller may call Execute
  // without a null check and reads a cancelled dialog.
  const morvane::DialogMaker alone = morvane::controls::TAppendOverDialogMaker();
  EXPECT_EQ(alone({morvane::kCameraDialogResource, nullptr, nullptr, nullptr})->Execute(), IDCANCEL);
}

}  // namespace
