#include "morvane/overlays/bw_aperture.h"

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/measure/aperture_region.h"
#include "morvane/overlays/tests/overlay_fixture.h"
#include "testing/scripted_message_boxes.h"

namespace overlay_test {
namespace {

ApertureStruct Shape(int shape, double cx, double cy, double major, double minor, int rotation) {
  ApertureStruct aper{};
  aper.DrawShape = shape;
  aper.CenterXLoc = cx;
  aper.CenterYLoc = cy;
  aper.Major = major;
  aper.Minor = minor;
  aper.Rotation = rotation;
  return aper;
}

class ApertureTest : public OverlayTest {
 protected:
  explicit ApertureTest(int width = 64, int height = 48) : OverlayTest(width, height) {}
  BWAperture Make(COLORREF colour = RGB(255, 255, 255)) {
    return BWAperture(surface_.rect(), surface_.bits(), &beam_, config_.get(), colour);
  }
  std::set<std::pair<int, int>> Outline(const ApertureStruct& aper) {
    surface_.Fill(0);
    BWAperture aperture = Make();
    aperture.Draw(surface_.dc(), false, aper, frames_.get(), 1);
    std::set<std::pair<int, int>> points;
    for (const POINT p : surface_.PointsOf(kWhite)) points.insert({p.x, p.y});
    return points;
  }
};

TEST_F(ApertureTest, TheEllipseTracerClosesAndItsHalvesMirrorEachOther) {
  const struct {
    int shape;
    double major, minor;
    int rotation;
  } kCases[] = {
      // The last two: near the 2-pixel minimum, and thin.
      {1, 20, 0, 0},    {3, 30, 12, 0},   {3, 30, 12, 30},  {3, 30, 12, 45},  {3, 30, 12, 60}, {3, 30, 12, 90},
      {3, 30, 12, -30}, {3, 30, 12, -45}, {3, 30, 12, -60}, {3, 30, 12, -90}, {3, 7, 5, 17},   {3, 40, 6, -72},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "shape " << c.shape << " " << c.major << "x" << c.minor << " at " << c.rotation);
    BWAperture aperture = Make();
    aperture.Draw(surface_.dc(), true, Shape(c.shape, 31, 23, c.major, c.minor, c.rotation), frames_.get(), 1);
    const signed char* list = aperture.GetDrawList();
    ASSERT_NE(list, nullptr);
    // Half 1 ends where the mirrored half starts, and the other way round.
    POINT end = aperture.GetStart(0);
    int steps = 0;
    for (; list[0] < 2; list += 2, ++steps) {
      end.x += list[0];
      end.y += list[1];
    }
    const POINT mirror = aperture.GetStart(1);
    EXPECT_GT(steps, 4);
    EXPECT_EQ(end.x, mirror.x);
    EXPECT_EQ(end.y, mirror.y);
    // The centre is (31 + 0.5) + 0.5 = 32 on the surface: the mirror start
    // is the reflection of the start through it.
    EXPECT_EQ(mirror.x, 64 - aperture.GetStart(0).x);
    EXPECT_EQ(mirror.y, 48 - aperture.GetStart(0).y);
    // Drawn, the outline is its own reflection.
    const auto points = Outline(Shape(c.shape, 31, 23, c.major, c.minor, c.rotation));
    for (const auto& [x, y] : points) EXPECT_TRUE(points.count({64 - x, 48 - y})) << x << "," << y;
    aperture.Restore(surface_.dc());
  }
}

TEST_F(ApertureTest, SaveThenRestoreLeavesTheSurfaceByteIdenticalAtEveryBorder) {
  const ApertureStruct kShapes[] = {
      Shape(1, 0, 0, 18, 0, 0), Shape(3, 0, 0, 26, 10, 35), Shape(4, 0, 0, 22, 9, -25),
      Shape(2, 0, 0, 16, 0, 0), Shape(4, 0, 0, 8, 1, 60),  // a thin rectangle whose path runs back over itself
  };
  const POINT kCentres[] = {{2, 24}, {61, 24}, {32, 1}, {32, 46}, {0, 0}, {63, 47}, {32, 24}};
  unsigned seed = 1;
  for (const ApertureStruct& base : kShapes) {
    for (const POINT centre : kCentres) {
      SCOPED_TRACE(testing::Message() << "shape " << +base.DrawShape << " at (" << centre.x << "," << centre.y << ")");
      ApertureStruct aper = base;
      aper.CenterXLoc = centre.x;
      aper.CenterYLoc = centre.y;
      surface_.FillRandom(seed++);
      const auto before = surface_.Bytes();
      BWAperture aperture = Make();
      aperture.Draw(surface_.dc(), true, aper, frames_.get(), 1);
      if (aper.Major > 8) {
        EXPECT_FALSE(surface_.PointsOf(kWhite).empty());
      }
      aperture.Restore(surface_.dc());
      ASSERT_EQ(surface_.Bytes(), before);
      // Nothing is held any more: a second Restore changes nothing.
      surface_.Fill(7);
      aperture.Restore(surface_.dc());
      EXPECT_TRUE(surface_.PointsOf(7).size() == 64u * 48u);
    }
  }
}

TEST_F(ApertureTest, ShapesTooSmallOrUnknownDrawAndKeepNothing) {
  const ApertureStruct kShapes[] = {
      Shape(0, 30, 20, 20, 10, 0),                                  // none
      Shape(5, 30, 20, 20, 10, 0),                                  // beyond the list of shapes
      Shape(1, 30, 20, 3, 0, 0),                                    // a semi-axis of 1.5 - 0.5 surface pixels
      Shape(3, 30, 20, 20, 3.9, 0),                                 // the minor semi-axis below 2
      Shape(4, 30, 20, 20, 0.9, 30),                                // narrower than a frame pixel
      Shape(2, 30, 20, 0.5, 0, 0),   Shape(3, NAN, 20, 20, 10, 0),  // a damaged centre
      Shape(4, 1e12, 20, 20, 10, 0),                                // far outside any surface
  };
  for (const ApertureStruct& aper : kShapes) {
    SCOPED_TRACE(testing::Message() << "shape " << +aper.DrawShape << " " << +aper.Major << "x" << +aper.Minor);
    surface_.FillRandom(3);
    const auto before = surface_.Bytes();
    BWAperture aperture = Make();
    aperture.Draw(surface_.dc(), true, aper, frames_.get(), 1);
    EXPECT_EQ(surface_.Bytes(), before);
    surface_.Fill(9);
    aperture.Restore(surface_.dc());
    EXPECT_EQ(surface_.PointsOf(9).size(), 64u * 48u);
  }
  // Without the frame nothing is drawn either.
  surface_.Fill(0);
  BWAperture aperture = Make();
  aperture.Draw(surface_.dc(), false, Shape(1, 30, 20, 20, 0, 0), frames_.get(), 2);
  EXPECT_TRUE(surface_.PointsOf(kWhite).empty());
}

TEST_F(ApertureTest, CirclesAndSquaresIgnoreMinorAndRotation) {
  EXPECT_EQ(Outline(Shape(1, 30, 20, 21, 4, 33)), Outline(Shape(1, 30, 20, 21, 40, 0)));
  EXPECT_EQ(Outline(Shape(2, 30, 20, 21, 4, 33)), Outline(Shape(2, 30, 20, 21, 40, 0)));
  EXPECT_NE(Outline(Shape(3, 30, 20, 21, 12, 33)), Outline(Shape(3, 30, 20, 21, 12, 0)));
}

TEST_F(ApertureTest, RectanglesAtPlusOrMinusNinetyHaveAxisParallelSides) {
  for (const int rotation : {90, -90}) {
    SCOPED_TRACE(rotation);
    const auto points = Outline(Shape(4, 30, 22, 24, 10, rotation));
    ASSERT_FALSE(points.empty());
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (const auto& [x, y] : points) {
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
    // Turned a quarter: 10 wide and 24 high, and every point on one of the
    // four sides.
    EXPECT_EQ(right - left, 10);
    EXPECT_EQ(bottom - top, 24);
    for (const auto& [x, y] : points) EXPECT_TRUE(x == left || x == right || y == top || y == bottom) << x << "," << y;
  }
}

TEST_F(ApertureTest, EachApertureDrawsInItsOwnPaletteColour) {
  for (const auto& [colour, index] :
       {std::pair{RGB(255, 255, 255), kWhite}, std::pair{RGB(255, 255, 0), kYellow}, std::pair{RGB(0, 0, 0), kBlack}}) {
    surface_.Fill(100);
    BWAperture aperture = Make(colour);
    aperture.Draw(surface_.dc(), false, Shape(3, 30, 20, 20, 12, 10), frames_.get(), 1);
    EXPECT_GT(surface_.PointsOf(index).size(), 30u);
  }
}

TEST_F(ApertureTest, AListThatCannotBeAllocatedShowsNoMemoryAndDrawsNothing) {
  testing_kit::ScriptedMessageBoxes boxes;
  testing_kit::ChangedNeighbours scope(
      [](morvane::Neighbours& n) { n.overlay_may_allocate = [](std::size_t) { return false; }; });
  for (const int shape : {3, 4}) {
    boxes.Answer(IDOK);
    surface_.FillRandom(5);
    const auto before = surface_.Bytes();
    BWAperture aperture = Make();
    aperture.Draw(surface_.dc(), true, Shape(shape, 30, 20, 20, 12, 10), frames_.get(), 1);
    EXPECT_EQ(surface_.Bytes(), before);
    aperture.Restore(surface_.dc());
    EXPECT_EQ(surface_.Bytes(), before);
  }
  ASSERT_EQ(boxes.shown().size(), 2u);
  for (const auto& box : boxes.shown()) {
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.text, "Insufficient memory to draw aperture");
    EXPECT_EQ(box.caption, "No Memory");
    EXPECT_EQ(box.flags, MB_OK);
  }
}

// At a 1:1 scale, the outline the view draws and the aperture spans the
// computations measure agree on which pixels are inside, except near the
// outline. Near means two pixels: the outline's points are pixel centres
// converted to the surface and rounded (x + 0.5, then + 0.5, truncated), one
// pixel right of and below the pixel itself, and a rectangle's corners are
// truncated toward its centre before they are turned, up to one pixel more.
constexpr int kTolerance = 2;
class ApertureAgreementTest : public ApertureTest {
 protected:
  ApertureAgreementTest() : ApertureTest(96, 80) {}
};

TEST_F(ApertureAgreementTest, TracedOutlinesAndComputedSpansAgreeOnTheInside) {
  std::mt19937 rng(29);
  std::uniform_real_distribution<double> centre_x(26.0, 70.0), centre_y(26.0, 54.0), size(6.0, 40.0);
  std::uniform_int_distribution<int> rotation(-90, 90);
  const int w = surface_.width(), h = surface_.height();
  for (int trial = 0; trial < 80; ++trial) {
    const double major = size(rng);
    const double minor = std::uniform_real_distribution<double>(6.0, major)(rng);
    const ApertureStruct aper =
        Shape(trial % 2 == 0 ? 3 : 4, centre_x(rng), centre_y(rng), major, minor, rotation(rng));
    SCOPED_TRACE(testing::Message() << "shape " << +aper.DrawShape << " at (" << +aper.CenterXLoc << ","
                                    << +aper.CenterYLoc << ") " << major << "x" << minor << " turned "
                                    << +aper.Rotation);
    const auto outline = Outline(aper);
    ASSERT_FALSE(outline.empty());

    // Outside: reached from the border without crossing the outline.
    std::vector<char> outside(w * h, 0);
    std::vector<std::pair<int, int>> todo;
    for (int x = 0; x < w; ++x) todo.insert(todo.end(), {{x, 0}, {x, h - 1}});
    for (int y = 0; y < h; ++y) todo.insert(todo.end(), {{0, y}, {w - 1, y}});
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      if (x < 0 || y < 0 || x >= w || y >= h || outside[y * w + x] || outline.count({x, y})) continue;
      outside[y * w + x] = 1;
      todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    morvane::SpanTable spans;
    morvane::GetRegion(aper, spans);
    const morvane::SpanView region(spans.data());

    int disagreements = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (!outside[y * w + x] == region.Contains(x, y)) continue;
        bool near_outline = false;
        for (int dy = -kTolerance; dy <= kTolerance && !near_outline; ++dy)
          for (int dx = -kTolerance; dx <= kTolerance && !near_outline; ++dx)
            near_outline = outline.count({x + dx, y + dy}) != 0;
        if (!near_outline && disagreements++ < 3) ADD_FAILURE() << "pixel (" << x << "," << y << ") disagrees";
      }
    }
    EXPECT_EQ(disagreements, 0);
  }
}

}  // namespace
}  // namespace overlay_test
