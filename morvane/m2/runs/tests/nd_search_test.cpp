// The ND list's scans, held to its 64 entries, the search bounds, the best
// of a search and the peak's band.
#include "morvane/m2/runs/nd_search.h"

#include <initializer_list>

#include <gtest/gtest.h>

namespace {

using morvane::m2::kNDEntries;

// A list whose first values are `values`, then rising by 10 up to a blocking
// end (9900 and 10000) unless `open_end`.
M2Struct List(std::initializer_list<int> values, bool open_end = false) {
  M2Struct m2{};
  int i = 0, v = 0;
  for (const int value : values) m2.NDList[i++].NDValue = v = value;
  for (; i < kNDEntries; ++i) m2.NDList[i].NDValue = v += 10;
  if (!open_end) {
    m2.NDList[62].NDValue = 9900;
    m2.NDList[63].NDValue = 10000;
  }
  return m2;
}

TEST(NDScan, NextAndPreviousStayInTheList) {
  const M2Struct m2 = List({0, 0, 30, 30, 60, 100});
  EXPECT_EQ(morvane::m2::NextDifferentND(m2, 1), 2);
  EXPECT_EQ(morvane::m2::NextDifferentND(m2, 2), 4);
  EXPECT_EQ(morvane::m2::PreviousDifferentND(m2, 3), 1);
  EXPECT_EQ(morvane::m2::PreviousDifferentND(m2, 1), std::nullopt);  // nothing below ND 0
  EXPECT_EQ(morvane::m2::PreviousDifferentND(m2, 0), std::nullopt);
  EXPECT_EQ(morvane::m2::NextDifferentND(m2, 63), std::nullopt);

  M2Struct flat{};  // every entry ND 0
  EXPECT_EQ(morvane::m2::NextDifferentND(flat, 10), std::nullopt);
  EXPECT_EQ(morvane::m2::PreviousDifferentND(flat, 10), std::nullopt);
  // No entry selected yet (index -1): the scan starts at the list's start.
  EXPECT_EQ(morvane::m2::NextDifferentND(m2, -1), 2);
}

TEST(NDScan, SearchBounds) {
  const M2Struct m2 = List({0, 0, 30, 30, 60, 100, 130, 160});
  const struct {
    int index, low, high;
  } cases[] = {
      {4, 0, 7},                 // two lower values 30, 0 -> one below the 0; two higher 100, 130
      {6, 3, 9},  {1, 0, 5},     // from the second 0: no lower value, and entry 0 is the end
      {0, -1, 5}, {61, 58, 62},  // stops before the opaque entry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const morvane::m2::NDBounds b = morvane::m2::SearchBounds(m2, c.index);
    EXPECT_EQ(b.low, c.low);
    EXPECT_EQ(b.high, c.high);
  }
  const M2Struct open = List({0, 10}, true);
  EXPECT_EQ(morvane::m2::SearchBounds(open, 63).high, kNDEntries);
  EXPECT_EQ(morvane::m2::SearchBounds(open, 62).high, kNDEntries);
}

TEST(NDScan, BestOfASearch) {
  const morvane::m2::PeakBand band = morvane::m2::PeakBandOf(4096, 96);
  const morvane::m2::NDBounds bounds{2, 9};
  morvane::m2::PeakList peaks{};
  const auto best = [&] { return morvane::m2::ChooseBestND(peaks, bounds, 5, band.low_low, band.low, band.high); };

  peaks[5] = 500;
  peaks[3] = 3700;  // above the band: never chosen
  peaks[4] = 900;
  EXPECT_EQ(best().index, 4);  // the brightest below 30 %
  EXPECT_FALSE(best().in_band);
  peaks[6] = 1300;
  peaks[7] = 1900;
  EXPECT_EQ(best().index, 7);  // 30..50 %
  EXPECT_TRUE(best().in_band);
  EXPECT_TRUE(best().low_range);
  peaks[8] = 2000;
  peaks[1] = 2500;  // outside the bounds
  EXPECT_EQ(best().index, 8);
  EXPECT_FALSE(best().low_range);
}

TEST(NDScan, PeakBand) {
  const struct {
    int values, ac, usable;
    double low, high;
  } cases[] = {{4096, 96, 4000, 2000, 3600},
               {4096, 0, 4096, 2048, 3686.4},
               {4096, -96, 4096, 2048, 3686.4},
               {256, 16, 240, 120, 216}};
  for (const auto& c : cases) {
    const morvane::m2::PeakBand band = morvane::m2::PeakBandOf(c.values, c.ac);
    EXPECT_EQ(band.max_pixel, c.usable);
    EXPECT_DOUBLE_EQ(band.low, c.low);
    EXPECT_DOUBLE_EQ(band.high, c.high);
  }
  const morvane::m2::PeakBand band = morvane::m2::PeakBandOf(4096, 96);
  EXPECT_FALSE(band.TooLow(2000));
  EXPECT_FALSE(band.TooHigh(3600));
  EXPECT_TRUE(band.TooLow(1999.99));
  EXPECT_TRUE(band.TooHigh(3600.01));
  EXPECT_DOUBLE_EQ(band.low_low, 1200);
}

}  // namespace
