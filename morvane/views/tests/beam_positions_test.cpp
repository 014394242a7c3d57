/*
 * Checks how CarryPositions moves the cursor and the cross-hair when a frame gets a new size,
 * binning or place on the sensor, or has no size. Data builds the state before the change, and the
 * CaptureGeometry handed to Carry gives the state after it. The Cursors and Crosshair modes in the
 * test's display copy decide whether a position follows a pan.
 */
#include "morvane/views/beam_positions.h"

#include <gtest/gtest.h>

#include "testing/morvane/config_fixture.h"

namespace morvane::views {
namespace {

class BeamPositionsTest : public morvane_test::ConfigTest {
 protected:
  // Carry dereferences config_, so it has to be filled before a test body runs.
  BeamPositionsTest() { config_ = MakeConfig(); }

  static BeamDataStruct Data(POINT cursor, POINT crosshair, POINT loc, POINT size) {
    BeamDataStruct data;
    data.CursorPosition = cursor;
    data.CrossHairPosition = crosshair;
    data.CaptureLoc = loc;
    data.CaptureSize = size;
    return data;
  }

  CarriedPositions Carry(const DisplayStruct& display, const BeamDataStruct& data, CaptureGeometry next) {
    return CarryPositions(*config_, display, data, next, nullptr);
  }

  std::unique_ptr<morvane_test::TestConfig> config_;
};

// The cursor at 600, 400 lies outside 320 x 240 and is scaled by the ratio of the sizes: 600 * 320
// / 640 = 300 and 400 * 240 / 480 = 200.
TEST_F(BeamPositionsTest, SmallerCaptureSizeScalesPositionsThatFallOutside) {
  DisplayStruct display = config_->Display;
  display.Cursors = 1;
  display.Crosshair = 1;
  display.Origin = 1;
  const BeamDataStruct data = Data({600, 400}, {100, 100}, {0, 0}, {640, 480});
  const CarriedPositions p = Carry(display, data, CaptureGeometry{{0, 0}, {320, 240}, 0, false});
  EXPECT_EQ(p.cursor.x, 300);
  EXPECT_EQ(p.cursor.y, 200);
  // Still inside the new frame: it keeps its place on the sensor.
  EXPECT_EQ(p.crosshair.x, 100);
  EXPECT_EQ(p.crosshair.y, 100);

  // Binning 1: a sensor pixel position halves.
  const CarriedPositions binned = Carry(display, data, CaptureGeometry{{0, 0}, {640, 480}, 1, false});
  EXPECT_EQ(binned.crosshair.x, 50);
}

TEST_F(BeamPositionsTest, PanOfTheCaptureWindowMovesOnlyPositionsThatFollowTheBeam) {
  DisplayStruct display = config_->Display;
  display.Origin = 1;
  const BeamDataStruct data = Data({200, 100}, {300, 200}, {0, 0}, {640, 480});
  const CaptureGeometry panned{{100, 50}, {640, 480}, 0, false};

  display.Cursors = 1;
  display.Crosshair = 0;
  CarriedPositions p = Carry(display, data, panned);
  EXPECT_EQ(p.cursor.x, 200);
  EXPECT_EQ(p.cursor.y, 100);
  EXPECT_EQ(p.crosshair.x, 300);

  // Modes 2 and 3 subtract the pan of 100, 50: the cursor goes from 200, 100 to 100, 50 and the
  // cross-hair from 300, 200 to 200, 150.
  display.Cursors = 2;
  display.Crosshair = 3;
  p = Carry(display, data, panned);
  EXPECT_EQ(p.cursor.x, 100);
  EXPECT_EQ(p.cursor.y, 50);
  EXPECT_EQ(p.crosshair.x, 200);
  EXPECT_EQ(p.crosshair.y, 150);

  // A cross-hair at the origin goes to the manual origin, in sensor pixels.
  display.Crosshair = 4;
  display.Origin = 0;
  config_->Display.Origin = 0;
  // Set on the configuration after display was copied from it, so the local copy lacks this value.
  // Less the capture location it gives 300 - 100 = 200 and 200 - 50 = 150.
  config_->Display.ManualOrigin = POINT{300, 200};
  p = Carry(display, data, panned);
  EXPECT_EQ(p.crosshair.x, 200);
  EXPECT_EQ(p.crosshair.y, 150);
}

// A zero width or height must not end in a division by zero; a position still inside the new
// frame, such as 10, is kept.
TEST_F(BeamPositionsTest, FramesWithoutSizeGiveTheFirstPixel) {
  DisplayStruct display = config_->Display;
  display.Cursors = 1;
  display.Crosshair = 1;
  // To a frame slot before any capture, and back from one.
  CarriedPositions p =
      Carry(display, Data({600, 400}, {10, 10}, {0, 0}, {640, 480}), CaptureGeometry{{0, 0}, {0, 0}, 0, false});
  EXPECT_EQ(p.cursor.x, 0);
  EXPECT_EQ(p.cursor.y, 0);
  EXPECT_EQ(p.crosshair.x, 0);
  p = Carry(display, Data({700, 500}, {10, 10}, {0, 0}, {0, 0}), CaptureGeometry{{0, 0}, {640, 480}, 0, false});
  EXPECT_EQ(p.cursor.x, 0);
  EXPECT_EQ(p.cursor.y, 0);
  EXPECT_EQ(p.crosshair.x, 10);
}

}  // namespace
}  // namespace morvane::views
