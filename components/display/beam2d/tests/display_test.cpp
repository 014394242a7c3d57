// The 2-D view of a bench beam on a real X server, once per palette: the
// program runs under an Xvfb of the test's own and keeps its pictures in
// <build>/screenshots/display_view2d to be looked at; the test checks that they
// were taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheTwoDimensionalViewIsPhotographedWithEachPalette) {
  const std::filesystem::path out = DISPLAY_SCREENSHOTS;
  if (!Photograph(DISPLAY_VIEW2D_PICTURES, out, DISPLAY_LSAN_SUPPRESSIONS)) return;
  for (const char* name : {"color", "grayscale", "yellow", "green"}) {
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(testing_kit::PngSize(out / (std::string("view2d-") + name + ".png"), w, h)) << name;
    EXPECT_GE(w, 640u) << name;  // the window: the 640 x 480 panel and its frame
    EXPECT_GE(h, 480u) << name;
    EXPECT_LT(w, 700u) << name;
  }
}

}  // namespace
