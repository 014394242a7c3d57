// The M2 plot of a run on the simulated bench on a real X server: the program
// runs under an Xvfb of the test's own and keeps its picture in
// <build>/screenshots/m2_plot to be looked at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheCausticOfABenchRunIsPlottedAndPhotographed) {
  const std::filesystem::path out = PLOT_SCREENSHOTS;
  if (!Photograph(PLOT_DISPLAY, out, PLOT_LSAN_SUPPRESSIONS)) return;
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(testing_kit::PngSize(out / "plot.png", w, h));
  EXPECT_EQ(w, 1100u);  // the main frame with the plot in its place
  EXPECT_EQ(h, 700u);
  // The fit of the bench's beam: M2 1.3 and 1.1 along its axes, which are
  // the frame's.
  double m2x = 0, m2y = 0;
  const std::string fit = testing_kit::ReadBytes(out / "fit.txt");
  ASSERT_EQ(std::sscanf(fit.c_str(), "M2 %lf x %lf", &m2x, &m2y), 2) << fit;
  EXPECT_NEAR(m2x, 1.3, 0.01);
  EXPECT_NEAR(m2y, 1.1, 0.01);
}

}  // namespace
