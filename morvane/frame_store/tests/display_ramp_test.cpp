// The display rule's vector render against its own Entry, one pixel at a
// time: rules whose thresholds sit at the edges of what an index can reach
// (where the above-range select is left out or kept), steps of 1 and others,
// every shift (and one past the range), every form, rows of odd widths, at every vector level.
#include "morvane/frame_store/display_ramp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "morvane/lib/vector_level.h"
#include "testing/morvane/vector_levels.h"

namespace {

using morvane::DisplayRamp;

// Threshold values around the edges of the index range at every shift.
std::vector<std::int16_t> EdgeThresholds() {
  std::vector<std::int16_t> values = {INT16_MIN, INT16_MIN + 1, -4097, -4096, -257, -256, -1,   0,
                                      1,         251,           252,   255,   256,  4095, 4096, INT16_MAX};
  for (int shift = 0; shift < 16; ++shift) {
    const int highest = INT16_MAX >> shift;
    for (int v : {highest - 1, highest, highest + 1}) values.push_back(DisplayRamp::Held(v));
  }
  return values;
}

template <DisplayRamp::Source kSource>
int Shown(int a, int b) {
  if constexpr (kSource == DisplayRamp::Source::kDifference) return std::clamp(a - b, INT16_MIN, INT16_MAX);
  if constexpr (kSource == DisplayRamp::Source::kSum) return std::clamp(a + b, INT16_MIN, INT16_MAX);
  return a;
}

template <DisplayRamp::Source kSource>
void ExpectRuleEntries(const DisplayRamp& rule, const std::vector<std::vector<short>>& in,
                       const std::vector<std::vector<short>>& other, int cols, int shift) {
  const int rows = static_cast<int>(in.size());
  std::vector<const short*> in_rows, other_rows;
  for (int y = 0; y < rows; ++y) {
    in_rows.push_back(in[y].data());
    other_rows.push_back(other[y].data());
  }
  const std::ptrdiff_t stride = cols + 3;
  std::vector<unsigned char> out(static_cast<std::size_t>(stride) * rows, 0xEE);
  rule.RenderRows(kSource, in_rows.data(), other_rows.data(), out.data(), stride, rows, cols, shift);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      const int v = Shown<kSource>(in[y][x], other[y][x]);
      ASSERT_EQ(out[y * stride + x], rule.Entry(static_cast<std::int16_t>(v >> shift)))
          << "row " << y << " column " << x << " value " << v;
    }
    for (std::ptrdiff_t x = cols; x < stride; ++x) ASSERT_EQ(out[y * stride + x], 0xEE) << "past the row";
  }
}

TEST(DisplayRamp, VectorRenderGivesEveryPixelItsEntry) {
  std::mt19937 random(11);
  const std::vector<std::int16_t> edges = EdgeThresholds();
  auto threshold = [&] {
    if (random() % 3 == 0) return static_cast<std::int16_t>(std::uniform_int_distribution<int>(-32768, 32767)(random));
    return edges[random() % edges.size()];
  };
  std::uniform_int_distribution<int> any_value(-32768, 32767);
  // Widths around one and two blocks of every level's lanes.
  constexpr int kWidths[] = {1, 7, 31, 33, 64, 97, 130};
  for (const morvane::VectorLevel level : morvane::AvailableVectorLevels()) {
    const testing_kit::ScopedVectorLevel scoped(level);
    for (int round = 0; round < 160; ++round) {
      DisplayRamp rule;
      rule.ramp_from = threshold();
      rule.saturated_from = threshold();
      rule.above_from = threshold();
      rule.ramp_offset = static_cast<std::int16_t>(random() % 256);
      rule.step = static_cast<std::int16_t>(std::array{0, 1, 1, 3}[random() % 4]);
      rule.below = static_cast<unsigned char>(random());
      rule.saturated = static_cast<unsigned char>(random());
      rule.above = static_cast<unsigned char>(random());
      const int shift = round % 17;
      const int cols = kWidths[random() % std::size(kWidths)];
      std::vector<std::vector<short>> in(3, std::vector<short>(cols)), other(3, std::vector<short>(cols));
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < cols; ++x) {
          // The extremes, and values near the rule's thresholds at this shift.
          const int pick = static_cast<int>(random() % 4);
          in[y][x] = static_cast<short>(
              pick == 0   ? (random() % 2 ? INT16_MIN : INT16_MAX)
              : pick == 1 ? DisplayRamp::Held((rule.above_from << std::min(shift, 15)) + any_value(random) % 3)
                          : any_value(random));
          other[y][x] = static_cast<short>(random() % 4 == 0 ? any_value(random) : any_value(random) / 64);
        }
      }
      SCOPED_TRACE(testing::Message() << morvane::VectorLevelName(level) << ", shift " << shift << ", ramp from "
                                      << rule.ramp_from << ", saturated from " << rule.saturated_from << ", above from "
                                      << rule.above_from << ", step " << rule.step);
      ExpectRuleEntries<DisplayRamp::Source::kPixel>(rule, in, other, cols, shift);
      ExpectRuleEntries<DisplayRamp::Source::kDifference>(rule, in, other, cols, shift);
      ExpectRuleEntries<DisplayRamp::Source::kSum>(rule, in, other, cols, shift);
    }
  }
}

