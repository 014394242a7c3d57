// Frame, sensor and origin-relative coordinates.
#include "morvane/records/world_coordinates.h"

#include <gtest/gtest.h>

#include "morvane/records/settings_records.h"

namespace {

using morvane::OriginSettings;

// The built-in camera window: columns from 112, rows 32 .. 511.
OriginSettings Window(bool lens, POINT manual = {300, 200}) { return OriginSettings{manual, 112, 32, 480, lens}; }

// Each row goes from frame to sensor and back, first through the double overload and then through
// the point overload. The scales are powers of two and the values fit a double exactly, so
// EXPECT_EQ needs no tolerance. For (127, 119) at r = 2, 127 * 4 + 90 = 598 and 119 * 4 + 32 =
// 508.
TEST(FrameAndSensor, BinningAndCaptureLocation) {
  const struct {
    double fx, fy;
    POINT location;
    int r;
    double sx, sy;
  } kCases[] = {
      {0, 0, {90, 32}, 0, 90, 32},       {10, 5, {90, 32}, 1, 110, 42}, {10.5, 5.5, {90, 32}, 1, 111, 43},
      {127, 119, {90, 32}, 2, 598, 508}, {-1, 0, {0, 0}, 3, -8, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.fx << "," << c.fy << " r=" << c.r);
    double x = c.fx, y = c.fy;
    morvane::FrameXYtoPhysicalXY(x, y, c.location, c.r);
    EXPECT_EQ(x, c.sx);
    EXPECT_EQ(y, c.sy);
    morvane::PhysicalXYtoFrameXY(x, y, c.location, c.r);
    EXPECT_EQ(x, c.fx);
    EXPECT_EQ(y, c.fy);

    // A fresh point rather than x and y reused, so the point overload is checked on its own
    // against the same expected values.
    TDblPoint p(c.fx, c.fy);
    morvane::FrameXYtoPhysicalXY(p, c.location, c.r);
    EXPECT_EQ(p.x, c.sx);
    EXPECT_EQ(p.y, c.sy);
    morvane::PhysicalXYtoFrameXY(p, c.location, c.r);
    EXPECT_EQ(p.x, c.fx);
    EXPECT_EQ(p.y, c.fy);
  }
}

// The sensor-to-frame division is where integers lose a fraction. The negative rows tell
// truncation from flooring: (85 - 90) / 4 = -1.25 must give -1, where flooring would give -2.
TEST(FrameAndSensor, IntegerFormsTruncateTowardZero) {
  const struct {
    std::int32_t sx, sy;
    POINT location;
    int r;
    std::int32_t fx, fy;
  } kCases[] = {
      {111, 43, {90, 32}, 1, 10, 5},  // 10.5, 5.5
      {89, 31, {90, 32}, 1, 0, 0},    // -0.5 becomes 0, not -1
      {101, 32, {90, 32}, 2, 2, 0},   // 2.75 becomes 2
      {85, 27, {90, 32}, 2, -1, -1},  // -1.25 becomes -1
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy);
    std::int32_t x = c.sx, y = c.sy;
    morvane::PhysicalXYtoFrameXY(x, y, c.location, c.r);
    EXPECT_EQ(x, c.fx);
    EXPECT_EQ(y, c.fy);
  }
  // Going up to the sensor drops nothing: 10 * 2 + 90 = 110 and 5 * 2 + 32 = 42. The first row
  // above took (111, 43) to this same frame pixel, so a sensor position need not survive an
  // integer round trip.
  std::int32_t x = 10, y = 5;
  morvane::FrameXYtoPhysicalXY(x, y, POINT{90, 32}, 1);
  EXPECT_EQ(x, 110);
  EXPECT_EQ(y, 42);
}

// Without a lens, origins 0, 1 and 2 carry an extra shift of 2^r - 1 rows: for origin 0 at r = 2,
// 200 - 7 - 3 = 190, against 193 with the lens. At r = 0 the shift is zero. Origins 3 and 4 do not
// depend on the lens flag.
TEST(OriginAndSensor, EachOriginAndLensForm) {
  const POINT location{90, 32};
  const POINT size{128, 120};
  const struct {
    int origin;
    bool lens;
    int r;
    double ox, oy;  // origin-relative
    double sx, sy;  // sensor
  } kCases[] = {
      // Manual origin (300, 200); the vertical axis points up.
      {0, false, 0, 5, 7, 305, 193},
      {0, false, 2, 5, 7, 305, 190},
      {0, true, 2, 5, 7, 305, 193},
      // Camera window top left, the vertical axis pointing down.
      {1, false, 0, 5, 7, 117, 39},
      {1, false, 1, 5, 7, 117, 38},
      {1, true, 1, 5, 7, 117, 39},
      // Camera window bottom: VS + VH = 512.
      {2, false, 0, 0, 0, 112, 511},
      {2, false, 1, 0, 0, 112, 510},
      {2, true, 1, 0, 0, 112, 511},
      {2, false, 2, 3, 100, 115, 408},
      // Capture location, the vertical axis pointing down.
      {3, false, 2, 0, 0, 90, 32},
      {3, true, 2, 4, 8, 94, 40},
      // Last captured row: (120 - 1) << 2 = 476 below the capture location.
      {4, false, 2, 0, 0, 90, 508},
      {4, true, 2, 0, 476, 90, 32},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "origin " << c.origin << " lens " << c.lens << " r " << c.r);
    const OriginSettings settings = Window(c.lens);
    double x = c.ox, y = c.oy;
    morvane::OriginXYtoPhysicalXY(x, y, settings, location, size, c.r, c.origin);
    EXPECT_EQ(x, c.sx);
    EXPECT_EQ(y, c.sy);
    morvane::PhysicalXYtoOriginXY(x, y, settings, location, size, c.r, c.origin);
    EXPECT_EQ(x, c.ox);
    EXPECT_EQ(y, c.oy);
  }
}

