// The load status window: its fixed look and place, and on a display.
#include "components/capture/load_status/load_status.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "platform/vcl/screen.h"
#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace components::capture {
namespace {

// Show is not called here, because the constructor alone must leave the window visible. The
// expected place is worked out from the current screen with the form's own integer division, so
// the test holds on a display of whatever size.
TEST(LoadStatus, StandsAtAQuarterOfTheScreenWithItsBarAndNoButtons) {
  vcl::TApplication app;
  TLoadStatus status(nullptr);
  EXPECT_TRUE(status.Visible());
  EXPECT_EQ(status.Caption(), "LoadStatus");
  EXPECT_EQ(status.Left(), vcl::Screen->Width() / 4);
  EXPECT_EQ(status.Top(), vcl::Screen->Height() / 4);
  EXPECT_EQ(status.ClientWidth(), 434);
  EXPECT_EQ(status.ClientHeight(), 89);
  EXPECT_EQ(status.FormStyle(), vcl::fsStayOnTop);
  EXPECT_EQ(status.BorderStyle, vcl::bsDialog);
  EXPECT_EQ(status.BorderIcons, 0u);
  EXPECT_EQ(status.ProgressBar->Min(), 0);
  EXPECT_EQ(status.ProgressBar->Max(), 100);
  EXPECT_EQ(status.ProgressBar->Left(), 28);
  EXPECT_EQ(status.ProgressBar->Width(), 381);
  // 100 is the bar's Max, so it must be kept exactly and survive a repaint.
  status.ProgressBar->SetPosition(100);
  status.Update();
  EXPECT_EQ(status.ProgressBar->Position(), 100);
}

using Display = testing_kit::PictureTest;

TEST_F(Display, TheWindowIsPhotographed) {
  const std::filesystem::path out = CAPTURE_SCREENSHOTS;
  // When this returns false the test ends early, before it looks for a picture.
  if (!Photograph(CAPTURE_LOAD_STATUS_PICTURE, out, CAPTURE_LSAN_SUPPRESSIONS)) return;
  std::uint32_t w = 0, h = 0;
  EXPECT_TRUE(testing_kit::PngSize(out / "load_status.png", w, h));
  // Lower bounds only, since the window's frame may add to the client area.
  EXPECT_GE(w, 434u);
  EXPECT_GE(h, 89u);
}

}  // namespace
}  // namespace components::capture
