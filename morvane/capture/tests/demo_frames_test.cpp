// The synthetic frames of demo mode: each shape in bytes and 16-bit values,
// the spot's draws and values, the rotated spot, frames too small for a spot
// and frames of odd height.
#include "morvane/capture/demo_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace capture = morvane::capture;
using capture::DemoDepth;
using capture::DemoShape;

// The buffer gets two rows more than the frame and starts out filled with 7, so a test can tell a
// value that was written, even a 0, from one left alone. At an odd height the fill takes one spare
// row and the other still stands guard.
template <class Value>
std::vector<Value> Fill(DemoShape shape, int width, int height, int buffer = 1, const capture::SpotDraws& draws = {},
                        int angle = 0, Value before = 7) {
  std::vector<Value> values(static_cast<std::size_t>(width) * (height + 2), before);
  const DemoDepth depth = sizeof(Value) == 1 ? DemoDepth::kBytes : DemoDepth::kWords;
  capture::FillDemoFrame(shape, depth, values.data(), width, height, buffer, draws, angle);
  return values;
}

// Scripted draws: the values in order, each checked against its bound.
class ScriptedRandom {
 public:
  // Pass the object to DrawSpot through std::ref: a copy would record the bounds in itself and
  // leave the test's own list empty.
  explicit ScriptedRandom(std::deque<int> values) : values_(std::move(values)) {}
  int operator()(int n) {
    bounds.push_back(n);
    // Once the script has run out, further draws return 0, which meets the check below for a bound
    // of 0 or more.
    const int v = values_.empty() ? 0 : values_.front();
    if (!values_.empty()) values_.pop_front();
    // A bound of 0 admits 0 alone, because no value can satisfy 0 <= v < 0.
    EXPECT_TRUE(n == 0 ? v == 0 : v >= 0 && v < n) << v << " of " << n;
    return v;
  }
  std::vector<int> bounds;

 private:
  std::deque<int> values_;
};

TEST(DemoShapes, AreNamedExactly) {
  EXPECT_EQ(capture::ParseDemoShape("Frame"), DemoShape::kFrame);
  EXPECT_EQ(capture::ParseDemoShape("Block"), DemoShape::kBlock);
  EXPECT_EQ(capture::ParseDemoShape("Flat"), DemoShape::kFlat);
  EXPECT_EQ(capture::ParseDemoShape("Gauss"), DemoShape::kGauss);
  EXPECT_EQ(capture::ParseDemoShape("GaussRotate"), DemoShape::kGaussRotate);
  EXPECT_EQ(capture::ParseDemoShape("FRAME"), DemoShape::kOther);
  EXPECT_EQ(capture::ParseDemoShape("gauss"), DemoShape::kOther);
  EXPECT_EQ(capture::ParseDemoShape(""), DemoShape::kOther);
}

TEST(DemoFrames, BlockIsACheckerboardOfTwoByTwoCells) {
  const std::vector<std::uint8_t> bytes = Fill<std::uint8_t>(DemoShape::kBlock, 4, 2);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8),
            (std::vector<std::uint8_t>{32, 96, 32, 96, 224, 160, 224, 160}));
  EXPECT_EQ(bytes[8], 7);  // nothing past the frame
  // The words are the byte pattern times 16: 32 * 16 = 512 and 224 * 16 = 3584.
  const std::vector<std::uint16_t> words = Fill<std::uint16_t>(DemoShape::kBlock, 2, 2);
  EXPECT_EQ(std::vector<std::uint16_t>(words.begin(), words.begin() + 4),
            (std::vector<std::uint16_t>{512, 1536, 3584, 2560}));
}

TEST(DemoFrames, FlatFollowsTheBufferNumber) {
  const struct {
    int buffer;
    std::uint8_t byte;
    std::uint16_t word;
  } kCases[] = {{1, 2, 32}, {2, 0, 0}, {3, 2, 32}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.buffer);
    // Index 5 is the last value of the 3 x 2 frame and index 0 below is the first, so the two
    // checks cover both ends of the fill.
    EXPECT_EQ(Fill<std::uint8_t>(DemoShape::kFlat, 3, 2, c.buffer)[5], c.byte);
    EXPECT_EQ(Fill<std::uint16_t>(DemoShape::kFlat, 3, 2, c.buffer)[0], c.word);
  }
}

