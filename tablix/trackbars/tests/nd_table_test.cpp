// The combination table built from the slot densities.
#include "tablix/trackbars/nd_table.h"

#include <gtest/gtest.h>

#include "tablix/trackbars/tests/default_slots.h"

namespace tablix {
namespace {

using tablix_test::kA;
using tablix_test::kB;

TEST(NDTableTest, DefaultSlotsOrderFromTheShutterToTheClearest) {
  const auto table = BuildNDCombinations(kA, kB);
  // Wheel A slot 0 is the shutter: its eight pairs come first, B slot 7 first.
  EXPECT_EQ(table[0].WheelA, 0);
  EXPECT_EQ(table[0].WheelB, 7);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(table[k].WheelA, 0) << k;
    EXPECT_EQ(table[k].NDValue, 100);
    EXPECT_EQ(table[k].Transmission, 0);
  }
  // Wheel A slots 1 and 2 both have density 0, so with B slot 0 these pairs tie; the higher slot
  // number is expected first.
  EXPECT_EQ(table[62].WheelA, 2);
  EXPECT_EQ(table[62].WheelB, 0);
  EXPECT_EQ(table[63].WheelA, 1);
  EXPECT_EQ(table[63].WheelB, 0);
  // Equal neighbours are allowed: the eight opaque pairs share transmission 0, and densities 0.3 +
  // 4.0 tie with 0 + 4.3.
  for (int k = 1; k < 64; ++k) EXPECT_LE(table[k - 1].Transmission, table[k].Transmission) << k;
}

TEST(NDTableTest, OpaqueOnlyAboveTen) {
  // Slots not set below stay at 0, so with B slot 0 a pair has wheel A's density alone: 10.0 sits
  // on the limit, 10.01 just past it.
  std::array<double, 8> a{};
  std::array<double, 8> b{};
  a[1] = 10.0;
  a[2] = 10.01;
  const auto table = BuildNDCombinations(a, b);
  bool ten = false, above = false;
  for (const NDCombined& entry : table) {
    if (entry.WheelA == 1 && entry.WheelB == 0) {
      ten = true;
      EXPECT_DOUBLE_EQ(entry.NDValue, 10.0);
      EXPECT_DOUBLE_EQ(entry.Transmission, 1e-10);
    }
    if (entry.WheelA == 2 && entry.WheelB == 0) {
      above = true;
      EXPECT_EQ(entry.NDValue, 100);
      EXPECT_EQ(entry.Transmission, 0);
    }
  }
  // Without these flags the loop would pass unchecked if either pair were absent from the table.
  EXPECT_TRUE(ten && above);
}

}  // namespace
}  // namespace tablix
