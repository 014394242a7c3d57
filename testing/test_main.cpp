// Main of every test executable. Each test runs with WIN_LAYER_HOME pointing at a
// fresh private folder, so registry files, sockets and lock files of one test
// never meet another's, and nothing is left behind. A message box or modal
// dialog that the test did not script (testing/scripted_message_boxes.h,
// testing/scripted_dialogs.h) fails the test with its caption: the box gets its
// default button's answer, the dialog IDCANCEL. Each test starts with an
// empty message queue: what an earlier test left there (a WM_QUIT from its
// main window's end, say) would otherwise reach the next one's loop. A run
// whose filter picks no test fails: a misspelt filter must not pass as a
// green run of nothing.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/win/message_queue.h"
#include "testing/temp_dir.h"

namespace {

class FreshLayerHome : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    home_ = std::make_unique<testing_kit::TempDir>("winlayer");
    ::setenv("WIN_LAYER_HOME", home_->path().c_str(), 1);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    ::unsetenv("WIN_LAYER_HOME");
    home_.reset();
  }
  std::unique_ptr<testing_kit::TempDir> home_;
};

class EmptyQueue : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    MSG msg;
    // Bounded: a due timer makes a new WM_TIMER for every look.
    for (int i = 0; i < 100000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    }
  }
};

int UnexpectedMessageBox(const ui::MessageBoxRequest& box) {
  ADD_FAILURE() << "unexpected message box \"" << box.caption << "\": " << box.text;
  return ui::DefaultAnswer(box);
}

std::optional<INT_PTR> UnexpectedDialog(const ui::DialogRequest& dialog) {
  ADD_FAILURE() << "unexpected dialog \"" << dialog.caption << "\"";
  return IDCANCEL;
}

class UnexpectedUiFails : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    ui::SetMessageBoxHandler(UnexpectedMessageBox);
    ui::SetDialogHandler(UnexpectedDialog);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    ui::SetMessageBoxHandler({});
    ui::SetDialogHandler({});
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // gtest takes ownership of the listeners.
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLayerHome);
  ::testing::UnitTest::GetInstance()->listeners().Append(new UnexpectedUiFails);
  ::testing::UnitTest::GetInstance()->listeners().Append(new EmptyQueue);
  const int result = RUN_ALL_TESTS();
  if (result == 0 && !GTEST_FLAG_GET(list_tests) && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fprintf(stderr, "no test matches the filter '%s'\n", GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  return result;
}
