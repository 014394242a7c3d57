/*
 * Checks that the fast profile functions give, bin for bin, what slower or separate passes give. A
 * pseudo-random frame and a table of row spans go through Fast and through a second route, such as
 * Reference or plain row and column sums, and the results are compared. Pixels are small whole
 * numbers that doubles add without rounding, so the comparisons are exact and the order of summing
 * does not matter. The spans must be filled before either route runs, since they decide which
 * pixels count.
 */
#include "components/display/results/profiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "components/display/results/regions.h"

namespace components::display {
namespace {

struct Frame {
  int width, height;
  std::vector<std::int32_t> pixels;
  Frame(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {
    std::uint32_t seed = 12345;
    for (auto& p : pixels) {
      seed = seed * 1664525u + 1013904223u;
      // The top 12 bits of the state give values from 0 to 4095. Even the 2048 x 2048 frame sums
      // to less than 2^34, far below the 2^53 up to which doubles hold every integer.
      p = static_cast<std::int32_t>(seed >> 20);
    }
  }
  // Borrows the pixels, so the Frame must outlive the view.
  PixelFrame view() const { return {pixels.data(), width, height}; }
  std::int32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Profiles {
  std::vector<double> x = std::vector<double>(kProfileBins), y = std::vector<double>(kProfileBins);
  int x_centre = 0, y_centre = 0;
};

// The lines as the procedure states them: each line of a family walked pixel
// by pixel from its entry column (or row), offsets over the stated ranges.
void ReferenceFamily(const Frame& f, const int spans[][2], double m, bool shallow, int cx, int cy,
                     std::vector<double>& profile, int& centre) {
  const int W = f.width, H = f.height;
  const int along = shallow ? W : H, across = shallow ? H : W;
  // How far a line shifts across the frame from end to end. The cast truncates towards zero: over
  // 61 columns a slope of 0.30934 gives 19 (from 19.06), but -0.30934 gives -18 (from -18.06).
  const int d = static_cast<int>(shallow ? (W - 1) * m + 0.5 : (H - 1) / m + 0.5);
  const int step = m > 0 ? 1 : -1;
  // Covers each line that can touch the frame: with d = -18 and 43 rows, offsets 0 to 60. Each
  // pixel then lies on exactly one line of the family.
  const int o_first = m > 0 ? -d : 0, o_last = m > 0 ? across - 1 : across - d - 1;
  for (int o = o_first; o <= o_last; ++o) {
    // Integer error term that spreads the |d| steps along the line. With 5 positions and d = 2 it
    // alternates between 0 and -4, and the line stands at 0, 1, 1, 2, 2.
    long long e = 2LL * std::abs(d) - (along - 1);
    int c = o;  // where the line stands across
    for (int a = 0; a < along; ++a) {
      const int x = shallow ? a : c, y = shallow ? c : a;
      // Tested before the spans and the bins, so a centre outside the region still finds its line.
      if (x == cx && y == cy) centre = o;
      if (x >= 0 && x < W && y >= 0 && y < H && x >= spans[y][0] && x <= spans[y][1] && o + 1024 >= 0 &&
          o + 1024 < kProfileBins) {
        profile[o + 1024] += f.at(x, y);
      }
      if (e < 0) {
        e += 2LL * std::abs(d);
      } else {
        e += 2LL * (std::abs(d) - (along - 1));
        c += step;
      }
    }
  }
}

Profiles Reference(const Frame& f, const int spans[][2], double r, int cx, int cy) {
  Profiles p;
  const double t = std::tan(-r);
  // The flatter family is walked by columns and the steeper one by rows, so a line moves at most
  // one pixel across per step. From pi/4 on, the x and y profiles trade walks.
  if (std::abs(r) < std::numbers::pi / 4) {
    ReferenceFamily(f, spans, t, true, cx, cy, p.y, p.y_centre);
    // At r = 0 the slope -1 / t would be infinite; the large finite value gives d = 0, so the
    // lines are upright columns.
    ReferenceFamily(f, spans, r == 0 ? 2147483647.0 : -1 / t, false, cx, cy, p.x, p.x_centre);
  } else {
    ReferenceFamily(f, spans, -1 / t, true, cx, cy, p.x, p.x_centre);
    ReferenceFamily(f, spans, t, false, cx, cy, p.y, p.y_centre);
  }
  return p;
}

Profiles Fast(const Frame& f, const int spans[][2], double r, int cx, int cy) {
  Profiles p;
  const ProfileCentres c = MajorMinorProfiles(f.view(), spans, r, cx, cy, p.x.data(), p.y.data());
  p.x_centre = c.x;
  p.y_centre = c.y;
  return p;
}

TEST(ProfilesTest, RotationZeroGivesColumnAndRowSums) {
  const Frame f(37, 23);
  static int spans[kSpanRows][2];
  WholeFrameSpans(spans, f.width, f.height);
  const Profiles p = Fast(f, spans, 0.0, 11, 7);
  for (int x = 0; x < f.width; ++x) {
    double column = 0;
    for (int y = 0; y < f.height; ++y) column += f.at(x, y);
    EXPECT_EQ(p.x[x + kProfileOrigin], column) << x;
  }
  for (int y = 0; y < f.height; ++y) {
    double row = 0;
    for (int x = 0; x < f.width; ++x) row += f.at(x, y);
    EXPECT_EQ(p.y[y + kProfileOrigin], row) << y;
  }
  EXPECT_EQ(p.x_centre, 11);
  EXPECT_EQ(p.y_centre, 7);
}

// At every angle the row-by-row pass gives the bins and centres of the
// line-by-line procedure, and each profile holds the whole region.
TEST(ProfilesTest, MatchesTheLineWalkAtEveryAngle) {
  const Frame f(61, 43);
  static int spans[kSpanRows][2];
  ApertureStruct ellipse;
  ellipse.CenterXLoc = 30.2;
  ellipse.CenterYLoc = 20.7;
  ellipse.Major = 50;
  ellipse.Minor = 30;
  ellipse.Rotation = 0.4;
  GetEllipseRegion(ellipse, spans, f.width, f.height);
  double total = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = spans[y][0]; x <= spans[y][1]; ++x) total += f.at(x, y);
  const double kRotations[] = {
      0.0, 0.3, -0.3, 0.785, -0.785, std::numbers::pi / 4, 1.0, -1.2, 1.5, std::numbers::pi / 2, -std::numbers::pi / 2,
      2.2, -2.3};
  for (double r : kRotations) {
    SCOPED_TRACE(r);
    const Profiles fast = Fast(f, spans, r, 30, 20), ref = Reference(f, spans, r, 30, 20);
    EXPECT_EQ(fast.x, ref.x);
    EXPECT_EQ(fast.y, ref.y);
    EXPECT_EQ(fast.x_centre, ref.x_centre);
    EXPECT_EQ(fast.y_centre, ref.y_centre);
    // Offsets stay between -60 and 102 on this frame, so no line is dropped and each profile must
    // add up to the whole region.
    double sx = 0, sy = 0;
    for (int i = 0; i < kProfileBins; ++i) {
      sx += fast.x[i];
      sy += fast.y[i];
    }
    EXPECT_EQ(sx, total);
    EXPECT_EQ(sy, total);
  }
}

// The first-moment pass that builds the profiles on the way gives the sums
// and profiles of the two passes it stands for.
TEST(ProfilesTest, TheSharedPassGivesWhatTheTwoPassesGive) {
  const Frame f(61, 43);
  static int spans[kSpanRows][2];
  WholeFrameSpans(spans, f.width, f.height);
  spans[5][0] = 70;  // an empty row
  spans[9][0] = 12;  // a cut one
  for (double r : {0.0, 0.5, -1.0, 2.1}) {
    SCOPED_TRACE(r);
    Profiles shared, apart = Fast(f, spans, r, 30, 20);
    const FirstMomentSums s = FirstMomentAndProfiles(f.view(), spans, r, shared.x.data(), shared.y.data());
    const FirstMomentSums t = FirstMomentPass(f.view(), spans);
    EXPECT_EQ(shared.x, apart.x);
    EXPECT_EQ(shared.y, apart.y);
    EXPECT_EQ(s.inside, t.inside);
    EXPECT_EQ(s.outside, t.outside);
    EXPECT_EQ(s.sum_x, t.sum_x);
    EXPECT_EQ(s.sum_y, t.sum_y);
    EXPECT_EQ(s.peak_x, t.peak_x);
    // The shared pass returns no centres; they come from this separate call, which needs no spans
    // and must agree with Fast.
    const ProfileCentres c = ProfileLineCentres(f.view(), r, 30, 20);
    EXPECT_EQ(c.x, apart.x_centre);
    EXPECT_EQ(c.y, apart.y_centre);
  }
}

// A 2048 x 2048 frame on the diagonal has lines beyond the profiles' offsets:
// they are left out, and nothing is written outside the bins.
TEST(ProfilesTest, LinesBeyondTheBinsAreLeftOut) {
  const Frame f(2048, 2048);
  static int spans[kSpanRows][2];
  WholeFrameSpans(spans, f.width, f.height);
  // 2047 x tan(0.7) is about 1724, so one family starts at offset -1724, whose bin would be -700.
  // With such lines dropped, the bins no longer add up to the frame's total, and only bins are
  // compared.
  for (double r : {0.7, -0.7, 0.9, -0.9}) {
    SCOPED_TRACE(r);
    const Profiles fast = Fast(f, spans, r, 1024, 1024), ref = Reference(f, spans, r, 1024, 1024);
    EXPECT_EQ(fast.x, ref.x);
    EXPECT_EQ(fast.y, ref.y);
  }
}

}  // namespace
}  // namespace components::display
