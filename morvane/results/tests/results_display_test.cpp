// The results window, status bar and progress window on a real X server,
// beside a stand-in beam window on a frame of the simulated bench: the
// program runs under an Xvfb of the test's own and keeps its pictures in
// <build>/screenshots/results to be looked at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, ResultsAndStatusBarBesideABeamWindowArePhotographed) {
  const std::filesystem::path out = RESULTS_SCREENSHOTS;
  if (!Photograph(RESULTS_DISPLAY, out, RESULTS_LSAN_SUPPRESSIONS)) return;
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(testing_kit::PngSize(out / "shell.png", w, h));
  EXPECT_EQ(w, 1180u);
  EXPECT_EQ(h, 600u);
  ASSERT_TRUE(testing_kit::PngSize(out / "progress.png", w, h));
  EXPECT_GT(w, 200u);
  EXPECT_GT(h, 60u);
}

}  // namespace
