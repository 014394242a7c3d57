/*
 * Maps a tag to a fixed table of rows, where a row gives a label id, a function that reads one
 * number from the display copies, an optional flag reader and the kind of text to make. The tables
 * are constants, and FindGroup searches them in order without any state. Statistics tables pair
 * with the current-value table of their section by position alone, so row i of one must describe
 * row i of the other; a row added to one side only would put the later statistics beside the wrong
 * labels.
 */
#include "morvane/results/result_tables.h"

namespace morvane {
namespace {

using Copies = const DisplayCopies&;
using Flags = const PassFailFlagStruct&;

// Column 1..4 of a statistic: Mean, Deviation, Minimum, Maximum.
double Pick(const StatStruct& s, int column) {
  // The tables below ask for columns 1 to 4 only, so the default branch stands for column 4.
  switch (column) {
    case 1:
      return s.Mean;
    case 2:
      return s.Dev;
    case 3:
      return s.Min;
    default:
      return s.Max;
  }
}

// The empty second element has ValueType 0, which is kKindEnd, so a walk over the table stops
// after one row.
constexpr ItemDisplay kLabelsTitleItems[] = {{kLabelTitle, nullptr, nullptr, kKindHeading}, {}};
// The ids must stay consecutive and in this order, because the window finds a title by adding the
// column number to kFirstValueTitle when it paints.
constexpr ItemDisplay kValuesTitleItems[] = {
    {30601, nullptr, nullptr, kKindHeading}, {30602, nullptr, nullptr, kKindHeading},
    {30603, nullptr, nullptr, kKindHeading}, {30604, nullptr, nullptr, kKindHeading},
    {30605, nullptr, nullptr, kKindHeading}, {}};
constexpr ItemDisplay kUnitsTitleItems[] = {{kUnitsTitle, nullptr, nullptr, kKindHeading}, {}};
// Each inner pair is a complete table, one title and its end entry, so that each statistics column
// can have its own group. The added number is the column: 30601 + 1 is Mean and 30601 + 4 is
// Maximum.
constexpr ItemDisplay kStatTitleItems[4][2] = {{{30601 + 1, nullptr, nullptr, kKindHeading}, {}},
                                               {{30601 + 2, nullptr, nullptr, kKindHeading}, {}},
                                               {{30601 + 3, nullptr, nullptr, kKindHeading}, {}},
                                               {{30601 + 4, nullptr, nullptr, kKindHeading}, {}}};

// The final true on the heading asks for the name of the beam-width method as its sub-label. Six
// value rows follow, and kStatsLineItems holds one empty row for each of them, so a row added here
// needs another one there. This is the only table with flag readers; a null reader, as for Z
// Location, means that the row has no pass/fail result.
constexpr ItemDisplay kQuantItems[] = {
    {30000, nullptr, nullptr, kKindHeading, true},
    {30003, [](Copies d) { return d.Results.Quant.ApertureTotal; }, [](Flags f) { return f.Quant.pfApertureTotal; },
     kKindEnergy},
    {30005, [](Copies d) { return d.Results.Quant.Peak; }, [](Flags f) { return f.Quant.pfPeak; }, kKindDensity},
    {30006, [](Copies d) { return d.Results.Quant.Valley; }, [](Flags f) { return f.Quant.pfValley; }, kKindDensity},
    {30011, [](Copies d) { return d.Results.Quant.BeamWidth.x; }, [](Flags f) { return f.Quant.pfBeamWidthX; },
     kKindWidthX},
    {30012, [](Copies d) { return d.Results.Quant.BeamWidth.y; }, [](Flags f) { return f.Quant.pfBeamWidthY; },
     kKindWidthY},
    {30014, [](Copies d) { return d.Results.Quant.ZLocation; }, nullptr, kKindSteps},
    {}};
// The quantitative rows have no statistics: a heading and empty rows.
constexpr ItemDisplay kStatsLineItems[] = {{0, nullptr, nullptr, kKindHeading}, {0, nullptr, nullptr, kKindEmpty},
                                           {0, nullptr, nullptr, kKindEmpty},   {0, nullptr, nullptr, kKindEmpty},
                                           {0, nullptr, nullptr, kKindEmpty},   {0, nullptr, nullptr, kKindEmpty},
                                           {0, nullptr, nullptr, kKindEmpty},   {}};

// The run count becomes a double because all value readers share one function type; kKindCount
// turns it back into a whole number when the text is made.
constexpr ItemDisplay kStatisticsItems[] = {
    {30500, nullptr, nullptr, kKindHeading},
    {30501, [](Copies d) { return static_cast<double>(d.Statistics.NumberRuns); }, nullptr, kKindCount},
    {}};
// One table for all four columns: the number of runs in each.
constexpr const ItemDisplay* kStatisticsStatItems = kStatisticsItems;

// No group joins the letter r with a column letter, so a lookup such as Tag('r', 'm') ends at the
// terminating entry. The labels are named constants because these are the ids that can be
// exchanged for the starred divergence and K labels.
constexpr ItemDisplay kM2RealTimeItems[] = {
    {30760, nullptr, nullptr, kKindHeading},
    {kLabelDivergenceX, [](Copies d) { return d.M2Results.DivergenceRealTime.x; }, nullptr, kKindDivergence},
    {kLabelDivergenceY, [](Copies d) { return d.M2Results.DivergenceRealTime.y; }, nullptr, kKindDivergence},
    {kLabelM2X, [](Copies d) { return d.M2Results.M2RealTime.x; }, nullptr, kKindM2},
    {kLabelM2Y, [](Copies d) { return d.M2Results.M2RealTime.y; }, nullptr, kKindM2},
    {}};

// The heading and the fourteen values after it set the order that kM2LaserStatItems has to repeat.
// The order is not that of the ids: Rayleigh, 30718 and 30719, comes before Astigmatism, 30716.
// The waists have their own kinds because ValueString writes them as they are, while the kinds of
// the measured widths also apply the frame and pixel scales.
constexpr ItemDisplay kM2LaserItems[] = {
    {30700, nullptr, nullptr, kKindHeading},
    {30702, [](Copies d) { return d.M2Results.Laser.WaistWidth.x; }, nullptr, kKindWaistX},
    {30703, [](Copies d) { return d.M2Results.Laser.WaistWidth.y; }, nullptr, kKindWaistY},
    {kLabelDivergenceX, [](Copies d) { return d.M2Results.Laser.Divergence.x; }, nullptr, kKindDivergence},
    {kLabelDivergenceY, [](Copies d) { return d.M2Results.Laser.Divergence.y; }, nullptr, kKindDivergence},
    {30708, [](Copies d) { return d.M2Results.Laser.WaistLocation.x; }, nullptr, kKindLength},
    {30709, [](Copies d) { return d.M2Results.Laser.WaistLocation.y; }, nullptr, kKindLength},
    {kLabelM2X, [](Copies d) { return d.M2Results.Laser.M2.x; }, nullptr, kKindM2},
    {kLabelM2Y, [](Copies d) { return d.M2Results.Laser.M2.y; }, nullptr, kKindM2},
    {30714, [](Copies d) { return d.M2Results.Laser.BPP.x; }, nullptr, kKindBPP},
    {30715, [](Copies d) { return d.M2Results.Laser.BPP.y; }, nullptr, kKindBPP},
    {30718, [](Copies d) { return d.M2Results.Laser.Rayleigh.x; }, nullptr, kKindLength},
    {30719, [](Copies d) { return d.M2Results.Laser.Rayleigh.y; }, nullptr, kKindLength},
    {30716, [](Copies d) { return d.M2Results.Laser.Astigmatism; }, nullptr, kKindTwoDecimals},
    {30717, [](Copies d) { return d.M2Results.Laser.Asymmetry; }, nullptr, kKindTwoDecimals},
    {}};

// The column is a template argument because Value is a plain function pointer, and a lambda that
// captured the column could not be converted to one. Each instantiation therefore has its own set
// of functions: with C = 2 the entry after the heading reads Statistics.Laser.WaistWidth.x.Dev.
// Labels are 0 since the row already has its label from kM2LaserItems.
template <int C>
constexpr ItemDisplay kM2LaserStatItems[] = {
    {0, nullptr, nullptr, kKindHeading},
    {0, [](Copies d) { return Pick(d.Statistics.Laser.WaistWidth.x, C); }, nullptr, kKindWaistX},
    {0, [](Copies d) { return Pick(d.Statistics.Laser.WaistWidth.y, C); }, nullptr, kKindWaistY},
    {0, [](Copies d) { return Pick(d.Statistics.Laser.Divergence.x, C); }, nullptr, kKindDivergence},
    {0, [](Copies d) { return Pick(d.Statistics.Laser.Divergence.y, C); }, nullptr, kKindDivergence},
    {0, [](Copies d) { return Pick(d.Statistics.Laser.WaistLocation.x, C); }, nullptr, kKindLength},
    {0, [](Copies d) { return Pick(d.Statistics.Laser.WaistLocation.y, C); }, nullptr, kKindLength},
    {0, [](Copies d) { return Pick(d.Statistics.Laser.M2.x, C); }, nullptr, kKindM2},
    {0, [](Copies d) { return Pick(d.Statistics.Laser.M2.y, C); }, nullptr, kKindM2},
    {0, [](Copies d) { return Pick(d.Statistics.Laser.BPP.x, C); }, nullptr, kKindBPP},
    {0, [](Copies d) { return Pick(d.Statistics.Laser.BPP.y, C); }, nullptr, kKindBPP},
    {0, [](Copies d) { return Pick(d.Statistics.Laser.Rayleigh.x, C); }, nullptr, kKindLength},
    {0, [](Copies d) { return Pick(d.Statistics.Laser.Rayleigh.y, C); }, nullptr, kKindLength},
    {0, [](Copies d) { return Pick(d.Statistics.Laser.Astigmatism, C); }, nullptr, kKindTwoDecimals},
    {0, [](Copies d) { return Pick(d.Statistics.Laser.Asymmetry, C); }, nullptr, kKindTwoDecimals},
    {}};

// Eleven values follow the heading, in the order that kM2LensStatItems repeats. There are no M2, K
// or BPP rows, so positions here cannot be carried over from the laser table.
constexpr ItemDisplay kM2LensItems[] = {
    {30750, nullptr, nullptr, kKindHeading},
    {30701, [](Copies d) { return static_cast<double>(d.M2Results.Artificial.NumberOfFrames); }, nullptr, kKindCount},
    {30702, [](Copies d) { return d.M2Results.Artificial.WaistWidth.x; }, nullptr, kKindWaistX},
    {30703, [](Copies d) { return d.M2Results.Artificial.WaistWidth.y; }, nullptr, kKindWaistY},
    {kLabelDivergenceX, [](Copies d) { return d.M2Results.Artificial.Divergence.x; }, nullptr, kKindDivergence},
    {kLabelDivergenceY, [](Copies d) { return d.M2Results.Artificial.Divergence.y; }, nullptr, kKindDivergence},
    {30708, [](Copies d) { return d.M2Results.Artificial.WaistLocation.x; }, nullptr, kKindLength},
    {30709, [](Copies d) { return d.M2Results.Artificial.WaistLocation.y; }, nullptr, kKindLength},
    {30718, [](Copies d) { return d.M2Results.Artificial.Rayleigh.x; }, nullptr, kKindLength},
    {30719, [](Copies d) { return d.M2Results.Artificial.Rayleigh.y; }, nullptr, kKindLength},
    {30716, [](Copies d) { return d.M2Results.Artificial.Astigmatism; }, nullptr, kKindTwoDecimals},
    {30717, [](Copies d) { return d.M2Results.Artificial.Asymmetry; }, nullptr, kKindTwoDecimals},
    {}};

// The empty entry holds the place of Number in Run. Without it the statistics of Waist Width X
// would stand beside the run number, and the rows below would be off by one as well.
template <int C>
constexpr ItemDisplay kM2LensStatItems[] = {
    {0, nullptr, nullptr, kKindHeading},
    {0, nullptr, nullptr, kKindEmpty},  // the number in the run has no statistics
    {0, [](Copies d) { return Pick(d.Statistics.Artificial.WaistWidth.x, C); }, nullptr, kKindWaistX},
    {0, [](Copies d) { return Pick(d.Statistics.Artificial.WaistWidth.y, C); }, nullptr, kKindWaistY},
    {0, [](Copies d) { return Pick(d.Statistics.Artificial.Divergence.x, C); }, nullptr, kKindDivergence},
    {0, [](Copies d) { return Pick(d.Statistics.Artificial.Divergence.y, C); }, nullptr, kKindDivergence},
    {0, [](Copies d) { return Pick(d.Statistics.Artificial.WaistLocation.x, C); }, nullptr, kKindLength},
    {0, [](Copies d) { return Pick(d.Statistics.Artificial.WaistLocation.y, C); }, nullptr, kKindLength},
    {0, [](Copies d) { return Pick(d.Statistics.Artificial.Rayleigh.x, C); }, nullptr, kKindLength},
    {0, [](Copies d) { return Pick(d.Statistics.Artificial.Rayleigh.y, C); }, nullptr, kKindLength},
    {0, [](Copies d) { return Pick(d.Statistics.Artificial.Astigmatism, C); }, nullptr, kKindTwoDecimals},
    {0, [](Copies d) { return Pick(d.Statistics.Artificial.Asymmetry, C); }, nullptr, kKindTwoDecimals},
    {}};

// The search takes the first match, so a tag may appear only once, and the zero entry must stay
// last because nothing else ends the search. The column letters m, v, n and x go with template
// arguments 1, 2, 3 and 4. The quantitative section has a statistics table for m alone, which is
// enough for a heading and blank rows; Tag('q', 'v') finds no table.
constexpr GroupDisplay kGroups[] = {
    {Tag('c', 'l'), 0, kLabelsTitleItems},
    {Tag('c', 'a'), 0, kValuesTitleItems},
    {Tag('c', 'u'), 0, kUnitsTitleItems},
    {Tag('q'), 1, kQuantItems},
    {Tag('s'), 2, kStatisticsItems},
    {Tag('r'), 3, kM2RealTimeItems},
    {Tag('m'), 4, kM2LaserItems},
    {Tag('n'), 5, kM2LensItems},
    {Tag('c', 'm'), 10, kStatTitleItems[0]},
    {Tag('c', 'v'), 20, kStatTitleItems[1]},
    {Tag('c', 'n'), 30, kStatTitleItems[2]},
    {Tag('c', 'x'), 40, kStatTitleItems[3]},
    {Tag('q', 'm'), 11, kStatsLineItems},
    {Tag('s', 'm'), 12, kStatisticsStatItems},
    {Tag('s', 'v'), 22, kStatisticsStatItems},
    {Tag('s', 'n'), 32, kStatisticsStatItems},
    {Tag('s', 'x'), 42, kStatisticsStatItems},
    {Tag('m', 'm'), 13, kM2LaserStatItems<1>},
    {Tag('m', 'v'), 23, kM2LaserStatItems<2>},
    {Tag('m', 'n'), 33, kM2LaserStatItems<3>},
    {Tag('m', 'x'), 43, kM2LaserStatItems<4>},
    {Tag('n', 'm'), 14, kM2LensStatItems<1>},
    {Tag('n', 'v'), 24, kM2LensStatItems<2>},
    {Tag('n', 'n'), 34, kM2LensStatItems<3>},
    {Tag('n', 'x'), 44, kM2LensStatItems<4>},
    {0, 0, nullptr},
};

}  // namespace

const GroupDisplay& FindGroup(unsigned long tag) {
  // Bits above the two letters are dropped, so 0x16D71 finds the same table as 0x6D71, which is
  // Tag('q', 'm').
  const unsigned long wanted = tag & 0xFFFF;
  // A wanted tag of 0 also runs to the last entry, the same result as for an unknown tag.
  const GroupDisplay* group = kGroups;
  while (group->Group != 0 && group->Group != wanted) ++group;
  // The reference is to static data and stays valid. Items is null when nothing matched, so a
  // caller has to test it before it walks the rows.
  return *group;
}

}  // namespace morvane
