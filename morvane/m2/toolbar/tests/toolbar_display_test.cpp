// The M² control bar on a real X server: the program docks it in a frame
// under an Xvfb of the test's own and keeps the pictures in
// <build>/screenshots/m2_toolbar to be looked at.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheControlBarIsPhotographedDockedInItsFrame) {
  const std::filesystem::path out = M2_TOOLBAR_SCREENSHOTS;
  if (!Photograph(M2_TOOLBAR_DISPLAY, out, M2_TOOLBAR_LSAN_SUPPRESSIONS)) return;
  for (const char* picture : {"toolbar_motors.png", "toolbar_manual.png"}) {
    SCOPED_TRACE(picture);
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(testing_kit::PngSize(out / picture, w, h));
    EXPECT_EQ(w, 1240u);
    EXPECT_EQ(h, 150u);
  }
}

}  // namespace
