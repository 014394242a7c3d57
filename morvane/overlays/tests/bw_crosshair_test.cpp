/*
 * Checks the crosshair through the bytes of the drawing surface: where its arms fall, which colour
 * they take and what Restore puts back. The tests fill the surface, copy its bytes, construct a
 * BWCrosshair on it, call Draw and compare. Draw's second argument decides the rest: true keeps
 * the pixels underneath for a later Restore, false draws for good and leaves an earlier kept block
 * alone.
 */
#include "morvane/overlays/bw_crosshair.h"

#include <gtest/gtest.h>

#include "morvane/overlays/tests/overlay_fixture.h"
#include "testing/scripted_message_boxes.h"

namespace overlay_test {
namespace {

using CrosshairTest = OverlayTest;

// Every changed pixel lies on an arm through (x, y); both arms have dots of
// `colour`. The gaps between the dots take the DC's background colour (white:
// the memory DC's background mode is opaque).
void ExpectArms(const Surface& surface, const std::vector<unsigned char>& before, int x, int y, unsigned char colour) {
  int horizontal = 0, vertical = 0;
  for (int py = 0; py < surface.height(); ++py) {
    for (int px = 0; px < surface.width(); ++px) {
      if (surface.At(px, py) == before[py * surface.stride() + px]) continue;
      EXPECT_TRUE(surface.At(px, py) == colour || surface.At(px, py) == kWhite) << px << "," << py;
      // An arm is half open, 15 pixels before the centre and 14 after it: for x = 30, columns 15
      // to 44. At x = 0 only columns 0 to 14 lie on the surface.
      const bool on_horizontal = py == y && px >= x - 15 && px < x + 15;
      const bool on_vertical = px == x && py >= y - 15 && py < y + 15;
      EXPECT_TRUE(on_horizontal || on_vertical) << px << "," << py;
      horizontal += on_horizontal && surface.At(px, py) == colour;
      vertical += on_vertical && surface.At(px, py) == colour;
    }
  }
  EXPECT_GT(horizontal, 0);
  EXPECT_GT(vertical, 0);
}

TEST_F(CrosshairTest, DrawsADottedPlusBlackInsideAndLightRedAtTheNearestPointOutside) {
  // Each coordinate is clamped by itself to 0 .. 63 or 0 .. 47, so (80, -1) lands on (63, 0).
  // Moving just one of them, as for (-7, 20), is enough for light red.
  const struct {
    POINT at, drawn;
    unsigned char colour;
  } kCases[] = {
      {{30, 20}, {30, 20}, kBlack},
      {{-7, 20}, {0, 20}, kLightRed},
      {{30, 300}, {30, 47}, kLightRed},
      {{80, -1}, {63, 0}, kLightRed},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "(" << c.at.x << "," << c.at.y << ")");
    surface_.Fill(100);
    const auto before = surface_.Bytes();
    BWCrosshair crosshair(surface_.rect(), surface_.bits(), config_.get());
    crosshair.Draw(surface_.dc(), false, c.at.x, c.at.y);
    ExpectArms(surface_, before, c.drawn.x, c.drawn.y, c.colour);
  }
}

TEST_F(CrosshairTest, SaveThenRestoreLeavesTheSurfaceByteIdenticalNearEveryBorder) {
  const POINT kPoints[] = {{0, 0}, {5, 24}, {62, 24}, {32, 3}, {32, 46}, {63, 47}, {32, 24}, {-20, 60}};
  unsigned seed = 10;
  for (const POINT p : kPoints) {
    SCOPED_TRACE(testing::Message() << "(" << p.x << "," << p.y << ")");
    // On random bytes a block put back shifted or incomplete shows up, which a uniform fill would
    // hide.
    surface_.FillRandom(seed++);
    const auto before = surface_.Bytes();
    BWCrosshair crosshair(surface_.rect(), surface_.bits(), config_.get());
    crosshair.Restore(surface_.dc());  // nothing kept yet: nothing happens
    EXPECT_EQ(surface_.Bytes(), before);
    crosshair.Draw(surface_.dc(), true, p.x, p.y);
    // Without this check a Draw that did nothing would pass the comparison after Restore.
    EXPECT_NE(surface_.Bytes(), before);
    crosshair.Restore(surface_.dc());
    EXPECT_EQ(surface_.Bytes(), before);
  }
}

TEST_F(CrosshairTest, RestorePutsTheBlockBackWhereItWasKept) {
  surface_.FillRandom(4);
  const auto before = surface_.Bytes();
  BWCrosshair crosshair(surface_.rect(), surface_.bits(), config_.get());
  crosshair.Draw(surface_.dc(), true, 20, 20);
  crosshair.Draw(surface_.dc(), false, 40, 30);  // drawn for good elsewhere
  crosshair.Restore(surface_.dc());
  // The block of the first is back; the second stays outside it.
  int changed_outside = 0;
  for (int y = 0; y < surface_.height(); ++y) {
    for (int x = 0; x < surface_.width(); ++x) {
      const int i = y * surface_.stride() + x;
      // The kept block reaches 15 pixels either way from (20, 20). The second crosshair's row 30
      // spans columns 25 to 54, so its columns 25 to 35 are overwritten by the block; columns 36
      // to 54 and the arm on column 40 remain to be counted.
      if (x >= 5 && x <= 35 && y >= 5 && y <= 35) {
        ASSERT_EQ(surface_.bits()[i], before[i]) << x << "," << y;
      } else {
        changed_outside += surface_.bits()[i] != before[i];
      }
    }
  }
  EXPECT_GT(changed_outside, 0);
}

TEST_F(CrosshairTest, WithoutItsBlockItStillDrawsButNeverSaves) {
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  // Must be in place before the constructor runs, since the message is expected before any Draw.
  testing_kit::ChangedNeighbours scope(
      [](morvane::Neighbours& n) { n.overlay_may_allocate = [](std::size_t) { return false; }; });
  BWCrosshair crosshair(surface_.rect(), surface_.bits(), config_.get());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Insufficient memory to draw cursor");
  EXPECT_EQ(boxes.shown()[0].caption, "No Memory");

  surface_.Fill(100);
  const auto before = surface_.Bytes();
  // A saving draw with nowhere to keep the pixels could not be undone, so it must leave the
  // surface alone.
  crosshair.Draw(surface_.dc(), true, 30, 20);
  EXPECT_EQ(surface_.Bytes(), before);
  crosshair.Draw(surface_.dc(), false, 30, 20);
  ExpectArms(surface_, before, 30, 20, kBlack);
}

}  // namespace
}  // namespace overlay_test
