// The lines of the results log, built whole in memory from the four lists of
// the results window: the frame line with its spreadsheet header, the M2
// results line with its header, and the run statistics lines.
//
// Rows are those before the first empty label. A row whose label begins with
// '%' or a 7-bit character from 'A' up is a result row, any other a heading.
// The first heading that names "Laser" or "After Lens" divides the frame
// results (before it) from the M2 results (after it).
//
//   ResultLists lists = ListsOf(results_window);
//   std::string line = FrameLine(lists, header, kSpreadsheetLayout);
#pragma once

#include <string>

#include "morvane/records/frame_header.h"

namespace morvane::output {

// Layouts of the results log (the settings' ResultsFormat).
inline constexpr int kMathLayout = 0;
inline constexpr int kSpreadsheetLayout = 1;

inline constexpr int kListRows = 64;
inline constexpr int kListText = 64;
inline constexpr int kListUnitText = 16;

struct ResultLists {
  const char (*labels)[kListText] = nullptr;
  const char (*values)[kListText] = nullptr;
  const char (*units)[kListUnitText] = nullptr;
  const char (*stats)[kListText] = nullptr;  // four per row: mean, deviation, minimum, maximum
  int Rows() const;
};

bool IsResultRow(const char* label);
// The first heading naming "Laser" or "After Lens"; Rows() without one.
int FrameMarker(const ResultLists& lists);
// For the M2 lines any row naming them ends the frame results (the
// statistics lines start after FrameMarker).
int M2Marker(const ResultLists& lists);

// "%2d/%2d/%2d,%.2d:%.2d:%.2d.%.2d" (month, day, year, then the time) in the
// spreadsheet layout; the same digits without separators in the math layout.
std::string DateTimeText(const ZEVHeader& header, int layout);

// "Date,Time" and ",label unit" (",label" without a unit) of each frame
// result, then "\r\n".
std::string FrameHeaderLine(const ResultLists& lists);
std::string FrameLine(const ResultLists& lists, const ZEVHeader& header, int layout);
// The M2 header ends with "\n" alone, its line with "\r\n".
std::string M2HeaderLine(const ResultLists& lists);
std::string M2Line(const ResultLists& lists, const ZEVHeader& header, int layout);
// "label (unit) Mean,Deviation,Minimum,Maximum" per M2 result and the four
// statistics of each, comma-separated, each ended by "\r\n".
std::string StatisticsHeaderLine(const ResultLists& lists);
std::string StatisticsLine(const ResultLists& lists);

}  // namespace morvane::output
