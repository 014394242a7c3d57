#include "morvane/overlays/line_drawing.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A surface of bytes with a guard band of 0xEE around it, to see that nothing
// is written outside.
class Bytes {
 public:
  Bytes(int width, int height, int guard = 64)
      : width_(width), guard_(guard), bytes_(width * height + 2 * guard, 0xEE) {
    std::fill(bits(), bits() + width * height, 0);
  }
  unsigned char* bits() { return bytes_.data() + guard_; }
  unsigned char At(int x, int y) const { return bytes_[guard_ + y * width_ + x]; }
  bool GuardIntact() const {
    for (int i = 0; i < guard_; ++i)
      if (bytes_[i] != 0xEE || bytes_[bytes_.size() - 1 - i] != 0xEE) return false;
    return true;
  }
  // The row as text: '.' for 0, else the byte's value in hex (one digit).
  std::string Row(int y) const {
    std::string text;
    for (int x = 0; x < width_; ++x) text += At(x, y) == 0 ? '.' : "0123456789abcdef"[At(x, y) & 15];
    return text;
  }

 private:
  int width_, guard_;
  std::vector<unsigned char> bytes_;
};

// An open horizon: every pixel of every column is shown.
struct Horizon {
  explicit Horizon(int n, int min_y = 1 << 20, int max_y = -(1 << 20))
      : MinY(n, min_y), MaxY(n, max_y), MinYP(n, 777), MaxYP(n, 777) {}
  std::vector<int> MinY, MaxY, MinYP, MaxYP;
};

void Hidden(Bytes& s, int w, int h, Horizon& horizon, int x1, int y1, int x2, int y2, int c1, int c2,
            unsigned char update = 0) {
  HiddenLine_C(x1, y1, x2, y2, static_cast<unsigned char>(c1), static_cast<unsigned char>(c2), s.bits(),
               static_cast<unsigned>(w), horizon.MinY.data(), horizon.MaxY.data(), horizon.MinYP.data(),
               horizon.MaxYP.data(), update, h);
}

TEST(LineDrawing, TheStartPixelIsLeftOutAndTheHiddenLineRunsUpwardsFromTheLowerEnd) {
  Bytes dash(16, 8), hidden(16, 8);
  DashLine_C(10, 5, 13, 5, 7, dash.bits(), 16, 8);
  EXPECT_EQ(dash.Row(5), "...........777..");
  Horizon horizon(16);
  // Equal rows: walked from the second end, (13, 5), toward (10, 5).
  Hidden(hidden, 16, 8, horizon, 10, 5, 13, 5, 7, 7);
  EXPECT_EQ(hidden.Row(5), "..........777...");
}

