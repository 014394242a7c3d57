// The readers' line cutting: chunks joined, lines ended at "\r" (else "\n"),
// leading blanks and control characters dropped.
#include "tablix/motion/line_cutter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tablix {
namespace {

TEST(LineCutter, CutsChunksIntoLines) {
  const struct {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    std::string pending;
  } kCases[] = {
      // The first chunk has no line end: it waits and joins the second.
      {{"12", "34\r9"}, {"1234\r"}, "9"},
      // "\r\n" split between chunks: the "\n" ends an empty line first.
      {{"ab\r", "\nxy"}, {"ab\r", ""}, "xy"},
      // Both in one chunk give the same.
      {{"ab\r\n"}, {"ab\r", ""}, ""},
      // Several replies in one chunk, in order: a "\n" that another "\r"
      // follows starts the next line, and its blanks go.
      {{"0001 X\r\n  0002 Y\r\n"}, {"0001 X\r", "0002 Y\r", ""}, ""},
      // Without any "\r" a "\n" ends the line.
      {{"abc\ndef"}, {"abc\n"}, "def"},
      // Only blanks and control characters wait as nothing.
      {{" \t"}, {}, " \t"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.chunks));
    LineCutter cutter;
    std::vector<std::string> lines;
    for (const std::string& chunk : c.chunks) cutter.Feed(chunk, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(cutter.pending(), c.pending);
  }
}

}  // namespace
}  // namespace tablix