TEST(DemoFrames, FrameAndUnknownShapesLeaveTheBufferAlone) {
  for (const DemoShape shape : {DemoShape::kFrame, DemoShape::kOther}) {
    const std::vector<std::uint8_t> bytes = Fill<std::uint8_t>(shape, 4, 4);
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(bytes.size(), 7));
  }
}

TEST(DemoFrames, SpotDrawsComeInOrderWithinTheirRanges) {
  ScriptedRandom bytes({10, 20, 3, 4, 59});
  const capture::SpotDraws d = capture::DrawSpot(640, 480, DemoDepth::kBytes, std::ref(bytes));
  // The bounds are half of each side, an eighth of each side and the range of the peak: 640 / 2 =
  // 320, 640 / 8 = 80. A change in the order of the draws shows up here.
  EXPECT_EQ(bytes.bounds, (std::vector<int>{320, 240, 80, 60, 60}));
  // A centre is its draw plus a quarter of the side (640 / 4 = 160), and a width its draw plus a
  // twelfth, rounded down (640 / 12 = 53). The peak adds 200 for bytes and 3200 for words, so it
  // can exceed what the depth holds.
  EXPECT_EQ(d.xcenter, 10 + 160);
  EXPECT_EQ(d.ycenter, 20 + 120);
  EXPECT_EQ(d.xwidth, 3 + 53);
  EXPECT_EQ(d.ywidth, 4 + 40);
  EXPECT_EQ(d.peak, 259);
  ScriptedRandom words({0, 0, 0, 0, 959});
  EXPECT_EQ(capture::DrawSpot(640, 480, DemoDepth::kWords, std::ref(words)).peak, 4159);
  EXPECT_EQ(words.bounds.back(), 960);
}

TEST(DemoFrames, TheSpotIsClampedToTheTopOfItsDepth) {
  const capture::SpotDraws draws{20, 15, 6, 5, 259};
  const std::vector<std::uint8_t> bytes = Fill<std::uint8_t>(DemoShape::kGauss, 40, 30, 1, draws);
  EXPECT_EQ(bytes[15 * 40 + 20], 255);  // 259 at the centre
  // One half-width out: P / e.
  EXPECT_EQ(bytes[15 * 40 + 26], static_cast<std::uint8_t>(259 * std::exp(-1.0) + 0.5));
  EXPECT_EQ(bytes[0], static_cast<std::uint8_t>(259 * std::exp(-400.0 / 36 - 225.0 / 25) + 0.5));
  const capture::SpotDraws high{20, 15, 6, 5, 4159};
  const std::vector<std::uint16_t> words = Fill<std::uint16_t>(DemoShape::kGauss, 40, 30, 1, high);
  EXPECT_EQ(words[15 * 40 + 20], 4095);
  EXPECT_EQ(words[15 * 40 + 26], static_cast<std::uint16_t>(4159 * std::exp(-1.0) + 0.5));
}

TEST(DemoFrames, ARotationOfNothingIsTheUnrotatedSpot) {
  const capture::SpotDraws draws{30, 18, 9, 5, 230};
  // At angle 0 each pixel maps to itself, since x + 0.5 truncates back to x. The comparison
  // includes the two spare rows.
  EXPECT_EQ(Fill<std::uint8_t>(DemoShape::kGaussRotate, 64, 40, 1, draws, 0),
            Fill<std::uint8_t>(DemoShape::kGauss, 64, 40, 1, draws));
}

TEST(DemoFrames, ARotatedSpotTurnsAboutItsCentre) {
  const capture::SpotDraws draws{32, 32, 12, 4, 250};
  const std::vector<std::uint8_t> turned = Fill<std::uint8_t>(DemoShape::kGaussRotate, 64, 64, 1, draws, 90);
  // The long axis now runs along the rows: out along y it keeps what it had
  // along x.
  const std::vector<std::uint8_t> upright = Fill<std::uint8_t>(DemoShape::kGauss, 64, 64, 1, draws);
  EXPECT_EQ(turned[32 * 64 + 32], upright[32 * 64 + 32]);
  // Source pixel (42, 32) has dx = 10 and dy = 0, so a turn by 90 degrees moves it to x = 32, y =
  // 42.
  EXPECT_EQ(turned[(32 + 10) * 64 + 32], upright[32 * 64 + 32 + 10]);
  // This pixel comes from source row 29, not 35, but the profile is symmetric about the centre, so
  // both rows hold the same value.
  EXPECT_EQ(turned[32 * 64 + 32 + 3], upright[(32 + 3) * 64 + 32]);
  // The corner that nothing reaches is cleared.
  EXPECT_EQ(turned[0], 0);
}

