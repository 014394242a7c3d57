// The neutral-density list: the 64 slot pairs of the two filter wheels, one
// attenuation each, ordered by transmission (highest first), and the ways the
// M² control bar picks one of them. Plain functions of the M² settings record;
// the bar keeps the record, stores it and turns the wheels (wheel_motor.h).
//
//   const bool wheel_a_shutter = morvane::m2::BuildNDList(m2);  // NDList, and NDIndex when none was chosen
//   if (std::optional<int> next = morvane::m2::SearchNDByValue(m2, 1.20)) m2.NDIndex = *next;
//
// Slot values are ND × 100 (`NDTable`, row 0 wheel A, row 1 wheel B): 9900 or
// more is an opaque slot, 10000 or more a shutter. An opaque pair has ND 9900
// and transmission 1e-10, a pair with a shutter ND 10000 and transmission 0.
//
// `NDIndex` is negative until a list is first built; an index outside 0..63
// stands for no entry at all: wheels 0 and 0, ND 0 (SelectedND), and the
// shutter has nothing to start from.
#pragma once

#include <optional>

#include "morvane/records/settings_m2.h"

namespace morvane::m2 {

inline constexpr int kNDEntries = 64;
inline constexpr int kOpaqueND = 9900;
inline constexpr int kShutterND = 10000;
// The attenuation the list offers first: ND 2.00.
inline constexpr int kDefaultND = 200;

// Fills m2.NDList from m2.NDTable; a negative NDIndex becomes the default
// entry, any other stays. True when wheel A holds a shutter slot, found
// afresh by every build.
bool BuildNDList(M2Struct& m2);

// The entry whose ND is nearest to ND 2.00; between equally near ones the one
// with the smaller wheel-A slot, then the earlier.
int DefaultNDIndex(const M2Struct& m2);

// The selected entry; wheels 0 and 0 with ND 0 (transmission 1) when NDIndex
// names none.
NDCombined SelectedND(const M2Struct& m2);

// The entry for a typed ND value (1.20 for ND 120): from the selected entry,
// the first met at or beyond the value in its direction, or the list's end.
// None when the value is the selected entry's own (nothing to do). Without a
// selected entry the search starts below entry 0.
std::optional<int> SearchNDByValue(const M2Struct& m2, double typed);

// One click of the ND spin, whose value was NDIndex: below it, the first entry
// below the selected one with a smaller ND (or entry 0); above it, the first
// above with a larger ND (or entry 63); equal, the selected entry. Without a
// selected entry, entry 0.
int SearchNDByStep(const M2Struct& m2, int spin);

// The first entry with this pair of slots; kNDEntries when none.
int SearchNDByPair(const M2Struct& m2, int wheel_a, int wheel_b);

// The entry that closes the beam from entry `index`: with a shutter in wheel
// A, its pair with wheel B left where entry `index` has it (56 + its slot),
// else the least transmitting entry, 63. None for an index outside the list.
std::optional<int> ShutterIndex(const M2Struct& m2, int index, bool wheel_a_shutter);

}  // namespace morvane::m2