// Three rows of 97 pixels for a rule at a shift: both ends of every index
// around the rule's thresholds and the index range's ends, the extremes, and
// any values; their other rows small values.
void ExpectEntriesAroundThresholds(const DisplayRamp& rule, int shift, std::mt19937& random) {
  std::uniform_int_distribution<int> any_value(-32768, 32767);
  const int lowest = INT16_MIN >> shift, highest = INT16_MAX >> shift;
  std::vector<short> values = {INT16_MIN, INT16_MAX};
  for (const int index : {int{rule.ramp_from}, int{rule.saturated_from}, int{rule.above_from}, lowest, highest}) {
    for (int i = index - 2; i <= index + 2; ++i) {
      for (const int low_bits : {0, (1 << shift) - 1}) {
        values.push_back(static_cast<short>(DisplayRamp::Held(i * (1 << shift) + low_bits)));
      }
    }
  }
  while (values.size() < 3 * 97) values.push_back(static_cast<short>(any_value(random)));
  std::shuffle(values.begin(), values.end(), random);
  std::vector<std::vector<short>> in(3), other(3);
  for (int y = 0; y < 3; ++y) {
    in[y].assign(values.begin() + 97 * y, values.begin() + 97 * (y + 1));
    for (int x = 0; x < 97; ++x) other[y].push_back(static_cast<short>(any_value(random) / 512));
  }
  ExpectRuleEntries<DisplayRamp::Source::kPixel>(rule, in, other, 97, shift);
  ExpectRuleEntries<DisplayRamp::Source::kDifference>(rule, in, other, 97, shift);
  ExpectRuleEntries<DisplayRamp::Source::kSum>(rule, in, other, 97, shift);
}

DisplayRamp StepOneRule(int from, int saturated_from, int above_from, std::mt19937& random) {
  DisplayRamp rule;
  rule.ramp_from = DisplayRamp::Held(from);
  rule.saturated_from = DisplayRamp::Held(saturated_from);
  rule.above_from = DisplayRamp::Held(above_from);
  rule.ramp_offset = static_cast<std::int16_t>(random() % 256);
  rule.step = 1;
  rule.below = 201;
  rule.saturated = 202;
  rule.above = 203;
  return rule;
}

// The table builder's kind of numbers (a step of 1, the above-range colour
// hidden behind saturation), which the render works in bytes when the ramp's
// reachable indexes fit: ramps as long as that allows and longer, from odd and
// even indexes, near the index range's ends and past them, at every shift; the
// pixels at and around every threshold.
TEST(DisplayRamp, DefaultNumbersInBytesGiveEveryPixelItsEntry) {
  std::mt19937 random(5);
  for (const morvane::VectorLevel level : morvane::AvailableVectorLevels()) {
    const testing_kit::ScopedVectorLevel scoped(level);
    for (int shift = 0; shift < 16; ++shift) {
      const int lowest = INT16_MIN >> shift, highest = INT16_MAX >> shift;
      for (const int from : {INT16_MIN, INT16_MIN + 1, lowest - 1, lowest, lowest + 1, -255, -2, -1, 0, 1, 7, 250,
                             highest - 254, highest - 253, highest - 1, highest, INT16_MAX}) {
        for (const int length : {-3, 0, 1, 2, 253, 254, 255, 256}) {
          const DisplayRamp rule = StepOneRule(from, from + length, from + 256, random);
          SCOPED_TRACE(testing::Message() << morvane::VectorLevelName(level) << ", shift " << shift << ", ramp from "
                                          << rule.ramp_from << ", saturated from " << rule.saturated_from);
          ExpectEntriesAroundThresholds(rule, shift, random);
        }
      }
    }
  }
}

