// The 3-D view of a bench beam on a real X server: the picture program runs
// under an Xvfb of the test's own and keeps its pictures in
// <build>/screenshots/display_view3d to be looked at; the test checks that they
// were taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheSolidAndWireViewsOfABenchBeamArePhotographed) {
  const std::filesystem::path out = DISPLAY_SCREENSHOTS;
  if (!Photograph(DISPLAY_VIEW3D_PICTURES, out, DISPLAY_LSAN_SUPPRESSIONS)) return;
  for (const char* name : {"view3d-solid.png", "view3d-wire.png"}) {
    SCOPED_TRACE(name);
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(testing_kit::PngSize(out / name, w, h));
    EXPECT_GE(w, 640u);  // the window, frame included
    EXPECT_GE(h, 480u);
  }
}

}  // namespace
