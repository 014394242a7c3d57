/*
 * Fills small result lists by hand, passes them to the line builders and compares the returned
 * text byte for byte, line endings included. The rows before a laser or lens heading feed the
 * frame lines, and the rows after it feed the M2 and statistics lines. The lists and the capture
 * time are fixed, so each expected string follows from them alone.
 */
#include "morvane/output/results_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace morvane::output;

// Four parallel lists as the results window keeps them.
struct Lists {
  char labels[kListRows][kListText] = {};
  char values[kListRows][kListText] = {};
  char units[kListRows][kListUnitText] = {};
  // Four texts per row, flattened: row r owns entries r * 4 to r * 4 + 3, in the order mean,
  // deviation, minimum, maximum.
  char stats[kListRows * 4][kListText] = {};
  int rows = 0;

  void Add(const char* label, const char* value = "", const char* unit = "") {
    std::snprintf(labels[rows], kListText, "%s", label);
    std::snprintf(values[rows], kListText, "%s", value);
    std::snprintf(units[rows], kListUnitText, "%s", unit);
    // The suffix tells the four columns apart: "1.05" becomes "1.05.0" to "1.05.3", so a swapped
    // or shifted column shows in the expected text.
    for (int i = 0; i < 4; ++i) std::snprintf(stats[rows * 4 + i], kListText, "%s.%d", value, i);
    ++rows;
  }
  // The row count is not passed on; rows past the last Add are seen only as empty strings.
  ResultLists View() const { return ResultLists{labels, values, units, stats}; }
};

// Single-digit fields make the padding visible: month 3 is " 3" in the spreadsheet layout and "03"
// in the math layout.
ZEVHeader Captured() {
  ZEVHeader header{};
  header.Date.Year = 2024;
  header.Date.Month = 3;
  header.Date.Day = 7;
  header.Time.ti_hour = 14;
  header.Time.ti_min = 5;
  header.Time.ti_sec = 9;
  header.Time.ti_hund = 7;
  return header;
}

Lists Window() {
  Lists lists;
  lists.Add("--Quantitative--");
  lists.Add("Total", "1,234", "cts");
  lists.Add("%Peak", "12.5", "");
  lists.Add("\xB5Weird", "x");  // not a 7-bit letter: no result row
  lists.Add("--Laser------------");
  lists.Add("M\xB2", "1.05");
  lists.Add("Waist", "120.0", "um");
  return lists;
}

TEST(ResultsLinesTest, FrameHeaderAndLinesInBothLayouts) {
  const Lists lists = Window();
  EXPECT_EQ(FrameHeaderLine(lists.View()), "Date,Time,Total cts,%Peak\r\n");
  // The comma inside "1,234" is copied unquoted, so this value spans two columns.
  EXPECT_EQ(FrameLine(lists.View(), Captured(), kSpreadsheetLayout), " 3/ 7/2024,14:05:09.07,1,234,12.5\r\n");
  EXPECT_EQ(FrameLine(lists.View(), Captured(), kMathLayout), "03072024,14050907,1,234,12.5\r\n");
}

TEST(ResultsLinesTest, M2AndStatisticsLinesTakeTheRowsAfterTheMarker) {
  const Lists lists = Window();
  // Unlike the other lines, this header ends in a bare line feed.
  EXPECT_EQ(M2HeaderLine(lists.View()), "Date,Time,M\xB2,Waist um\n");
  EXPECT_EQ(M2Line(lists.View(), Captured(), kSpreadsheetLayout), " 3/ 7/2024,14:05:09.07,1.05,120.0\r\n");
  EXPECT_EQ(StatisticsHeaderLine(lists.View()),
            "M\xB2 Mean,Deviation,Minimum,Maximum,Waist (um) Mean,Deviation,Minimum,Maximum\r\n");
  EXPECT_EQ(StatisticsLine(lists.View()), "1.05.0,1.05.1,1.05.2,1.05.3,120.0.0,120.0.1,120.0.2,120.0.3\r\n");
}

TEST(ResultsLinesTest, WithoutAMarkerFrameLinesTakeEveryRowAndM2LinesNone) {
  Lists lists;
  lists.Add("--Quantitative--");
  lists.Add("Total", "5", "cts");
  // One letter short of "After Lens": still a heading and so left out, but no marker, which lets
  // Waist join the frame line.
  lists.Add("--After Len--");
  lists.Add("Waist", "3", "um");
  EXPECT_EQ(FrameLine(lists.View(), Captured(), kMathLayout), "03072024,14050907,5,3\r\n");
  EXPECT_EQ(M2HeaderLine(lists.View()), "Date,Time\n");
  EXPECT_EQ(M2Line(lists.View(), Captured(), kMathLayout), "03072024,14050907\r\n");
  EXPECT_EQ(StatisticsHeaderLine(lists.View()), "\r\n");
  EXPECT_EQ(StatisticsLine(lists.View()), "\r\n");
}

// A frame result that names the laser ends the frame results for the M2 line
// only: the statistics lines start after the heading, as the frame line ends
// there.
TEST(ResultsLinesTest, AResultNamingTheLaserMovesOnlyTheM2LinesStart) {
  Lists lists;
  lists.Add("--Quantitative--");
  lists.Add("Total", "5", "cts");
  // The M2 line starts after this row, so it picks up Peak; the statistics wait for the heading
  // two rows further down.
  lists.Add("Laser Power", "2", "mW");
  lists.Add("Peak", "9");
  lists.Add("--Laser------------");
  lists.Add("M\xB2", "1.05");
  lists.Add("Waist", "3", "um");
  EXPECT_EQ(FrameHeaderLine(lists.View()), "Date,Time,Total cts,Laser Power mW,Peak\r\n");
  EXPECT_EQ(M2HeaderLine(lists.View()), "Date,Time,Peak,M\xB2,Waist um\n");
  EXPECT_EQ(StatisticsHeaderLine(lists.View()),
            "M\xB2 Mean,Deviation,Minimum,Maximum,Waist (um) Mean,Deviation,Minimum,Maximum\r\n");
  EXPECT_EQ(StatisticsLine(lists.View()), "1.05.0,1.05.1,1.05.2,1.05.3,3.0,3.1,3.2,3.3\r\n");
}

TEST(ResultsLinesTest, AfterLensHeadingIsAMarkerToo) {
  Lists lists;
  // No heading comes first here, yet row 0 counts as a frame result.
  lists.Add("Total", "5");
  lists.Add("--After Lens------------");
  lists.Add("Waist", "3", "um");
  EXPECT_EQ(FrameHeaderLine(lists.View()), "Date,Time,Total\r\n");
  EXPECT_EQ(M2HeaderLine(lists.View()), "Date,Time,Waist um\n");
}

}  // namespace
