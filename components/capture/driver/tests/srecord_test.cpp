// The FPGA file reader on S-record texts.
#include "components/capture/driver/srecord.h"

#include <array>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace cap = components::capture;

struct Read {
  std::uint16_t count;
  std::array<std::uint8_t, cap::kSRecordBufferSize> bytes;
};

Read Parse(const std::string& text) {
  Read r{};
  std::istringstream in(text);
  r.count = cap::ParseSRecords(in, r.bytes);
  return r;
}

// An S1 line of `data` bytes of value `value`, checksum not computed.
std::string S1(std::size_t data, int value) {
  char head[16];
  std::snprintf(head, sizeof head, "S1%02X0000", static_cast<unsigned>(data + 3));
  std::string line = head;
  char byte[4];
  std::snprintf(byte, sizeof byte, "%02X", value);
  for (std::size_t i = 0; i < data; ++i) line += byte;
  return line + "FF\n";
}

TEST(CaptureSRecord, DataOfTheS1RecordsInFileOrderWhateverTheirAddresses) {
  const Read r = Parse(
      "S00600004844521B\n"
      "S1060100A1B2C3FF\r\n"  // address 0x0100, three data bytes, a CR left by a DOS file
      "junk that is no record\n"
      "S5030001FB\n"      // another type: skipped
      "S1050000D4E5XX\n"  // address 0: still appended after; the checksum is not read
      "s1050000FFFF00\n"  // not a capital S: skipped
      "S9030000FC\n");
  ASSERT_EQ(r.count, 5);
  EXPECT_EQ(r.bytes[0], 0xA1);
  EXPECT_EQ(r.bytes[2], 0xC3);
  EXPECT_EQ(r.bytes[3], 0xD4);
  EXPECT_EQ(r.bytes[4], 0xE5);
}

TEST(CaptureSRecord, FilesThatGiveNothing) {
  const struct {
    const char* what;
    std::string text;
  } kCases[] = {
      {"only S0 and S9", "S00600004844521B\nS9030000FC\n"},
      {"empty", ""},
      {"a byte count below 3", "S1020000FF\n"},
      {"a digit that is not hex", "S1040000G1FF\n"},
      {"a line cut short", "S1060000A1B2\n"},
      {"one byte more than the buffer",
       [] {
         std::string text;
         for (int i = 0; i < 24; ++i) text += S1(250, 0x5A);  // 6,000 bytes
         return text + S1(1, 0x5A);
       }()},
  };
  for (const auto& c : kCases) EXPECT_EQ(Parse(c.text).count, 0) << c.what;
}

TEST(CaptureSRecord, TheWholeBufferIsTakenAndAMissingFileGivesNothing) {
  std::string text;
  for (int i = 0; i < 24; ++i) text += S1(250, i);
  const Read r = Parse(text);
  EXPECT_EQ(r.count, 6000);
  EXPECT_EQ(r.bytes[5999], 23);
  std::array<std::uint8_t, cap::kSRecordBufferSize> buffer{};
  EXPECT_EQ(cap::ReadSRecord("/nonexistent/lca2x.exo", buffer), 0);
}

}  // namespace
