// The list of the 64 filter combinations: its order, the default entry, the
// searches by value, step and pair, and the shutter entry, for the filter
// table of the examples and for the program's default filter table.
#include "morvane/m2/axes/nd_list.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using morvane::m2::BuildNDList;

M2Struct WithTable(std::vector<int> a, std::vector<int> b, int nd_index = -1) {
  M2Struct m2 = morvane::DefaultM2Struct();
  std::copy(a.begin(), a.end(), m2.NDTable[0]);
  std::copy(b.begin(), b.end(), m2.NDTable[1]);
  m2.NDIndex = nd_index;
  return m2;
}

struct Entry {
  int index, a, b, nd;
};

struct Typed {
  double value;
  int index;
};

// What each table must give; worked out by hand from the slot values.
struct Case {
  const char* what;
  std::vector<int> a, b;
  std::vector<Entry> entries;
  int default_index;
  std::vector<Typed> typed;  // from the default entry
  int spin_down, spin_up;    // from the default entry
  int shutter;               // from the default entry
};

const Case kCases[] = {
    {"example table",
     {0, 30, 50, 100, 200, 300, 400, 10000},
     {0, 50, 100, 150, 200, 250, 9900, 350},
     {{0, 0, 0, 0},
      {1, 1, 0, 30},
      {2, 0, 1, 50},
      {3, 2, 0, 50},
      {4, 1, 1, 80},
      {13, 0, 4, 200},
      {14, 2, 3, 200},
      {15, 3, 2, 200},
      {16, 4, 0, 200},
      {48, 6, 7, 750},
      {49, 0, 6, 9900},
      {55, 6, 6, 9900},
      {56, 7, 0, 10000},
      {60, 7, 4, 10000},
      {63, 7, 7, 10000}},
     13,
     {{1.20, 7}, {2.10, 17}, {1.50, 11}, {0.0, 0}, {99.0, 49}, {2.00, 13}},
     12,
     17,
     60},
    {"default table",
     {10000, 0, 0, 15, 30, 50, 70, 100},
     {0, 430, 400, 330, 300, 230, 200, 130},
     {{0, 1, 0, 0},
      {1, 2, 0, 0},
      {2, 3, 0, 15},
      {3, 4, 0, 30},
      {4, 5, 0, 50},
      {6, 7, 0, 100},
      {11, 5, 7, 180},
      {12, 1, 6, 200},
      {13, 2, 6, 200},
      {14, 6, 7, 200},
      {15, 3, 6, 215},
      {55, 7, 1, 530},
      {56, 0, 0, 10000},
      {62, 0, 6, 10000},
      {63, 0, 7, 10000}},
     12,
     {{1.20, 6}, {2.10, 15}, {1.30, 8}, {1.31, 8}, {0.0, 1}},
     11,
     15,
     62},
};

TEST(NDListTest, OrderDefaultSearchesAndShutterOfEachTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    M2Struct m2 = WithTable(c.a, c.b);
    EXPECT_TRUE(BuildNDList(m2));  // both hold a shutter in wheel A
    for (const Entry& e : c.entries) {
      SCOPED_TRACE(e.index);
      const NDCombined got = m2.NDList[e.index];
      EXPECT_EQ(+got.WheelA, e.a);
      EXPECT_EQ(+got.WheelB, e.b);
      EXPECT_EQ(+got.NDValue, e.nd);
    }
    // Every pair once, transmission never rising.
    std::vector<int> seen(64, 0);
    for (int i = 0; i < 64; ++i) {
      ++seen[m2.NDList[i].WheelA * 8 + m2.NDList[i].WheelB];
      if (i > 0) {
        EXPECT_LE(+m2.NDList[i].Transmission, +m2.NDList[i - 1].Transmission) << i;
      }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 64);
    EXPECT_EQ(+m2.NDIndex, c.default_index);

    for (const Typed& t : c.typed) {
      SCOPED_TRACE(t.value);
      const std::optional<int> found = morvane::m2::SearchNDByValue(m2, t.value);
      if (t.index == c.default_index) {
        EXPECT_EQ(found, std::nullopt);  // its own value: nothing to do
      } else {
        EXPECT_EQ(found, t.index);
      }
    }
    EXPECT_EQ(morvane::m2::SearchNDByStep(m2, m2.NDIndex - 1), c.spin_down);
    EXPECT_EQ(morvane::m2::SearchNDByStep(m2, m2.NDIndex + 1), c.spin_up);
    EXPECT_EQ(morvane::m2::SearchNDByStep(m2, m2.NDIndex), +m2.NDIndex);
    EXPECT_EQ(morvane::m2::ShutterIndex(m2, m2.NDIndex, true), c.shutter);
    EXPECT_EQ(+m2.NDList[c.shutter].NDValue, 10000);
    EXPECT_EQ(+m2.NDList[c.shutter].Transmission, 0.0);
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(morvane::m2::SearchNDByPair(m2, m2.NDList[i].WheelA, m2.NDList[i].WheelB), i);
    }
  }
}

