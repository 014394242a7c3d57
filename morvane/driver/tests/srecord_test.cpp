// The S-record reader: what it takes, and that nothing it refuses can write
// past the driver's 6000-byte buffer.
#include "morvane/driver/srecord.h"

#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

using morvane::driver::kLcaBufferSize;
using morvane::driver::ParseSRecords;

// An S1 line of `bytes` data bytes starting at `first`, with its checksum.
std::string S1(int bytes, int first = 0, unsigned address = 0) {
  char text[16];
  std::snprintf(text, sizeof text, "S1%02X%04X", bytes + 3, address);
  std::string line = text;
  unsigned sum = static_cast<unsigned>(bytes + 3) + (address >> 8) + (address & 0xFF);
  for (int i = 0; i < bytes; ++i) {
    std::snprintf(text, sizeof text, "%02X", (first + i) & 0xFF);
    line += text;
    sum += static_cast<unsigned>((first + i) & 0xFF);
  }
  std::snprintf(text, sizeof text, "%02X", ~sum & 0xFF);
  return line + text;
}

// The lines, each ended by `end`.
std::string Lines(std::initializer_list<std::string> lines, const char* end = "\n") {
  std::string text;
  for (const std::string& line : lines) text.append(line).append(end);
  return text;
}

// The buffer the driver takes, followed by bytes that must never change.
struct GuardedBuffer {
  std::array<std::uint8_t, kLcaBufferSize + 64> bytes{};
  GuardedBuffer() { bytes.fill(0xEE); }
  std::span<std::uint8_t, kLcaBufferSize> buffer() {
    return std::span<std::uint8_t, kLcaBufferSize>(bytes.data(), kLcaBufferSize);
  }
  bool guard_intact() const {
    for (std::size_t i = kLcaBufferSize; i < bytes.size(); ++i) {
      if (bytes[i] != 0xEE) return false;
    }
    return true;
  }
};

TEST(SRecord, AHeaderThreeDataLinesAndAnEndGiveTheirBytesInOrder) {
  const std::string text = Lines({"S00600004844521B", S1(16, 0), S1(16, 16, 0x10), S1(16, 32, 0x20), "S9030000FC"});
  GuardedBuffer b;
  ASSERT_EQ(ParseSRecords(text, b.buffer()), 48);
  for (int i = 0; i < 48; ++i) EXPECT_EQ(b.bytes[i], i);
}

TEST(SRecord, WhatTheReaderTakesAndWhatItRefuses) {
  const struct {
    std::string text;
    int bytes;  // 0: refused (or no data)
  } kCases[] = {
      {Lines({S1(4), S1(2, 4)}, "\r\n"), 6},                    // CR LF line ends
      {Lines({"", S1(4), "  ", S1(1)}), 5},                     // blank lines
      {Lines({S1(4), "S5030002FA"}), 4},                        // a count record carries no data
      {S1(0), 0},                                               // count 3: an address and no data
      {"S00F000068656C6C6F202020202000003C\nS9030000FC\n", 0},  // no data at all
      {"", 0},
      {Lines({"S102000AFC", S1(4)}), 0},          // count below 3
      {Lines({S1(4), "X1070000010203040F"}), 0},  // not a record
      {"S10700000102030\n", 0},                   // a line cut short in its data
      {"S1070000010203040\n", 4},                 // only the checksum cut short: it is not read
      {"S1070000010G03040F\n", 0},                // not a hex digit
      {"S10\n", 0},                               // cut short in its count
      {"S2080000000102030400\n", 0},              // 24-bit addresses are not this board's
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    GuardedBuffer b;
    EXPECT_EQ(ParseSRecords(c.text, b.buffer()), c.bytes);
    EXPECT_TRUE(b.guard_intact());
  }
}

TEST(SRecord, ExactlyAFullBufferIsTakenAndOneByteMoreIsRefused) {
  std::string full;
  for (int line = 0; line < 24; ++line) full += Lines({S1(250, line * 250)});  // 6000 bytes
  GuardedBuffer b;
  EXPECT_EQ(ParseSRecords(full, b.buffer()), 6000);
  EXPECT_TRUE(b.guard_intact());
  GuardedBuffer over;
  EXPECT_EQ(ParseSRecords(full + Lines({S1(1)}), over.buffer()), 0);
  EXPECT_TRUE(over.guard_intact());
  // A long data line that would run past the end is refused before any of it is written.
  GuardedBuffer last;
  std::string nearly;
  for (int line = 0; line < 23; ++line) nearly += Lines({S1(250, line * 250)});  // 5750 bytes
  EXPECT_EQ(ParseSRecords(nearly + Lines({S1(252)}), last.buffer()), 0);
  EXPECT_TRUE(last.guard_intact());
}

}  // namespace
