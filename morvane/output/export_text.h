// The byte layouts of the export files, built in memory so that each header,
// bitmap row and text line goes to the file in one write: the number texts,
// the bitmap headers, and the gauge steps of the line-by-line formats.
//
//   std::string line;
//   AppendNumber(line, 12.5);   // "12.5"
//   AppendNumber(line, 100.0);  // "100."
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace morvane::output {

// "%.7lf" without the trailing zero digits; the point stays ("0.", "-0.25").
void AppendNumber(std::string& line, double value);
// "%12.7lf".
void AppendFixed(std::string& line, double value);

// File header (14 bytes) and info header (40 bytes) of an 8-bit bitmap of
// `rows` rows stored bottom-up, each `stride` bytes long, whose width field
// holds `width`; 256 colours follow the headers.
inline constexpr std::uint32_t kBitmapPixelOffset = 14 + 40 + 1024;
std::array<std::uint8_t, 14> BitmapFileHeader(std::uint32_t stride, std::uint32_t rows);
std::array<std::uint8_t, 40> BitmapInfoHeader(std::int32_t width, std::uint32_t stride, std::uint32_t rows);

// The gauge of a file of `lines` lines after line `k` (from 0) was written:
// 20 more at each fifth of the lines (every line when there are fewer than
// five), never above 100; -1 when it does not move.
int GaugeAfterLine(int k, int lines, int current);

}  // namespace morvane::output
