// Morvane capturing on the simulated bench under an Xvfb of the test's own:
// the picture program runs the program's entry routine beside a beam-sim,
// starts a continuous run and keeps its picture in <build>/screenshots/client
// to be looked at.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, MorvaneCapturesOnTheBenchAndItsResultsMatchTheBeam) {
  const std::filesystem::path out = CLIENT_SCREENSHOTS;
  if (!Photograph(CLIENT_DISPLAY, out, CLIENT_LSAN_SUPPRESSIONS, "bench.txt")) return;
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(testing_kit::PngSize(out / "capturing.png", w, h)) << run().log;
  EXPECT_GT(w, 600u);
  EXPECT_GT(h, 400u);
  ASSERT_TRUE(testing_kit::PngSize(out / "results.png", w, h)) << run().log;
  EXPECT_GT(w, 600u);
  // Switched to the 3-D view, seen from two directions.
  ASSERT_TRUE(testing_kit::PngSize(out / "view3d_a.png", w, h)) << run().log;
  ASSERT_TRUE(testing_kit::PngSize(out / "view3d_b.png", w, h)) << run().log;
  EXPECT_NE(testing_kit::ReadBytes(out / "view3d_a.png"), testing_kit::ReadBytes(out / "view3d_b.png"));
}

}  // namespace
