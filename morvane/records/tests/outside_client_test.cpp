// The outside client's block: where each record lands, the frame's info
// record from a header, and millimetres to motor steps.
#include "morvane/records/outside_client.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(OutsideClientBlock, FrameInfoComesFromTheHeader) {
  ZEVHeader header{};
  header.Capture.CaptureSize = POINT{640, 480};
  header.Capture.CaptureResolution = 1;
  header.Camera.PixelBits = 12;
  header.PixelBitsFraction = 3;
  header.Camera.PixelHScale = 9.9;
  header.Camera.PixelVScale = 4.5;
  header.Date = tagDDate{2000, 1, 1};
  header.Time = tagTTime{0, 0, 12, 1};  // 00:00:01.12
  const morvane::FrameInfoStruct info = morvane::MakeFrameInfo(header);
  EXPECT_EQ(+info.width, 640);
  EXPECT_EQ(+info.height, 480);
  EXPECT_EQ(+info.size, 640 * 480 * 2);
  EXPECT_EQ(+info.PixelBits, 12);
  EXPECT_EQ(+info.PixelBitsFraction, 3);
  EXPECT_DOUBLE_EQ(+info.PitchX, 19.8);
  EXPECT_DOUBLE_EQ(+info.PitchY, 9.0);
  // 2000-01-01 00:00:00 is 125911584000000000 ticks of 100 ns after 1601.
  EXPECT_EQ(+info.FileTime, 125911584000000000ull + 10'000'000ull + 1'200'000ull);
  const std::uint8_t zero[56]{};
  EXPECT_EQ(std::memcmp(info.Zero, zero, sizeof zero), 0);

  // A date that does not exist (a fresh header) gives no time.
  header.Date = tagDDate{0, 0, 0};
  EXPECT_EQ(+morvane::MakeFrameInfo(header).FileTime, 0u);
  header.Date = tagDDate{2001, 30, 2};  // 30 February
  EXPECT_EQ(+morvane::MakeFrameInfo(header).FileTime, 0u);
}

TEST(OutsideClientBlock, MillimetresBecomeAnEvenStepCount) {
  const struct {
    double mm;
    int steps_mm;
    int steps;
  } kCases[] = {{1.0, 25, 26}, {1.0, 4, 4}, {0.0, 50, 0}, {2.5, 50, 126}, {0.01, 50, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.mm << " mm at " << c.steps_mm);
    EXPECT_EQ(morvane::MillimetresToSteps(c.mm, c.steps_mm), c.steps);
  }
}

}  // namespace