// Each sensor-to-origin form is the exact inverse of its origin-to-sensor form,
// in the double, point and integer forms alike.
TEST(OriginAndSensor, FormsAreInverses) {
  const POINT location{90, 32};
  const POINT size{128, 120};
  for (int origin = 0; origin <= 4; ++origin) {
    for (bool lens : {false, true}) {
      for (int r = 0; r <= 3; ++r) {
        SCOPED_TRACE(testing::Message() << "origin " << origin << " lens " << lens << " r " << r);
        const OriginSettings settings = Window(lens);
        // Starts from the sensor side, the opposite order to EachOriginAndLensForm. Both values
        // are exact binary fractions, so no rounding enters.
        TDblPoint p(123.25, -45.5);
        morvane::PhysicalXYtoOriginXY(p, settings, location, size, r, origin);
        morvane::OriginXYtoPhysicalXY(p, settings, location, size, r, origin);
        EXPECT_EQ(p.x, 123.25);
        EXPECT_EQ(p.y, -45.5);

        // Integers survive here, unlike in the frame conversion, because these formulas only add
        // and subtract whole numbers and leave truncation no fraction to drop.
        std::int32_t x = 400, y = 300;
        morvane::PhysicalXYtoOriginXY(x, y, settings, location, size, r, origin);
        morvane::OriginXYtoPhysicalXY(x, y, settings, location, size, r, origin);
        EXPECT_EQ(x, 400);
        EXPECT_EQ(y, 300);
      }
    }
  }
}

TEST(OriginAndSensor, UnknownOriginLeavesCoordinates) {
  // -1 and 5 lie just outside the valid 0 to 4. Both directions must leave x and y untouched.
  for (int origin : {-1, 5, 100}) {
    SCOPED_TRACE(origin);
    double x = 17.5, y = -3;
    morvane::OriginXYtoPhysicalXY(x, y, Window(false), POINT{90, 32}, POINT{128, 120}, 2, origin);
    EXPECT_EQ(x, 17.5);
    EXPECT_EQ(y, -3.0);
    morvane::PhysicalXYtoOriginXY(x, y, Window(false), POINT{90, 32}, POINT{128, 120}, 2, origin);
    EXPECT_EQ(x, 17.5);
    EXPECT_EQ(y, -3.0);
  }
}

// Only the manual origin is set here. The window values and the lens flag come from the default
// records, so changing those defaults fails this test.
TEST(OriginAndSensor, SettingsComeFromTheRecords) {
  CameraStruct camera = morvane::DefaultCameraStruct();
  CameraSpecialStruct special = morvane::DefaultCameraSpecialStruct();
  DisplayStruct display = morvane::DefaultDisplayStruct();
  display.ManualOrigin = POINT{150, 250};
  OriginSettings s = morvane::MakeOriginSettings(camera, special, display);
  EXPECT_EQ(s.manual_origin.x, 150);
  EXPECT_EQ(s.manual_origin.y, 250);
  EXPECT_EQ(s.horizontal_start, 112);
  EXPECT_EQ(s.vertical_start, 32);
  EXPECT_EQ(s.vertical_size, 480);
  EXPECT_TRUE(s.lens);
}

TEST(WorldCoordinates, FrameCornersInPhysicalUnits) {
  // Capture at (90, 32), 128 x 120 frame pixels at r = 2; pitch 13 x 10.
  const CaptureStruct capture = morvane::DefaultCaptureStruct();
  CameraStruct camera = morvane::DefaultCameraStruct();
  // With the lens off, the shift of 2^r - 1 = 3 rows enters origins 1 and 2. With it on, origin 1
  // would run from 0 to 476 instead of 3 to 479.
  camera.Lens = false;
  camera.PixelVScale = 10.0;
  const CameraSpecialStruct special = morvane::DefaultCameraSpecialStruct();
  // Origin 2 traced: the first pixel (90, 32) gives 90 - 112 = -22 and 512 - 32 - 4 = 476; the
  // last pixel (598, 508) gives 486 and 0. The pitch multiplies these afterwards.
  const struct {
    int origin;
    double left, top, right, bottom;
  } kCases[] = {
      {3, 0, 0, 508 * 13.0, 476 * 10.0},
      // Not normalised: the first pixel's row lies above the last one's.
      {4, 0, 476 * 10.0, 508 * 13.0, 0},
      {2, -22 * 13.0, 476 * 10.0, 486 * 13.0, 0},
      {1, -22 * 13.0, 3 * 10.0, 486 * 13.0, 479 * 10.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.origin);
    DisplayStruct display = morvane::DefaultDisplayStruct();
    display.Origin = c.origin;
    TDblRect world = morvane::GetWorldCoordinates(capture, camera, special, display);
    EXPECT_EQ(world.left, c.left);
    EXPECT_EQ(world.top, c.top);
    EXPECT_EQ(world.right, c.right);
    EXPECT_EQ(world.bottom, c.bottom);
  }
}

}  // namespace
