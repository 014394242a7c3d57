// The fixed tables of the results window's rows: which results are shown, in
// which order, under which label and as which kind of text, and where each
// row takes its value and its pass/fail flag from. Each table belongs to a
// tag of one or two letters (first letter in the low byte): the section (c
// column titles, q quantitative, s statistics, r real-time M2, m laser,
// n after lens) and the column (none for the current value, m Mean,
// v Deviation, n Minimum, x Maximum; for c: l label, a values, u units).
//
//   const morvane::GroupDisplay& group = morvane::FindGroup(morvane::Tag('q'));
//   for (const morvane::ItemDisplay* item = group.Items; item->ValueType != 0; ++item) ...
#pragma once

#include <cstdint>

#include "morvane/records/passfail_flags.h"
#include "morvane/records/results_records.h"
#include "morvane/records/statistics_records.h"

namespace morvane {

// The results a refresh of the results window shows; the rows read their
// values from here.
struct DisplayCopies {
  ResultsStruct Results;             // last completed results, Quant from the current frame's header
  M2ResultsStruct M2Results;         // the M2 fit
  PassFailFlagStruct PassFailFlags;  // flags of the current frame
  M2StatisticsStruct Statistics;     // statistics of repeated M2 runs
};

// The kinds of value text (the codes are the kind's letters, first in the
// low byte); 0 ends a table.
enum ValueKind : int {
  kKindEnd = 0,
  kKindHeading = 0x2d,      // dashes
  kKindEnergy = 0x65,       // e: a total, counts or energy
  kKindDensity = 0x64,      // d: a pixel value, counts or energy density
  kKindWidthX = 0x77,       // w: a width along the ellipse's major axis
  kKindWidthY = 0x7977,     // wy: a width along its minor axis
  kKindSteps = 0x737a,      // zs: a table position in motor steps, shown in mm
  kKindCount = 0x63,        // c: a whole number
  kKindDivergence = 0x67,   // g: mrad
  kKindM2 = 0x32,           // 2: M2, or K = 1/M2
  kKindWaistX = 0x786d,     // mx: a waist width
  kKindWaistY = 0x796d,     // my
  kKindBPP = 0x62,          // b: mm mrad
  kKindLength = 0x7a,       // z: mm
  kKindTwoDecimals = 0x73,  // s
  kKindEmpty = 0x7a7a,      // zz: an empty row
};

struct ItemDisplay {
  int Label;                                            // string resource of the label, 0 for none
  double (*Value)(const DisplayCopies&);                // the value, null for none
  std::int32_t (*PassFail)(const PassFailFlagStruct&);  // the flag, null for none
  int ValueType;                                        // a ValueKind
  bool QuantTitles = false;                             // the heading's sub-label is the width method's name
};

struct GroupDisplay {
  unsigned long Group;       // tag
  int Position;              // place of the table (not read)
  const ItemDisplay* Items;  // null in the terminating entry
};

constexpr unsigned long Tag(char section, char column = 0) {
  return static_cast<unsigned char>(section) | (static_cast<unsigned long>(static_cast<unsigned char>(column)) << 8);
}

// The table of `tag` (its low 16 bits), or the terminating entry (tag 0, no
// items).
const GroupDisplay& FindGroup(unsigned long tag);

// The sub-labels of the quantitative heading by beam-width method 0..4.
inline constexpr int kQuantTitles[5] = {15051, 15075, 15052, 30001, 30002};

// Label ids that the results window swaps before each rebuild.
inline constexpr int kLabelM2X = 30710, kLabelM2Y = 30711, kLabelKX = 30712, kLabelKY = 30713;
inline constexpr int kLabelDivergenceX = 30704, kLabelDivergenceY = 30705;
inline constexpr int kLabelDivergenceStarX = 30706, kLabelDivergenceStarY = 30707;
// The column titles.
inline constexpr int kLabelTitle = 30600, kFirstValueTitle = 30601, kUnitsTitle = 30606;

}  // namespace morvane
