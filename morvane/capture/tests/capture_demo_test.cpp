// Demo frames as the capture object makes them: the shape read from the
// registry for every frame, bytes or 16-bit values by board, the generator's
// draws, and the pictures the road then measures.
#include <cstdint>
#include <cstring>
#include <deque>

#include <gtest/gtest.h>

#include "morvane/capture/tests/capture_fixture.h"

namespace capture_test {
namespace {

class DemoTest : public CaptureTest {
 protected:
  std::uint8_t Byte(int buffer, int x, int y) const {
    return config_->GetCaptureBuffer(buffer - 1)[static_cast<std::size_t>(y) * width_ + x];
  }
  std::uint16_t Word(int buffer, int x, int y) const {
    std::uint16_t value;
    std::memcpy(&value, config_->GetCaptureBuffer(buffer - 1) + 2 * (static_cast<std::size_t>(y) * width_ + x), 2);
    return value;
  }
  // The generator answers these values in turn (then 0).
  void Script(std::deque<int> values) {
    auto script = std::make_shared<std::deque<int>>(std::move(values));
    capture_->set_random([script](int) {
      if (script->empty()) return 0;
      const int v = script->front();
      script->pop_front();
      return v;
    });
  }
  int width_ = 160;
};

TEST_F(DemoTest, TheShapeIsReadForEveryFrame) {
  Build(Rig{.model = 300, .pixel_bits = 8});
  Script({40, 30, 0, 0, 59});
  capture_->FakeFrame(1);  // no value: the Gaussian spot
  EXPECT_EQ(Byte(1, 80, 60), 255);
  SetShape("Block");
  capture_->FakeFrame(2);
  EXPECT_EQ(Byte(2, 0, 0), 32);
  EXPECT_EQ(Byte(2, 1, 1), 160);
  SetShape("FRAME");  // not a shape: left as it is
  capture_->FakeFrame(2);
  EXPECT_EQ(Byte(2, 1, 1), 160);
  SetShape("Flat");
  for (const int buffer : {1, 2, 3}) capture_->FakeFrame(buffer);
  EXPECT_EQ(Byte(1, 5, 5), 2);
  EXPECT_EQ(Byte(2, 5, 5), 0);
  EXPECT_EQ(Byte(3, 5, 5), 2);
  SetShape("a name longer than sixteen bytes");
  capture_->FakeFrame(3);
  EXPECT_EQ(Byte(3, 5, 5), 2);
}

TEST_F(DemoTest, OnlyTheByteBoardGetsBytes) {
  Build();
  SetShape("Flat");
  // As the processor reads them: bytes from model 300, 16 bits from any other
  // (no board included).
  for (const int model : {400, 500, 712, 0}) {
    SCOPED_TRACE(model);
    std::memset(config_->GetCaptureBuffer(0), 0xFF, 4);
    config_->Misc.FrameGrabberModel = model;
    capture_->FakeFrame(1);
    EXPECT_EQ(Word(1, 0, 0), 32);
    EXPECT_EQ(Word(1, 159, 119), 32);
  }
  config_->Misc.FrameGrabberModel = 300;
  std::memset(config_->GetCaptureBuffer(0), 0xFF, 4);
  capture_->FakeFrame(1);
  EXPECT_EQ(Byte(1, 0, 0), 2);
  EXPECT_EQ(Byte(1, 1, 0), 2);
}

TEST_F(DemoTest, TheSpotsPeakIsClampedToTheDepth) {
  Build();
  SetShape("GaussRotate");
  // Centre (40 + 40, 30 + 30), widths 13 and 10, peak 4159, angle 0.
  Script({40, 30, 0, 0, 959, 90});
  capture_->FakeFrame45(1);
  EXPECT_EQ(Word(1, 80, 60), 4095);
  EXPECT_EQ(Word(1, 80 + 13, 60), static_cast<std::uint16_t>(4159 * std::exp(-1.0) + 0.5));
}

// The road measures what the demo drew: a known spot's 4-sigma widths and
// centroid (the 1/e half-width w of exp(-x^2/w^2) is sigma * sqrt(2)).
TEST_F(DemoTest, TheRoadMeasuresTheDemoSpot) {
  Build(Rig{.width = 320, .height = 240});
  SetShape("Gauss");
  Script({100, 40, 10, 6, 500});  // centre (180, 100), widths (36, 26), peak 3700
  StartStop();
  ASSERT_TRUE(Run([&] { return Results() >= 1 && results_->shown >= 1; }));
  StartStop();
  const ResultsStruct r = compute_->GetResults(true);
  EXPECT_NEAR(+r.Quant.Centroid.x, 180.0, 0.05);
  EXPECT_NEAR(+r.Quant.Centroid.y, 100.0, 0.05);
  EXPECT_NEAR(+r.Quant.BeamWidth.x, 4 * 36 / std::sqrt(2.0), 0.01 * 4 * 36 / std::sqrt(2.0));
  EXPECT_NEAR(+r.Quant.BeamWidth.y, 4 * 26 / std::sqrt(2.0), 0.01 * 4 * 26 / std::sqrt(2.0));
}

}  // namespace
}  // namespace capture_test
