/*
 * Pins the arithmetic between frame size, buffer size in Kb and frame count, and the gain line of
 * BoardGain. Sizes round up and counts round down, so a buffer sized for n frames gives n back.
 */
#include "morvane/camera_dialogs/buffer_math.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "morvane/camera_dialogs/capture_gain.h"

namespace {

using namespace camera_dialogs;

TEST(BufferMath, AFrameOfAMillionPixels) {
  // 2016384 is 2 x 1000000 + 16384.
  const std::int64_t bytes = FrameBytes(1000, 1000);
  EXPECT_EQ(bytes, 2016384);
  EXPECT_EQ(BufferKB(1, bytes), 1970);  // 1969.125 rounded up
  EXPECT_EQ(FramesIn(20000, bytes), 10);
  EXPECT_EQ(BufferKB(10, bytes), 19692);
  EXPECT_EQ(FramesIn(19692, bytes), 10);  // the buffer of n frames holds n frames
}

TEST(BufferMath, SixtyFourGigabytesDoNotWrap) {
  constexpr std::uint64_t kMemory = std::uint64_t{64} << 30;
  const std::int64_t bytes = FrameBytes(1000, 1000);
  EXPECT_EQ(WholeKB(kMemory), 67108864);
  EXPECT_EQ(FramesIn(WholeKB(kMemory), bytes), 34080);
  EXPECT_EQ(BufferKB(30000, bytes), 59073750);
  EXPECT_EQ(FramesIn(20000000, bytes), 10156);
  // Beyond what an int counts the results saturate.
  EXPECT_EQ(WholeKB(std::uint64_t{1} << 50), INT32_MAX);
  EXPECT_EQ(BufferKB(INT32_MAX, bytes), INT32_MAX);
  EXPECT_EQ(BufferKB(INT64_MAX, bytes), INT32_MAX);
  // 16384 bytes are 16 Kb, so the count is a sixteenth of the Kb, although the size in bytes
  // exceeds 32 bits.
  EXPECT_EQ(FramesIn(INT32_MAX, 16384), INT32_MAX / 16);
}

// Factor 2.2 between 50 and 350 is 1.2 / 3 x 300 = 120 above 50, so 170. The last two cases reach
// the clamp at either end.
TEST(CaptureGain, TheBoardValueOfAGainFactor) {
  const struct {
    double factor;
    int gain1, gain4, expected;
  } kCases[] = {
      {1.0, 50, 350, 50}, {2.2, 50, 350, 170}, {4.0, 50, 350, 350}, {4.5, 10, 310, 359},  // 349.99... truncated
      {5.0, 0, 511, 511},                                                                 // 681 before the clamp
      {1.0, -20, 300, 0},                                                                 // below 0
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.factor);
    EXPECT_EQ(BoardGain(c.factor, c.gain1, c.gain4), c.expected);
  }
}

}  // namespace
