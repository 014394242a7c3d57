// The colour-bar legend's lines: the saturation labels, the bands and their
// colours, and the depths and scales whose band step would be 0.
#include "components/display/surface/color_bar.h"

#include <gtest/gtest.h>

#include <vector>

namespace components::display {
namespace {

std::vector<LegendLine> Bands(std::int64_t top, int count, std::int64_t step, int first_entry) {
  std::vector<LegendLine> lines;
  for (int i = 0; i < count; ++i) lines.push_back({top - i * step, first_entry - 8 * i});
  return lines;
}

TEST(ColorBarTest, EightBitsUnscaled) {
  std::vector<LegendLine> expected{{255, 139}, {252, 139}};
  for (const LegendLine& l : Bands(240, 16, 16, 131)) expected.push_back(l);
  EXPECT_EQ(ColorBarLegend({8, 0, 0, 0}), expected);
}

TEST(ColorBarTest, ScaledLegendsEndWithoutALoop) {
  const struct {
    LegendInputs in;
    std::vector<LegendLine> expected;
  } kCases[] = {
      // d = 8: the step of d/16 would be 0; one band per level instead.
      {{8, 5, 0, 0}, {{7, 138}, {7, 67}, {6, 59}, {5, 51}, {4, 43}, {3, 35}, {2, 27}, {1, 19}, {0, 11}}},
      // d = 2.
      {{8, 7, 0, 0}, {{1, 138}, {1, 19}, {0, 11}}},
      // A 1-bit frame unscaled: d = 2.
      {{1, 0, 0, 0}, {{1, 139}, {2, 139}, {0, 11}}},
      // Scale 1 with the top inside the window: both saturation labels.
      {{8, 1, 200, 0}, {{255, 139}, {252, 139}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in.display_scale);
    std::vector<LegendLine> got = ColorBarLegend(c.in);
    if (c.in.scale_base == 200) got.resize(2);
    EXPECT_EQ(got, c.expected);
  }
}

TEST(ColorBarTest, ACLowersTheSaturationLabels) {
  const auto lines = ColorBarLegend({8, 0, 0, 16});
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].value, 239);
  EXPECT_EQ(lines[1].value, 236);
  // A negative AC counts as 0.
  EXPECT_EQ(ColorBarLegend({8, 0, 0, -16})[0].value, 255);
}

TEST(ColorBarTest, LabelsHaveALetterPerDigit) {
  EXPECT_EQ(LegendLabelLetters(1), 2);
  EXPECT_EQ(LegendLabelLetters(8), 4);
  EXPECT_EQ(LegendLabelLetters(-12), 5);
  EXPECT_EQ(LegendLabelLetters(0), 4);  // no depth named: 8 bits
}

}  // namespace
}  // namespace components::display