TEST(NDListTest, TheDefaultPrefersTheSmallerWheelASlotAtEqualDistance) {
  // ND 190 at wheel A slot 3 and ND 210 at slot 1, nothing at 200.
  M2Struct m2 = WithTable({0, 210, 500, 190, 600, 700, 800, 900}, {0, 1000, 1100, 1200, 1300, 1400, 1500, 1600});
  BuildNDList(m2);
  const NDCombined chosen = m2.NDList[m2.NDIndex];
  EXPECT_EQ(+chosen.NDValue, 210);
  EXPECT_EQ(+chosen.WheelA, 1);
  EXPECT_EQ(+m2.NDList[m2.NDIndex - 1].NDValue, 190);  // the 190 entry comes first in the list

  // All slots clear: creation order stands, the default is entry 0.
  M2Struct clear = WithTable(std::vector<int>(8, 0), std::vector<int>(8, 0));
  EXPECT_FALSE(BuildNDList(clear));
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(clear.NDList[i].WheelA * 8 + clear.NDList[i].WheelB, i);
    EXPECT_EQ(+clear.NDList[i].Transmission, 1.0);
  }
  EXPECT_EQ(+clear.NDIndex, 0);
}

// A chosen entry survives a rebuild, even of another table; the shutter is
// found afresh each time, so a table that lost its shutter closes the beam
// with the least transmitting entry, not with a slot that lets light through.
TEST(NDListTest, ARebuildKeepsTheChoiceAndFindsTheShutterAfresh) {
  M2Struct m2 = WithTable({0, 30, 50, 100, 200, 300, 400, 10000}, {0, 50, 100, 150, 200, 250, 9900, 350}, 20);
  EXPECT_TRUE(BuildNDList(m2));
  EXPECT_EQ(+m2.NDIndex, 20);

  for (int slot = 0; slot < 8; ++slot) m2.NDTable[0][slot] = 100;  // wheel A: no shutter any more
  const bool shutter = BuildNDList(m2);
  EXPECT_FALSE(shutter);
  EXPECT_EQ(+m2.NDIndex, 20);
  EXPECT_EQ(morvane::m2::ShutterIndex(m2, m2.NDIndex, shutter), 63);
  EXPECT_EQ(+m2.NDList[63].NDValue, 9900);  // the opaque slot of wheel B
}

// Before the wheels were first set up no entry is chosen: the selection reads
// as no filter, the shutter has nothing to start from, and the searches start
// from the top of the list.
TEST(NDListTest, WithoutAChosenEntryNothingIsReadOutsideTheList) {
  M2Struct m2 = WithTable({0, 30, 50, 100, 200, 300, 400, 10000}, {0, 50, 100, 150, 200, 250, 9900, 350}, 0);
  BuildNDList(m2);
  for (const int index : {-1, 64, 1000}) {
    SCOPED_TRACE(index);
    m2.NDIndex = index;
    const NDCombined none = morvane::m2::SelectedND(m2);
    EXPECT_EQ(+none.WheelA, 0);
    EXPECT_EQ(+none.WheelB, 0);
    EXPECT_EQ(+none.NDValue, 0);
    EXPECT_EQ(morvane::m2::ShutterIndex(m2, index, true), std::nullopt);
    EXPECT_EQ(morvane::m2::SearchNDByValue(m2, 1.20), 8);  // the first at or above ND 120
    EXPECT_EQ(morvane::m2::SearchNDByValue(m2, 0.0), 0);
    EXPECT_EQ(morvane::m2::SearchNDByStep(m2, 5), 0);
  }
  m2.NDIndex = 13;
  EXPECT_EQ(morvane::m2::SearchNDByPair(m2, 8, 0), 64);
  // Typed values far outside any ND go to the ends of the list.
  EXPECT_EQ(morvane::m2::SearchNDByValue(m2, 1e300), 63);
  EXPECT_EQ(morvane::m2::SearchNDByValue(m2, -1e300), 0);
}

}  // namespace
