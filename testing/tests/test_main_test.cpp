// What the test main gives every test.
#include <cstdlib>
#include <string>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/message_box.h"
#include "testing/scripted_message_boxes.h"

namespace {

TEST(TestMain, EachTestHasAFreshLayerHome) {
  const char* home = std::getenv("WIN_LAYER_HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_NE(std::string(home).find("winlayer"), std::string::npos);
}

// A box the test did not ask for is a fault of the code under test: it would
// stop a user's work, so the test fails and names the box.
TEST(TestMain, AnUnscriptedMessageBoxFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(MessageBox(nullptr, "Keep this frame?", "New Data Frame", MB_YESNO),
                          "unexpected message box \"New Data Frame\": Keep this frame?");
}

TEST(TestMain, AnUnscriptedBoxStillGetsItsDefaultAnswer) {
  int answer = 0;
  EXPECT_NONFATAL_FAILURE(answer = MessageBox(nullptr, "Retry?", "Disk", MB_RETRYCANCEL | MB_DEFBUTTON2), "Disk");
  EXPECT_EQ(answer, IDCANCEL);
}

TEST(TestMain, AScriptedBoxPassesAndTheHandlerComesBack) {
  {
    testing_kit::ScriptedMessageBoxes boxes;
    boxes.Answer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Keep this frame?", "New Data Frame", MB_YESNO), IDNO);
  }
  EXPECT_NONFATAL_FAILURE(MessageBox(nullptr, "again", "After", MB_OK), "unexpected message box");
}

}  // namespace
