// The surface panel with a bench beam on a real X server: the picture
// program runs under an Xvfb of the test's own and keeps its pictures in
// <build>/screenshots/display_surface to be looked at; the test checks that they
// were taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheSurfacePanelIn2DAnd3DAndItsPlotArePhotographed) {
  const std::filesystem::path out = DISPLAY_SCREENSHOTS;
  if (!Photograph(DISPLAY_SURFACE_PICTURES, out, DISPLAY_LSAN_SUPPRESSIONS)) return;
  for (const char* name : {"surface-2d.png", "surface-3d.png", "surface-plot.png"}) {
    SCOPED_TRACE(name);
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(testing_kit::PngSize(out / name, w, h));
    EXPECT_GE(w, 800u);  // the window, frame included
    EXPECT_GE(h, 480u);
  }
}

}  // namespace
