/*
 * Checks the cursor, two crossing lines that run from edge to edge of the surface, both by the end
 * points it reports and by the bytes it changes. A test sets the beam display settings first, then
 * constructs a BWCursor, draws, and either reads the ends with GetEnds or compares the surface
 * after Restore. Expected ends of turned lines come from BWObject::CalcCursor, so those cases test
 * the choice of angles and not the clipping.
 */
#include "morvane/overlays/bw_cursor.h"

#include <gtest/gtest.h>

#include "morvane/overlays/tests/overlay_fixture.h"
#include "testing/scripted_message_boxes.h"

namespace overlay_test {
namespace {

using CursorTest = OverlayTest;

// p1 and p2 are the ends of the first line, p3 and p4 those of the second.
struct Ends {
  POINT p1, p2, p3, p4;
};

Ends EndsOf(const BWCursor& cursor) {
  Ends e{};
  cursor.GetEnds(e.p1, e.p2, e.p3, e.p4);
  return e;
}

// The order of the ends counts: the same line reported from its other end fails.
void ExpectLine(POINT a, POINT b, POINT expected_a, POINT expected_b) {
  EXPECT_EQ(a.x, expected_a.x);
  EXPECT_EQ(a.y, expected_a.y);
  EXPECT_EQ(b.x, expected_b.x);
  EXPECT_EQ(b.y, expected_b.y);
}

TEST_F(CursorTest, AxisParallelLinesCrossTheWholeSurface) {
  const struct {
    POINT at;
  } kCases[] = {{{30, 20}}, {{63, 47}}, {{0, 0}}, {{200, -9}}};  // the last outside: along the edges
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "(" << c.at.x << "," << c.at.y << ")");
    BWCursor cursor(surface_.rect(), surface_.bits(), config_.get());
    cursor.Draw(surface_.dc(), false, c.at.x, c.at.y);
    const Ends e = EndsOf(cursor);
    // The expected centre is clamped per coordinate: (200, -9) becomes (63, 0), giving lines along
    // row 0 and column 63.
    const int x = std::clamp<int>(c.at.x, 0, 63), y = std::clamp<int>(c.at.y, 0, 47);
    ExpectLine(e.p1, e.p2, {0, y}, {63, y});
    ExpectLine(e.p3, e.p4, {x, 0}, {x, 47});
  }
}

TEST_F(CursorTest, TurnedLinesFollowTheNegatedEllipseRotation) {
  // The first angle is the negated rotation with its fraction dropped, 30.7 giving -30. The second
  // is perpendicular and stays within -90 .. 90: -30 + 90 = 60, but 60 - 90 = -30.
  const struct {
    double rotation;
    int first, second;  // angles of the two lines
  } kCases[] = {{30.7, -30, 60}, {-60.0, 60, -30}, {-45.0, 45, -45}, {0.0, 0, 90}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "rotation " << c.rotation);
    FollowEllipse(c.rotation);
    BWCursor cursor(surface_.rect(), surface_.bits(), config_.get());
    cursor.Draw(surface_.dc(), false, 30, 20);
    const Ends e = EndsOf(cursor);
    POINT a{}, b{};
    BWObject::CalcCursor(surface_.rect(), POINT{30, 20}, c.first, a, b);
    ExpectLine(e.p1, e.p2, a, b);
    BWObject::CalcCursor(surface_.rect(), POINT{30, 20}, c.second, a, b);
    ExpectLine(e.p3, e.p4, a, b);
  }
  // With CursorAxis 0 the rotation is not used.
  beam_.display.CursorAxis = 0;
  BWCursor cursor(surface_.rect(), surface_.bits(), config_.get());
  cursor.Draw(surface_.dc(), false, 30, 20);
  ExpectLine(EndsOf(cursor).p1, EndsOf(cursor).p2, {0, 20}, {63, 20});
}

TEST_F(CursorTest, SaveThenRestoreIsByteIdenticalAndRestoreCanRepeat) {
  const struct {
    POINT at;
    double rotation;
  } kCases[] = {{{30, 20}, 0.0}, {{63, 47}, 0.0}, {{2, 45}, 30.7}, {{60, 3}, -60.0}, {{31, 24}, -45.0}};
  unsigned seed = 20;
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "(" << c.at.x << "," << c.at.y << ") rotation " << c.rotation);
    FollowEllipse(c.rotation);
    surface_.FillRandom(seed++);
    const auto before = surface_.Bytes();
    BWCursor cursor(surface_.rect(), surface_.bits(), config_.get());
    cursor.Draw(surface_.dc(), true, c.at.x, c.at.y);
    EXPECT_FALSE(surface_.PointsOf(kBlack).empty());
    cursor.Restore(surface_.dc());
    EXPECT_EQ(surface_.Bytes(), before);
    // The pixels stay kept: painted over, a second Restore brings them back.
    surface_.Fill(kWhite);
    cursor.Restore(surface_.dc());
    int restored = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) restored += surface_.At(x, y) != kWhite;
    // A kept pixel that was already white is not counted. Near a corner, as at (2, 45), the steep
    // line is only a few pixels long, so nearly the whole count comes from the flatter line across
    // 64 columns; the limit of 60 sits just below that.
    EXPECT_GT(restored, 60);
  }
}

TEST_F(CursorTest, TheDashedPenBecomesDottedInGreyScale) {
  const auto black_pixels = [&](int beam_colors) {
    beam_.display.BeamColors = beam_colors;
    // Filled anew on each call, or the second count would include the first cursor's pixels.
    surface_.Fill(100);
    BWCursor cursor(surface_.rect(), surface_.bits(), config_.get());
    cursor.Draw(surface_.dc(), false, 30, 20);
    return surface_.PointsOf(kBlack).size();
  };
  // The initialisers run left to right, so the surface holds the dotted cursor afterwards, and
  // that is the one the loop below examines.
  const std::size_t dashed = black_pixels(0), dotted = black_pixels(2);
  EXPECT_GT(dashed, 0u);
  EXPECT_GT(dotted, 0u);
  EXPECT_NE(dashed, dotted);
  // Every pixel drawn lies on one of the two lines.
  for (const POINT p : surface_.PointsOf(kBlack)) EXPECT_TRUE(p.x == 30 || p.y == 20) << p.x << "," << p.y;
}

TEST_F(CursorTest, WithoutItsListsItDrawsNothing) {
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  // Requests under 100 bytes still succeed and larger ones are refused.
  testing_kit::ChangedNeighbours scope(
      [](morvane::Neighbours& n) { n.overlay_may_allocate = [](std::size_t bytes) { return bytes < 100; }; });
  BWCursor cursor(surface_.rect(), surface_.bits(), config_.get());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Insufficient memory to draw cursor");
  EXPECT_EQ(boxes.shown()[0].caption, "No Memory");
  surface_.FillRandom(8);
  const auto before = surface_.Bytes();
  cursor.Draw(surface_.dc(), true, 30, 20);
  // Unlike the crosshair, the cursor needs its lists even for a draw that saves nothing, so this
  // call must leave no pixel either.
  cursor.Draw(surface_.dc(), false, 30, 20);
  cursor.Restore(surface_.dc());
  EXPECT_EQ(surface_.Bytes(), before);
}

}  // namespace
}  // namespace overlay_test
