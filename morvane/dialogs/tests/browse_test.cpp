// The File dialogs' Browse chooser: the path chosen, nothing on a cancel, and
// a chooser that fails told in its own words to the owner each dialog asks for.
#include "morvane/dialogs/browse.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/owl/window.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"
#include "testing/test_window.h"

namespace {

using morvane::dialogs::Browse;
using morvane::dialogs::BrowseForFile;

constexpr char kFilter[] = "Results Log|*.rlg|All Files (*.*)|*.*|";

class BrowseTest : public ::testing::Test {
 protected:
  testing_kit::TempDir folder_{"browse"};
  win_test::TestWindow host_;
  TWindow window_{host_.hwnd()};
  testing_kit::ScriptedDialogs dialogs_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

TEST_F(BrowseTest, OpensInTheFolderOfThePathAndGivesTheChosenOne) {
  Browse request(OFN_PATHMUSTEXIST, kFilter, (folder_ / "old.rlg").string());
  request.title = "Pick";
  dialogs_.AnswerFileName("new.rlg");
  EXPECT_EQ(BrowseForFile(window_, request), (folder_ / "new.rlg").string());
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].caption, "Pick");
  EXPECT_EQ(dialogs_.shown()[0].texts_in.at(stc1), folder_.path().string());
  EXPECT_EQ(dialogs_.shown()[0].texts_in.at(edt1), "old.rlg");

  dialogs_.Cancel();
  EXPECT_FALSE(BrowseForFile(window_, request));
  EXPECT_TRUE(boxes_.shown().empty());
}

// A name longer than the chooser's buffer makes it fail (FNERR_BUFFERTOOSMALL).
TEST_F(BrowseTest, AFailedChooserIsToldInItsOwnWordsToTheOwnerAsked) {
  const struct {
    bool open;
    const char* by;
    bool owned;
  } kCases[] = {
      {false, "TFileSaveDialog", false},  // the export and FROG dialogs
      {false, "TFileOpenDialog", true},   // a save from the load and save dialog
      {true, "TFileOpenDialog", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.by);
    Browse request(0, kFilter, (folder_ / "old.rlg").string());
    request.open = c.open;
    request.failure_by = c.by;
    request.failure_owned = c.owned;
    dialogs_.AnswerFileName(std::string(300, 'a'));
    boxes_.Answer(IDOK);
    const std::size_t before = boxes_.shown().size();
    EXPECT_FALSE(BrowseForFile(window_, request));
    ASSERT_EQ(boxes_.shown().size(), before + 1);
    const ui::MessageBoxRequest box = boxes_.shown().back();
    EXPECT_EQ(box.text, std::string(c.by) + " returned Error #3003");
    EXPECT_EQ(box.caption, "WARNING");
    EXPECT_EQ(box.flags, UINT{MB_OK | MB_ICONSTOP});
    EXPECT_EQ(box.owner, c.owned ? host_.hwnd() : nullptr);
  }
}

}  // namespace
