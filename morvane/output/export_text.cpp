/*
 * Turns numbers and bitmap sizes into the exact bytes the export writers put in their files, and
 * works out when their gauge moves. The functions keep no state: text is appended to the caller's
 * line, headers are returned by value, and the caller passes in the gauge position.
 */
#include "morvane/output/export_text.h"

#include <algorithm>
#include <cstdio>

namespace morvane::output {
namespace {

// Stores the low `size` bytes of the value, lowest first, whatever the byte order of the machine:
// 1078 in four bytes becomes 36 04 00 00 in hexadecimal.
template <std::size_t N>
void Put(std::array<std::uint8_t, N>& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

void AppendNumber(std::string& line, double value) {
  char text[400];  // the widest double in %.7lf has 309 digits before the point
  int length = std::snprintf(text, sizeof text, "%.7lf", value);
  if (length <= 0) return;
  // snprintf returns the length the full text would need, so it is capped at what the buffer
  // holds.
  length = std::min<int>(length, sizeof text - 1);
  while (length > 0 && text[length - 1] == '0') --length;
  line.append(text, static_cast<std::size_t>(length));
}

void AppendFixed(std::string& line, double value) {
  char text[400];
  const int length = std::snprintf(text, sizeof text, "%12.7lf", value);
  if (length > 0) line.append(text, static_cast<std::size_t>(std::min<int>(length, sizeof text - 1)));
}

std::array<std::uint8_t, 14> BitmapFileHeader(std::uint32_t stride, std::uint32_t rows) {
  std::array<std::uint8_t, 14> bytes{};
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put(bytes, 2, stride * rows + kBitmapPixelOffset, 4);
  Put(bytes, 10, kBitmapPixelOffset, 4);
  return bytes;
}

std::array<std::uint8_t, 40> BitmapInfoHeader(std::int32_t width, std::uint32_t stride, std::uint32_t rows) {
  std::array<std::uint8_t, 40> bytes{};
  Put(bytes, 0, 40, 4);
  Put(bytes, 4, static_cast<std::uint32_t>(width), 4);
  // A positive height tells readers that the rows are stored bottom-up.
  Put(bytes, 8, rows, 4);
  Put(bytes, 12, 1, 2);
  Put(bytes, 14, 8, 2);
  Put(bytes, 20, stride * rows, 4);
  return bytes;
}

int GaugeAfterLine(int k, int lines, int current) {
  const int step = std::max(lines / 5, 1);
  if (k % step != 0) return -1;
  return std::min(current + 20, 100);
}

}  // namespace morvane::output
