// The progress window: its default text and look, Cancel, and on a display.
#include "tablix/motion/msg_form.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace tablix {
namespace {

// An application object and a form with no owner are enough here: the form shows itself as it is
// built.
TEST(MsgForm, ShowsItsTextAtOnceAndCancelOnlyHidesIt) {
  vcl::TApplication app;
  TMsgForm form(nullptr);
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(form.FormStyle(), vcl::fsStayOnTop);
  ASSERT_EQ(form.FMsg->Lines().Count(), 2);
  EXPECT_EQ(form.FMsg->Lines()[0], "Initializing Motor Controller.");
  EXPECT_EQ(form.FMsg->Lines()[1], "Please Wait.");
  // Lines are counted from 0, so index 1 replaces "Please Wait.".
  form.SetMsg(1, "Homing.");
  EXPECT_EQ(form.FMsg->Lines()[1], "Homing.");
  form.CancelButton->Click();
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(form.HandleAllocated());  // still there for the operation to free
}

using Display = testing_kit::PictureTest;

// The pictures come from a separate program, whose path is compiled in.
TEST_F(Display, TheProgressWindowIsPhotographed) {
  const std::filesystem::path out = TABLIX_SCREENSHOTS;
  // When no photograph comes of it, the size checks below are left out.
  if (!Photograph(TABLIX_MSG_FORM_PICTURE, out, TABLIX_LSAN_SUPPRESSIONS)) return;
  std::uint32_t w = 0, h = 0;
  // Only a readable PNG size is asked for; w and h are compared with nothing.
  EXPECT_TRUE(testing_kit::PngSize(out / "msg_form.png", w, h));
  EXPECT_TRUE(testing_kit::PngSize(out / "msg_form_cancel.png", w, h));
}

}  // namespace
}  // namespace tablix
