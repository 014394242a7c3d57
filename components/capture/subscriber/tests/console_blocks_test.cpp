// The bounded readers of the console's memory blocks.
#include "components/capture/subscriber/console_blocks.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace cap = components::capture;

// Feeds hand-built byte buffers to the readers of the camera block, single words, frame pixels,
// command text and serial lists, and checks the decoded values. Each test fills its own buffer, so
// no state passes between them. Known values at fixed offsets pin down byte order, signedness and
// layout, and some cases reach past the end or leave out the closing zero to check the bounds.
TEST(ConsoleBlocks, TheCameraBlockIsSwappedAtSixAndEightAndItsFieldsRead) {
  cap::ConsoleBlock stored{};
  // Each byte starts as its own offset, so a swapped byte names the place it came from.
  for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<std::uint8_t>(i);
  const std::uint8_t pitch_h[4] = {0x10, 0x27, 0, 0};  // 10,000 little-endian
  const std::uint8_t pitch_v[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  std::memcpy(&stored[226], pitch_h, 4);
  std::memcpy(&stored[230], pitch_v, 4);
  stored[238] = '1';
  const cap::CameraBlockValues values = cap::ReadCameraBlock(stored);
  EXPECT_EQ(values.swapped[6], 7);
  EXPECT_EQ(values.swapped[7], 6);
  EXPECT_EQ(values.swapped[8], 9);
  EXPECT_EQ(values.swapped[9], 8);
  EXPECT_EQ(values.swapped[10], 10);  // the rest as stored
  EXPECT_EQ(values.swapped[226], 0x10);
  EXPECT_TRUE(values.IBP);
  EXPECT_EQ(values.HScale, 10000.0f);
  // As a float both the word and this literal round to 4294967296; a signed read would give -1.
  EXPECT_EQ(values.VScale, 4294967295.0f);  // unsigned
  for (const char flag : {'0', '2', 'Y', '\0'}) {
    stored[238] = static_cast<std::uint8_t>(flag);
    EXPECT_FALSE(cap::ReadCameraBlock(stored).IBP) << int{flag};
  }
}

TEST(ConsoleBlocks, WordsAreReadWithinTheBlock) {
  cap::ConsoleBlock block{};
  block[12] = 0x01;
  block[15] = 0x06;
  block[252] = 0xAA;
  block[255] = 0xBB;
  EXPECT_EQ(cap::BigEndianWord(block, 12), 0x01000006u);
  // 252 is the last offset at which four bytes still fit in 256.
  EXPECT_EQ(cap::BigEndianWord(block, 252), 0xAA0000BBu);
  EXPECT_EQ(cap::BigEndianWord(block, 300), 0xAA0000BBu);  // held to the last word
  EXPECT_EQ(cap::LittleEndianWord(block, 252), 0xBB0000AAu);
}

TEST(ConsoleBlocks, PixelsAreSignedAndHalvedWithTheRowIndexFastest) {
  std::vector<std::uint8_t> frame(cap::kConsoleFrameBytes, 0);
  auto put = [&](int row, int column, std::int16_t value) { std::memcpy(&frame[2 * (124 * row + column)], &value, 2); };
  put(0, 1, -3);
  put(2, 0, 7);
  put(123, 123, -32768);
  const std::vector<double> values =
      cap::FramePixelsHalved(std::span<const std::uint8_t, cap::kConsoleFrameBytes>(frame.data(), frame.size()));
  ASSERT_EQ(values.size(), 15376u);
  EXPECT_EQ(values[0 + 124 * 1], -1.5);
  EXPECT_EQ(values[2 + 124 * 0], 3.5);
  EXPECT_EQ(values[123 + 124 * 123], -16384.0);
  // Row 1, column 0, which was never set. Had the rows been copied straight through, the -1.5 of
  // row 0, column 1 would stand here.
  EXPECT_EQ(values[1], 0.0);
}

TEST(ConsoleBlocks, ACommandTextEndsAtItsZeroOrAt1023Characters) {
  std::vector<std::uint8_t> mapping(cap::kCommandBytes, 'A');
  EXPECT_EQ(cap::CommandText(mapping), std::string(1023, 'A'));  // no zero anywhere
  mapping[5] = 0;
  EXPECT_EQ(cap::CommandText(mapping), "AAAAA");
  const std::vector<std::uint8_t> short_mapping(10, 'B');  // a smaller memory: never past its end
  EXPECT_EQ(cap::CommandText(short_mapping), std::string(10, 'B'));
  EXPECT_EQ(cap::CommandText({}), "");
}

TEST(ConsoleBlocks, SerialLists) {
  struct Case {
    const char* text;
    cap::SerialNumbers serials;
  };
  // A field keeps its place even when it holds no number, so ",5," puts 5 in the second slot. A
  // leading $ marks hexadecimal: $10 reads as 16.
  const Case cases[] = {
      {"12,7,x", {12, 7, 0, 0, 0, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"1001", {1001, 0, 0, 0, 0, 0, 0, 0, 0}},
      {",5,", {0, 5, 0, 0, 0, 0, 0, 0, 0}},
      {" 8 ,-2,$10", {8, -2, 16, 0, 0, 0, 0, 0, 0}},
      {"1,2,3,4,5,6,7,8,9,10,11,12", {1, 2, 3, 4, 5, 6, 7, 8, 9}},  // beyond the ninth: ignored
      {"99999999999,4", {0, 4, 0, 0, 0, 0, 0, 0, 0}},               // no 32-bit number
  };
  for (const Case& c : cases) EXPECT_EQ(cap::ParseSerialList(c.text), c.serials) << c.text;
}

}  // namespace