TEST(DemoFrames, ARotatedSpotOfOddHeightTurnsTheFramesOwnRowsOnly) {
  const int width = 56, height = 39;
  const capture::SpotDraws d{28, 20, 8, 6, 240};
  const int angle = 35;
  const std::vector<std::uint8_t> turned = Fill<std::uint8_t>(DemoShape::kGaussRotate, width, height, 1, d, angle);
  // The turn as written out: source rows 0..H-1, places inside W x H.
  std::vector<std::uint8_t> expected(static_cast<std::size_t>(width) * height, 0);
  const double c = std::cos(angle * M_PI / 180.0), s = std::sin(angle * M_PI / 180.0);
  // Each axis carries the square root of the peak, so that the product of the two profiles reaches
  // 240 at the centre.
  const auto profile = [](int i, int centre, int w) {
    return std::sqrt(240.0) * std::exp(-double(i - centre) * (i - centre) / (double(w) * w));
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = x - d.xcenter, dy = y - d.ycenter;
      // The cast truncates towards zero, so a sum between -1 and 0 still lands on column 0. Using
      // floor here would drop those pixels and change the expected edge.
      const int xpos = static_cast<int>(dx * c - dy * s + d.xcenter + 0.5);
      const int ypos = static_cast<int>(dy * c + dx * s + d.ycenter + 0.5);
      if (xpos < 0 || xpos >= width || ypos < 0 || ypos >= height) continue;
      // At 35 degrees several source pixels can round to one target, and the last one written
      // stays. The loops must therefore run by rows, then columns; targets that no source reaches
      // keep their 0.
      expected[static_cast<std::size_t>(ypos) * width + xpos] = static_cast<std::uint8_t>(
          std::min(profile(x, d.xcenter, d.xwidth) * profile(y, d.ycenter, d.ywidth) + 0.5, 255.0));
    }
  }
  // Only the 56 * 39 values of the frame are compared; the row that pads the odd height is left
  // out.
  EXPECT_EQ(std::vector<std::uint8_t>(turned.begin(), turned.begin() + width * height), expected);
}

TEST(DemoFrames, FramesTooSmallForASpotAreDark) {
  // Under 12 pixels a zero draw gives a width of 0: no spot, never NaN.
  for (const DemoShape shape : {DemoShape::kGauss, DemoShape::kGaussRotate}) {
    ScriptedRandom random({0, 0, 0, 0, 0});
    const capture::SpotDraws d = capture::DrawSpot(10, 40, DemoDepth::kWords, std::ref(random));
    // 10 / 12 rounds down to 0, and with a zero draw nothing is added to it. Dividing by that
    // width would give 0 / 0 at the centre column.
    EXPECT_EQ(d.xwidth, 0);
    const std::vector<std::uint16_t> words = Fill<std::uint16_t>(shape, 10, 40, 1, d, 30);
    EXPECT_EQ(std::vector<std::uint16_t>(words.begin(), words.begin() + 400), std::vector<std::uint16_t>(400, 0));
  }
}

TEST(DemoFrames, AnOddHeightFillsTheRowTheProcessorPairsWithTheLast) {
  EXPECT_EQ(capture::DemoRows(5), 6);
  EXPECT_EQ(capture::DemoRows(6), 6);
  const std::vector<std::uint8_t> bytes = Fill<std::uint8_t>(DemoShape::kBlock, 2, 3);
  // Values 6 and 7 form row 3, one past the frame's three rows. They continue the checkerboard
  // with its second line, and value 8 begins the untouched guard row.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 6, bytes.begin() + 8), (std::vector<std::uint8_t>{224, 160}));
  EXPECT_EQ(bytes[8], 7);
}

}  // namespace