// The same numbers magnified (display scales 1-4): saturation far past the
// ramp's 256 indexes, so the above-range colour shows between them, which the
// render works in bytes on halved indexes when every threshold in reach is
// even. Thresholds even and odd, in reach and past either end, ramps cut
// short by saturation, longer than the halved form holds, or none.
TEST(DisplayRamp, MagnifiedNumbersGiveEveryPixelItsEntry) {
  std::mt19937 random(7);
  for (const morvane::VectorLevel level : morvane::AvailableVectorLevels()) {
    const testing_kit::ScopedVectorLevel scoped(level);
    for (int shift = 0; shift < 16; ++shift) {
      const int lowest = INT16_MIN >> shift, highest = INT16_MAX >> shift;
      for (const int from : {INT16_MIN, lowest - 1, lowest, lowest + 1, -256, -3, 0, 1, 2, 250, highest - 300,
                             highest - 1, highest, INT16_MAX}) {
        for (const int ramp : {0, 2, 255, 256, 257, 508, 509, 510, 512}) {
          for (const int saturated_from : {from + ramp - 2, from + ramp, from + ramp + 1, from + ramp + 2, 252 << 4,
                                           highest, highest + 1, INT16_MAX}) {
            const DisplayRamp rule = StepOneRule(from, saturated_from, from + ramp, random);
            SCOPED_TRACE(testing::Message()
                         << morvane::VectorLevelName(level) << ", shift " << shift << ", ramp from " << rule.ramp_from
                         << ", above from " << rule.above_from << ", saturated from " << rule.saturated_from);
            ExpectEntriesAroundThresholds(rule, shift, random);
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

// Describes against tables written entry by entry from the rule: true for the
// rule's own table, false once any one entry differs, at either end of every
// run (below, ramp, above, saturated) and of the table, for thresholds inside,
// at and past the table's ends and in every order.
TEST(DisplayRamp, DescribesOnlyItsOwnTable) {
  std::mt19937 random(3);
  constexpr int kHalf = 512;
  const std::vector<int> thresholds = {INT16_MIN, -kHalf - 1, -kHalf, -kHalf + 1, -7,    0,
                                       1,         9,          300,    kHalf - 1,  kHalf, INT16_MAX};
  for (int round = 0; round < 400; ++round) {
    DisplayRamp rule = StepOneRule(thresholds[random() % thresholds.size()], thresholds[random() % thresholds.size()],
                                   thresholds[random() % thresholds.size()], random);
    rule.step = static_cast<std::int16_t>(round % 3);
    std::vector<unsigned char> storage(2 * kHalf);
    unsigned char* table = storage.data() + kHalf;
    for (int i = -kHalf; i < kHalf; ++i) table[i] = rule.Entry(static_cast<std::int16_t>(i));
    SCOPED_TRACE(testing::Message() << "ramp from " << rule.ramp_from << ", saturated from " << rule.saturated_from
                                    << ", above from " << rule.above_from << ", step " << rule.step);
    ASSERT_TRUE(rule.Describes(table, kHalf));
    std::vector<int> changed = {-kHalf, kHalf - 1};
    for (const int t : {int{rule.ramp_from}, int{rule.saturated_from}, int{rule.above_from}}) {
      for (const int i : {t - 9, t - 1, t, t + 1, t + 8}) {
        if (-kHalf <= i && i < kHalf) changed.push_back(i);
      }
    }
    for (const int i : changed) {
      table[i] ^= 0x10;
      EXPECT_FALSE(rule.Describes(table, kHalf)) << "entry " << i << " changed";
      table[i] ^= 0x10;
    }
  }
}

}  // namespace
