// The FPGA file reader: what it takes under each rule for the other lines,
// and that nothing it refuses can write past the driver's 6000-byte buffer.
#include "platform/grabber_wire/srecord.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

using grabber_wire::kLcaBufferSize;
using grabber_wire::OtherLines;

// An S1 line of `bytes` data bytes counting up from `first`, with its checksum.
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

// `lines` S1 lines of 250 bytes counting up from 0.
std::string FullLines(int lines) {
  std::string text;
  for (int line = 0; line < lines; ++line) text += Lines({S1(250, line * 250)});
  return text;
}

TEST(SRecord, WhatTheReaderTakesUnderEitherRuleForTheOtherLines) {
  const struct {
    std::string text;
    int skipping, refusing;  // the data bytes read; 0: refused (or no data)
  } kCases[] = {
      {Lines({"S00600004844521B", S1(16, 0), S1(16, 16, 0x10), S1(16, 32, 0x20), "S9030000FC"}), 48, 48},
      {Lines({S1(4, 0, 0x0100), S1(2, 4, 0)}), 6, 6},  // in file order, whatever the addresses
      {Lines({S1(4), S1(2, 4)}, "\r\n"), 6, 6},        // CR LF line ends
      {Lines({"", S1(4), "  ", "\t\r", S1(1, 4)}), 5, 5},
      {Lines({S1(4), "S5030002FA"}), 4, 4},  // a count record carries no data
      {S1(4) + "\n" + S1(2, 4), 6, 6},       // no line end at the file's end
      {S1(0), 0, 0},                         // count 3: an address and no data
      {"S00F000068656C6C6F202020202000003C\nS9030000FC\n", 0, 0},
      {"", 0, 0},
      // The other lines.
      {Lines({S1(4), "S2080000000102030400", S1(2, 4)}), 6, 0},  // 24-bit addresses are not this board's
      {Lines({S1(4), "junk that is no record", S1(2, 4)}), 6, 0},
      {Lines({S1(4), "s1050000FFFF00", S1(2, 4)}), 6, 0},  // not a capital S
      {Lines({S1(4), "S", S1(2, 4)}), 6, 0},
      // The checksum is not checked, nor read.
      {"S107000000010203FF\n", 4, 4},
      {"S1070000000102030\n", 4, 4},
      // S1 lines that spoil the file.
      {Lines({"S102000AFC", S1(4)}), 0, 0},  // count below 3
      {"S1070000000G0203FF\n", 0, 0},        // not a hex digit
      {"S107000000010\n", 0, 0},             // an odd number of digits: cut short in a byte
      {"S107000000010203\r\n", 4, 4},        // ... not when only the checksum is missing
      {"S10700000001\n", 0, 0},              // cut short in its data
      {"S10\n", 0, 0},                       // cut short in its count
      // The buffer: exactly full, one byte over, a last line that would run past.
      {FullLines(24), 6000, 6000},
      {FullLines(24) + Lines({S1(1)}), 0, 0},
      {FullLines(23) + Lines({S1(252)}), 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    for (const OtherLines rule : {OtherLines::kSkip, OtherLines::kRefuse}) {
      // The buffer the driver takes, followed by bytes that must never change.
      std::array<std::uint8_t, kLcaBufferSize + 64> bytes;
      bytes.fill(0xEE);
      const int count = grabber_wire::ParseSRecords(
          c.text, std::span<std::uint8_t, kLcaBufferSize>(bytes.data(), kLcaBufferSize), rule);
      EXPECT_EQ(count, rule == OtherLines::kSkip ? c.skipping : c.refusing);
      for (int i = 0; i < count; ++i) ASSERT_EQ(bytes[i], i & 0xFF) << i;
      for (std::size_t i = kLcaBufferSize; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0xEE) << i;
    }
  }
}

}  // namespace