TEST(LineDrawing, HiddenLineColoursRunInEightFractionBitsFromTheStartEnd) {
  const struct {
    int x1, y1, c1, x2, y2, c2;
    std::vector<std::array<int, 3>> written;  // x, y, value
  } kCases[] = {
      // Starts at (4, 0): the rows are equal.
      {0, 0, 0, 4, 0, 100, {{3, 0, 75}, {2, 0, 50}, {1, 0, 25}, {0, 0, 0}}},
      // Starts at (0, 3), the larger row; n = 6, a step of 5 per unit, 10 per
      // diagonal step.
      {0, 3, 10, 3, 0, 40, {{1, 2, 20}, {2, 1, 30}, {3, 0, 40}}},
      // A falling colour truncates toward zero: (0 - 9) x 256 / 2 = -1152.
      {0, 2, 9, 0, 0, 0, {{0, 1, 4}, {0, 0, 0}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    Bytes s(8, 8);
    std::fill(s.bits(), s.bits() + 64, 0xAA);
    Horizon horizon(8);
    Hidden(s, 8, 8, horizon, c.x1, c.y1, c.x2, c.y2, c.c1, c.c2);
    int changed = 0;
    for (int i = 0; i < 64; ++i) changed += s.At(i % 8, i / 8) != 0xAA;
    EXPECT_EQ(changed, static_cast<int>(c.written.size()));
    for (const auto& [x, y, value] : c.written) EXPECT_EQ(s.At(x, y), value) << x << "," << y;
  }
}

TEST(LineDrawing, HiddenLineShowsOnlyPixelsOutsideTheCommittedHorizon) {
  // Column x shows rows above 2 and below 5; rows 2 and 5 themselves are hidden.
  Bytes s(8, 8);
  Horizon horizon(8, 2, 5);
  Hidden(s, 8, 8, horizon, 3, 7, 3, 0, 9, 9, /*update=*/1);
  EXPECT_EQ(s.At(3, 0), 9);
  EXPECT_EQ(s.At(3, 1), 9);
  for (int y = 2; y <= 5; ++y) EXPECT_EQ(s.At(3, y), 0) << y;
  EXPECT_EQ(s.At(3, 6), 9);
  EXPECT_EQ(s.At(3, 7), 0);  // the start pixel
  // The update records the rows written in the building horizon only; the
  // walk runs upwards, so the last row above is 0 and the last below is 6.
  EXPECT_EQ(horizon.MinYP[3], 0);
  EXPECT_EQ(horizon.MaxYP[3], 6);
  EXPECT_EQ(horizon.MinY[3], 2);
  EXPECT_EQ(horizon.MaxY[3], 5);
  EXPECT_EQ(horizon.MinYP[2], 777);

  Horizon unchanged(8, 2, 5);
  Hidden(s, 8, 8, unchanged, 4, 7, 4, 0, 9, 9, /*update=*/0);
  EXPECT_EQ(unchanged.MinYP[4], 777);
  EXPECT_EQ(unchanged.MaxYP[4], 777);
}

TEST(LineDrawing, SegmentsLeavingTheSurfaceWriteOnlyTheirPixelsInside) {
  // The same segments on a surface with a margin of 10 show what the walk
  // writes; cropped, that is what the small surface must hold.
  const struct {
    int x1, y1, x2, y2;
  } kCases[] = {{-5, -3, 20, 14}, {15, -9, -2, 18}, {3, 3, 40, 5}, {-30, 7, 4, 7}, {7, 20, 7, -20}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    for (const bool hidden : {false, true}) {
      Bytes big(56, 56), small(16, 12);
      Horizon big_horizon(56), small_horizon(16);
      if (hidden) {
        Hidden(big, 56, 56, big_horizon, c.x1 + 20, c.y1 + 20, c.x2 + 20, c.y2 + 20, 40, 200);
        Hidden(small, 16, 12, small_horizon, c.x1, c.y1, c.x2, c.y2, 40, 200);
      } else {
        DashLine_C(c.x1 + 20, c.y1 + 20, c.x2 + 20, c.y2 + 20, 5, big.bits(), 56, 56);
        DashLine_C(c.x1, c.y1, c.x2, c.y2, 5, small.bits(), 16, 12);
      }
      EXPECT_TRUE(small.GuardIntact());
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(small.At(x, y), big.At(x + 20, y + 20)) << x << "," << y;
    }
  }
}

TEST(LineDrawing, ProfilePolylinesThickenAndClip) {
  Bytes s(12, 8);
  // Row 0 becomes row 1 at both ends; the start pixel is not written.
  ProfileMoveTo(1, 0, 3, 4, -1, s.bits(), 12, 8);
  ProfileLineTo(5, 0);
  EXPECT_EQ(s.Row(0), "..4444......");  // shallow: the second pixel one row up
  EXPECT_EQ(s.Row(1), "..3333......");
  ProfileLineTo(5, 0);  // no move: nothing
  ProfileLineTo(6, 4);  // steep: the second pixel one column right
  EXPECT_EQ(s.Row(2), ".....34.....");
  EXPECT_EQ(s.Row(4), "......34....");

  Bytes plain(12, 8);
  ProfileMoveTo(0, 3, 3, 4, 0, plain.bits(), 12, 8);
  ProfileLineTo(3, 3);  // unthickened: both writes hit one byte, which keeps c2
  EXPECT_EQ(plain.Row(3), ".444........");

  Bytes clipped(12, 8);
  ProfileMoveTo(-3, 5, 3, 4, 1, clipped.bits(), 12, 8);
  ProfileLineTo(2, 5);  // negative columns are skipped
  EXPECT_EQ(clipped.Row(4), "444.........");
  EXPECT_EQ(clipped.Row(5), "333.........");
  ProfileLineTo(11, 9);   // rows from 8 on are skipped
  ProfileLineTo(11, -4);  // and rows above 0, and the thickening column right of 11
  EXPECT_TRUE(clipped.GuardIntact());
  for (int y : {1, 2, 3, 7}) EXPECT_EQ(clipped.At(0, y), 0) << "wrapped into row " << y;
  EXPECT_EQ(clipped.At(11, 0), 3);
  EXPECT_EQ(clipped.At(11, 7), 3);
}

TEST(LineDrawing, TheTimingPairCountsForwardAndJoinsBothHalves) {
  const std::uint64_t first = 0x1'00000000u, second = 0x2'00000005u;
  EXPECT_EQ(DiffTime(&first, &second), 4294967301.0);
  EXPECT_EQ(DiffTime(&second, &first), -4294967301.0);
  std::uint64_t before = 0, after = 0;
  GetTime(&before);
  GetTime(&after);
  EXPECT_GE(DiffTime(&before, &after), 0.0);
}

}  // namespace
