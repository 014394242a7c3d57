// The capture host in the camera-console mode under an X server of the
// test's own: the console's frames live in 2-D and 3-D, and the status once
// the console mode ended (pictures kept in <build>/screenshots/capture_host_console).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "testing/picture_test.h"

namespace {

using ConsoleDisplay = testing_kit::PictureTest;

TEST_F(ConsoleDisplay, TheHostShowsTheConsolesCamera) {
  const std::filesystem::path out = HOST_CONSOLE_SCREENSHOTS;
  if (!Photograph(HOST_CONSOLE_DISPLAY, out, HOST_LSAN_SUPPRESSIONS)) return;
  for (const char* picture : {"console-2d.png", "console-3d.png", "console-ended.png"}) {
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(testing_kit::PngSize(out / picture, w, h)) << picture;
    EXPECT_GE(w, 800u) << picture;
    EXPECT_GE(h, 582u) << picture;
  }
}

}  // namespace
