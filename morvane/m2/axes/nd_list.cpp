/*
 * Turns the slot values of two filter wheels into one list sorted by falling transmission, and
 * finds entries in it. BuildNDList must run first, because the searches by value and by step rely
 * on that order as they walk from NDIndex. The searches leave the record alone and return an index
 * for the caller to store.
 */
#include "morvane/m2/axes/nd_list.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace morvane::m2 {
namespace {

bool Valid(int index) { return index >= 0 && index < kNDEntries; }

// Plain slots add their values: 120 and 80 give ND 200 and transmission 0.01. The flag is set here
// but never cleared, so the caller starts it at false.
NDCombined Combine(int a, int b, int nd_a, int nd_b, bool& wheel_a_shutter) {
  if (nd_a >= kOpaqueND || nd_b >= kOpaqueND) {
    if (nd_a >= kShutterND) {
      wheel_a_shutter = true;
      return {a, b, kShutterND, 0.0};
    }
    if (nd_b >= kShutterND) return {a, b, kShutterND, 0.0};
    return {a, b, kOpaqueND, 1e-10};
  }
  const int nd = nd_a + nd_b;
  return {a, b, nd, 1.0 / std::pow(10.0, nd * 0.01)};
}

}  // namespace

bool BuildNDList(M2Struct& m2) {
  bool wheel_a_shutter = false;
  std::vector<NDCombined> list;
  list.reserve(kNDEntries);
  for (int a = 0; a < 8; ++a) {
    for (int b = 0; b < 8; ++b) {
      const NDCombined entry = Combine(a, b, m2.NDTable[0][a], m2.NDTable[1][b], wheel_a_shutter);
      // After every entry that transmits as much or more: equal ones keep their order.
      const auto at = std::find_if(list.begin(), list.end(),
                                   [&](const NDCombined& e) { return e.Transmission < entry.Transmission; });
      list.insert(at, entry);
    }
  }
  std::copy(list.begin(), list.end(), m2.NDList);
  if (m2.NDIndex < 0) m2.NDIndex = DefaultNDIndex(m2);
  return wheel_a_shutter;
}

int DefaultNDIndex(const M2Struct& m2) {
  int best = 0;
  for (int i = 1; i < kNDEntries; ++i) {
    const NDCombined& e = m2.NDList[i];
    const int distance = std::abs(e.NDValue - kDefaultND);
    const int best_distance = std::abs(m2.NDList[best].NDValue - kDefaultND);
    if (distance < best_distance || (distance == best_distance && e.WheelA < m2.NDList[best].WheelA)) best = i;
  }
  return best;
}

NDCombined SelectedND(const M2Struct& m2) {
  if (!Valid(m2.NDIndex)) return {0, 0, 0, 1.0};
  return m2.NDList[m2.NDIndex];
}

std::optional<int> SearchNDByValue(const M2Struct& m2, double typed) {
  // Rounded to ND × 100, held inside an int whatever was typed.
  const double scaled = std::trunc(typed * 100 + 0.5);
  // A typed 1.20 gives 120. NaN becomes 0, and the clamp comes before the cast, since converting a
  // double beyond int's range is undefined.
  const int nd = std::isnan(scaled) ? 0 : static_cast<int>(std::clamp(scaled, double{INT_MIN}, double{INT_MAX}));
  int i = m2.NDIndex;
  if (!Valid(i)) {
    i = 0;
    while (i < kNDEntries - 1 && m2.NDList[i].NDValue < nd) ++i;
    return i;
  }
  const int current = m2.NDList[i].NDValue;
  if (nd == current) return std::nullopt;
  // With NDs 100, 200 and 300 and the last selected, typing 1.50 passes 200 and stops at 100, the
  // first not above 150.
  if (nd < current) {
    while (i > 0 && m2.NDList[i].NDValue > nd) --i;
  } else {
    while (i < kNDEntries - 1 && m2.NDList[i].NDValue < nd) ++i;
  }
  return i;
}

int SearchNDByStep(const M2Struct& m2, int spin) {
  int i = m2.NDIndex;
  if (!Valid(i)) return 0;
  const int current = m2.NDList[i].NDValue;
  // Entries of equal ND are passed over, so a click does not stop at one that attenuates the same.
  if (spin < i) {
    while (i > 0 && m2.NDList[i].NDValue >= current) --i;
  } else if (spin > i) {
    while (i < kNDEntries - 1 && m2.NDList[i].NDValue <= current) ++i;
  }
  return i;
}

int SearchNDByPair(const M2Struct& m2, int wheel_a, int wheel_b) {
  for (int i = 0; i < kNDEntries; ++i) {
    if (m2.NDList[i].WheelA == wheel_a && m2.NDList[i].WheelB == wheel_b) return i;
  }
  return kNDEntries;
}

std::optional<int> ShutterIndex(const M2Struct& m2, int index, bool wheel_a_shutter) {
  if (!Valid(index)) return std::nullopt;
  if (!wheel_a_shutter) return kNDEntries - 1;
  const int wheel_b = m2.NDList[index].WheelB;
  // With one shutter slot on wheel A and none on wheel B, the eight pairs of zero transmission
  // sort last in wheel-B order, so slot 3 gives 59.
  return std::clamp(wheel_b, 0, 7) + kNDEntries - 8;
}

}  // namespace morvane::m2
