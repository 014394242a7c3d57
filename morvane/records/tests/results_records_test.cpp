// The results records are copied whole into shared memory and frame headers;
// their layouts are checked at compile time in the header. Here: the points
// they embed at odd offsets are usable in place.
#include "morvane/records/results_records.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultsRecords, PointsAtOddOffsetsAreUsableInPlace) {
  ResultsStruct results{};
  results.Quant.Centroid = TDblPoint(10.5, -3.5);
  results.Gauss.Minor.Width = TDblPoint(1.25, 2.75);
  // Offsets 60 and 268: not 8-aligned; the sanitizers would report a misaligned
  // member call if the point type required alignment.
  POINT centroid = results.Quant.Centroid.Round();
  POINT width = results.Gauss.Minor.Width.Round();
  EXPECT_EQ(centroid.x, 11);
  EXPECT_EQ(centroid.y, -3);
  EXPECT_EQ(width.x, 1);
  EXPECT_EQ(width.y, 3);
}

}  // namespace
