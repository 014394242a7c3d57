/*
 * Checks the text and palette index of the colour bar's 18 labels: two for the top of the range,
 * then sixteen going down the ramp to the base.
 */
#include "morvane/views/color_bar.h"

#include <gtest/gtest.h>

namespace morvane::views {
namespace {

TEST(ColorBar, EightBitLabelsInCounts) {
  ColorBarRequest request;  // 8 bits, Scale 0, base 0, energy 0
  const auto labels = ColorBarLabels(request);
  ASSERT_EQ(labels.size(), 18u);
  EXPECT_EQ(labels[0].text, "255");
  EXPECT_EQ(labels[0].palette_index, 130);
  EXPECT_EQ(labels[1].text, "252");  // 256 - 256/64
  EXPECT_EQ(labels[1].palette_index, 130);
  for (int b = 0; b < 16; ++b) {
    SCOPED_TRACE(b);
    // The step is 256 / 16 = 16 counts and 8 palette entries, so b = 15 ends at count 0 and entry
    // 10.
    EXPECT_EQ(labels[2 + b].text, std::to_string(240 - 16 * b));
    EXPECT_EQ(labels[2 + b].palette_index, 10 + 120 - 8 * b);
  }
  EXPECT_EQ(labels.back().text, "0");
}

TEST(ColorBar, MagnifiedCalibratedAndInEnergyUnits) {
  ColorBarRequest request;
  request.max_pixel = 4096;
  request.scale = 2;
  request.scale_base = 1000;
  request.ac = 96;
  auto labels = ColorBarLabels(request);
  EXPECT_EQ(labels[0].text, "1999");  // 1000 + (4000 >> 2) - 1
  EXPECT_EQ(labels[1].text, "1984");  // 1000 + ((4096 - 64 - 96) >> 2)
  EXPECT_EQ(labels[2].text, "1960");  // 1000 + 15 * 1024 / 16
  EXPECT_EQ(labels[17].text, "1000");
  // A negative calibration level counts as none.
  request.ac = -5;
  // With ac taken as 0 the top label is 1000 + (4096 >> 2) - 1 = 2023.
  EXPECT_EQ(ColorBarLabels(request)[0].text, "2023");

  // The lowest label, 1000 in counts, now reads 500 in exponent form.
  request.energy_of_beam = 2.0;
  request.density_conv = 0.5;
  labels = ColorBarLabels(request);
  EXPECT_EQ(labels[17].text, "5.000e+02");
}

}  // namespace
}  // namespace morvane::views
