/*
 * Turns the results window's lists into finished text lines and leaves writing them to the caller.
 * Two markers split the rows into frame results and M2 results, and IsResultRow then picks the
 * rows that become columns. Each header function walks the same rows as its line function, so a
 * change to the row selection in one must be made in the other or the columns shift.
 */
#include "morvane/output/results_lines.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace morvane::output {
namespace {

// A list text, never read past its field.
template <std::size_t N>
std::string_view Text(const char (&field)[N]) {
  // strnlen stops at the field's size, so a text of 64 characters without a terminator is taken
  // whole.
  return std::string_view(field, strnlen(field, N));
}

// The search is case-sensitive and matches anywhere in the label.
bool NamesM2(std::string_view label) {
  return label.find("Laser") != std::string_view::npos || label.find("After Lens") != std::string_view::npos;
}

// The label with its unit: "label unit" or, with `parentheses`, "label (unit)".
void AppendLabel(std::string& line, const ResultLists& lists, int row, bool parentheses) {
  line.append(Text(lists.labels[row]));
  if (lists.units[row][0] == '\0') return;
  line.append(parentheses ? " (" : " ");
  line.append(Text(lists.units[row]));
  if (parentheses) line.push_back(')');
}

}  // namespace

// An empty label ends the list even if filled rows follow it, and a full list ends at kListRows.
int ResultLists::Rows() const {
  int n = 0;
  while (n < kListRows && labels[n][0] != '\0') ++n;
  return n;
}

// Going through unsigned char puts bytes from 0x80 up above the range whatever the sign of char,
// so they count as headings. So do labels starting with a space, a digit or a dash, and empty
// ones.
bool IsResultRow(const char* label) {
  const auto first = static_cast<unsigned char>(label[0]);
  return first == '%' || (first >= 'A' && first < 0x80);
}

int FrameMarker(const ResultLists& lists) {
  const int rows = lists.Rows();
  for (int row = 0; row < rows; ++row) {
    if (!IsResultRow(lists.labels[row]) && NamesM2(Text(lists.labels[row]))) return row;
  }
  return rows;
}

// Unlike FrameMarker this accepts result rows too. With the labels "Width", "Laser Width" and "-
// Laser -" it returns 1, while FrameMarker returns 2.
int M2Marker(const ResultLists& lists) {
  const int rows = lists.Rows();
  for (int row = 0; row < rows; ++row) {
    if (NamesM2(Text(lists.labels[row]))) return row;
  }
  return rows;
}

std::string DateTimeText(const ZEVHeader& header, int layout) {
  const int month = static_cast<int>(header.Date.Month);
  const int day = static_cast<int>(header.Date.Day);
  const int year = static_cast<int>(header.Date.Year);
  char text[96];
  // For month 7, day 3, year 2024 and 9:05:07.08 the spreadsheet layout gives " 7/
  // 3/2024,09:05:07.08" and the other "07032024,09050708". Both formats consume the same seven
  // integers, so they must change together.
  std::snprintf(text, sizeof text,
                layout == kSpreadsheetLayout ? "%2d/%2d/%2d,%.2d:%.2d:%.2d.%.2d" : "%.2d%.2d%.2d,%.2d%.2d%.2d%.2d",
                month, day, year, header.Time.ti_hour, header.Time.ti_min, header.Time.ti_sec, header.Time.ti_hund);
  return text;
}

std::string FrameHeaderLine(const ResultLists& lists) {
  std::string line = "Date,Time";
  const int marker = FrameMarker(lists);
  for (int row = 0; row < marker; ++row) {
    if (!IsResultRow(lists.labels[row])) continue;
    line.push_back(',');
    AppendLabel(line, lists, row, false);
  }
  line.append("\r\n");
  return line;
}

std::string FrameLine(const ResultLists& lists, const ZEVHeader& header, int layout) {
  std::string line = DateTimeText(header, layout);
  const int marker = FrameMarker(lists);
  for (int row = 0; row < marker; ++row) {
    if (!IsResultRow(lists.labels[row])) continue;
    line.push_back(',');
    line.append(Text(lists.values[row]));
  }
  line.append("\r\n");
  return line;
}

std::string M2HeaderLine(const ResultLists& lists) {
  std::string line = "Date,Time";
  const int rows = lists.Rows();
  // Without a marker row the loop starts beyond the last row and adds nothing, leaving just the
  // date and time columns.
  for (int row = M2Marker(lists) + 1; row < rows; ++row) {
    if (!IsResultRow(lists.labels[row])) continue;
    line.push_back(',');
    AppendLabel(line, lists, row, false);
  }
  line.push_back('\n');
  return line;
}

std::string M2Line(const ResultLists& lists, const ZEVHeader& header, int layout) {
  std::string line = DateTimeText(header, layout);
  const int rows = lists.Rows();
  for (int row = M2Marker(lists) + 1; row < rows; ++row) {
    if (!IsResultRow(lists.labels[row])) continue;
    line.push_back(',');
    line.append(Text(lists.values[row]));
  }
  line.append("\r\n");
  return line;
}

std::string StatisticsHeaderLine(const ResultLists& lists) {
  std::string line;
  const int rows = lists.Rows();
  // These lines have no date columns in front, so the first entry must go without a comma.
  bool first = true;
  for (int row = FrameMarker(lists) + 1; row < rows; ++row) {
    if (!IsResultRow(lists.labels[row])) continue;
    if (!first) line.push_back(',');
    first = false;
    AppendLabel(line, lists, row, true);
    // One label covers four columns: "Width (um) Mean,Deviation,Minimum,Maximum" names the mean
    // column in full and the next three by statistic alone.
    line.append(" Mean,Deviation,Minimum,Maximum");
  }
  line.append("\r\n");
  return line;
}

std::string StatisticsLine(const ResultLists& lists) {
  std::string line;
  const int rows = lists.Rows();
  bool first = true;
  for (int row = FrameMarker(lists) + 1; row < rows; ++row) {
    if (!IsResultRow(lists.labels[row])) continue;
    for (int i = 0; i < 4; ++i) {
      if (!first) line.push_back(',');
      first = false;
      // The statistics lie flat, four to a row, so row 5 uses entries 20 to 23, in the order the
      // header names them.
      line.append(Text(lists.stats[row * 4 + i]));
    }
  }
  line.append("\r\n");
  return line;
}

}  // namespace morvane::output
