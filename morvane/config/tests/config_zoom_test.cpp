// The zoom table, pan and zoom, the largest capture size of a camera window
// and the check of a record set read from a file.
#include <cstdio>

#include <gtest/gtest.h>

#include "morvane/config/config.h"
#include "testing/morvane/config_fixture.h"

namespace morvane_test {
namespace {

void ExpectPoint(POINT actual, LONG x, LONG y) {
  EXPECT_EQ(actual.x, x);
  EXPECT_EQ(actual.y, y);
}

TEST_F(ConfigTest, ZoomTableHasOneLevelRoundedUpToEven) {
  auto config = MakeConfig();
  CameraStruct camera = config->GetCamera();
  camera.Resolution = 3;
  CaptureStruct capture = config->GetCapture();
  capture.MaxHorizontal = 157;
  capture.MaxVertical = 120;
  capture.NumZooms = 6;
  config->MakeZoomTable(camera, capture);
  EXPECT_EQ(+capture.NumZooms, 1);
  EXPECT_EQ(config->zoom_table_size(), 1);
  ExpectPoint(config->GetCaptureSize(0), 158, 120);
  EXPECT_EQ(config->GetResolution(0), 3);
  ExpectPoint(config->GetCaptureSize(1), 0, 0);
  ExpectPoint(config->GetCaptureSize(-1), 0, 0);
  EXPECT_EQ(config->GetResolution(1), -1);
  EXPECT_EQ(config->GetResolution(-1), -1);
}

TEST_F(ConfigTest, LargestCaptureSizeHalvesOrShifts) {
  auto config = MakeConfig();
  const struct {
    int x, y, n;
    bool even;
    int w, h;
  } kCases[] = {
      {632, 480, 2, false, 158, 120}, {632, 480, 2, true, 158, 120},
      {630, 482, 2, false, 157, 120}, {630, 482, 2, true, 156, 120},  // 315 is cleared to 314 before the next halving
      {631, 481, 0, true, 631, 481},                                  // no binning: the size as it is
      {631, 481, 0, false, 631, 481}, {2048, 2048, 5, true, 64, 64},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << "x" << c.y << " n=" << c.n << " even=" << c.even);
    int w = 0;
    int h = 0;
    config->CaptureWidthHeight(c.x, c.y, c.n, &w, &h, c.even);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
  // Without the flag the configured camera decides: genlock shifts.
  int w = 0;
  int h = 0;
  config->CaptureWidthHeight(630, 482, 2, &w, &h);
  EXPECT_EQ(w, 157);
}

TEST_F(ConfigTest, NewCameraCentresTheCaptureWindow) {
  auto config = MakeConfig();
  config->SetCamera(NamedCamera("CAM1.CAM"), false);
  const CaptureStruct capture = config->GetCapture();
  // Camera window 112..743 x 32..511 at binning 2^2.
  EXPECT_EQ(+capture.MaxHorizontal, 158);
  EXPECT_EQ(+capture.MaxVertical, 120);
  EXPECT_EQ(+capture.ZoomIndex, 0);
  EXPECT_EQ(+capture.NumZooms, 1);
  EXPECT_EQ(+capture.CaptureResolution, 2);
  ExpectPoint(capture.CaptureSize, 158, 120);
  ExpectPoint(capture.CaptureLoc, 112, 32);
}

TEST_F(ConfigTest, CenterPanZoomAlignsToBinningAndEvenPixels) {
  auto config = MakeConfig();
  config->SetCamera(NamedCamera("CAM1.CAM"), false);  // resolution 2
  const struct {
    int start_x, size_x, start_y, size_y;
    POINT capture_size;
    POINT expected;
  } kCases[] = {
      {112, 632, 32, 480, {158, 120}, {112, 32}},
      {112, 632, 32, 480, {80, 60}, {268, 152}},
      // Odd window start: 269 is aligned to the binning from 113, then made even.
      {113, 632, 32, 480, {80, 60}, {268, 152}},
      // Centre 429 - 160 = 269; 157 from the start loses its low bits.
      {112, 634, 32, 480, {80, 60}, {268, 152}},
      {0, 640, 0, 480, {40, 30}, {240, 180}},
      // Camera windows at the ends of the 32-bit range (an older frame file's
      // camera, adopted): the centre is taken without overflow.
      {2147483000, 2147483000, 32, 480, {80, 60}, {64404, 152}},
      {INT32_MIN, INT32_MIN, 32, 480, {80, 60}, {65376, 152}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "window " << c.start_x << "+" << c.size_x << " capture " << c.capture_size.x);
    config->CameraSpecial.HorizontalStart = c.start_x;
    config->CameraSpecial.HorizontalSize = c.size_x;
    config->CameraSpecial.VerticalStart = c.start_y;
    config->CameraSpecial.VerticalSize = c.size_y;
    config->Capture.CaptureSize = c.capture_size;
    ExpectPoint(config->CenterPanZoom(), c.expected.x, c.expected.y);
  }
}

TEST_F(ConfigTest, PanAndZoomGoThroughTheCaptureSetter) {
  auto config = MakeConfig();
  config->SetCamera(NamedCamera("CAM1.CAM"), false);
  POINT location{200, 100};
  config->SetPanAndZoom(location, 0);
  POINT got{};
  int zoom = -1;
  int zooms = -1;
  config->GetPanAndZoom(&got, &zoom, &zooms);
  ExpectPoint(got, 200, 100);
  EXPECT_EQ(zoom, 0);
  EXPECT_EQ(zooms, 1);
  ExpectPoint(config->GetCapture().CaptureSize, 158, 120);
  EXPECT_EQ(+config->GetCapture().CaptureResolution, 2);
}

// A capture record with more zoom levels than the table: the index follows,
// and the window is pulled back inside the camera window.
TEST_F(ConfigTest, CaptureFromAnOlderZoomTableIsPulledBackInside) {
  auto config = MakeConfig();
  config->SetCamera(NamedCamera("CAM1.CAM"), false);
  CaptureStruct capture = config->GetCapture();
  capture.NumZooms = 4;
  capture.ZoomIndex = 2;                 // gone: no capture size at index 2 any more
  capture.CaptureLoc = POINT{400, 300};  // 400 + 158 * 4 passes 744
  config->SetCapture(capture);
  const CaptureStruct stored = config->GetCapture();
  EXPECT_EQ(+stored.NumZooms, 1);
  EXPECT_EQ(+stored.ZoomIndex, 0);
  EXPECT_EQ(+stored.CaptureResolution, 2);
  ExpectPoint(stored.CaptureSize, 158, 120);
  // Right edge 1032 is 288 past 744, bottom 780 is 268 past 512.
  ExpectPoint(stored.CaptureLoc, 112, 32);

  // The index is kept where it still names the same capture size.
  capture = config->GetCapture();
  capture.NumZooms = 3;
  capture.CaptureLoc = POINT{112, 32};
  config->SetCapture(capture);
  EXPECT_EQ(+config->GetCapture().ZoomIndex, 0);
  ExpectPoint(config->GetCapture().CaptureLoc, 112, 32);
}

struct CheckCase {
  const char* name;
  void (*change)(CameraStruct&, CameraSpecialStruct&, CaptureStruct&);
  void (*expect)(const CameraStruct&, const CameraSpecialStruct&, const CaptureStruct&);
};

// A configuration file's camera window beyond the 32-bit range saturates;
// checking the record set and centring the capture window in it must not
// overflow (an older file could hold any such values).
TEST_F(ConfigTest, ACameraWindowAtTheEndOfTheIntegerRangeIsChecked) {
  const struct {
    const char* keys;
    std::int32_t start_x, size_x, start_y, size_y;
  } kCases[] = {
      // The check of the capture window's end against the camera window's.
      {"HorizontalStart=3000000000", INT32_MAX, 632, 32, 480},
      // The largest capture size, rounded up to even.
      {"HorizontalStart=0\r\nHorizontalSize=3000000000", 0, INT32_MAX, 32, 480},
      {"VerticalStart=-3000000000\r\nVerticalSize=-3000000000", 112, 632, INT32_MIN, INT32_MIN},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys);
    WriteFile("edge.cfg", std::string("[Misc]\r\nYorl=0\r\n[Camera]\r\n") + c.keys + "\r\n");
    auto config = MakeConfig();
    ASSERT_TRUE(config->RestoreConfig((folder_ / "edge.cfg").c_str()));
    EXPECT_EQ(+config->CameraSpecial.HorizontalStart, c.start_x);
    EXPECT_EQ(+config->CameraSpecial.HorizontalSize, c.size_x);
    EXPECT_EQ(+config->CameraSpecial.VerticalStart, c.start_y);
    EXPECT_EQ(+config->CameraSpecial.VerticalSize, c.size_y);
  }
}

TEST_F(ConfigTest, CheckConfigRepairsARecordSet) {
  auto config = MakeConfig();
  // A consistent set: the default camera window at full resolution.
  CameraStruct camera = morvane::DefaultCameraStruct();
  camera.Resolution = 0;
  const CameraSpecialStruct special = morvane::DefaultCameraSpecialStruct();
  CaptureStruct capture = morvane::DefaultCaptureStruct();
  capture.MaxHorizontal = 632;
  capture.MaxVertical = 480;
  capture.NumZooms = 1;
  capture.CaptureSize = POINT{632, 480};
  capture.CaptureLoc = POINT{112, 32};
  {
    CameraStruct c = camera;
    CameraSpecialStruct s = special;
    CaptureStruct k = capture;
    EXPECT_FALSE(config->CheckConfig(c, s, k));
  }

  const CheckCase kCases[] = {
      {"genlock scales are made square",
       [](CameraStruct& c, CameraSpecialStruct&, CaptureStruct&) { c.PixelHScale = 9.0; },
       [](const CameraStruct& c, const CameraSpecialStruct&, const CaptureStruct&) {
         EXPECT_EQ(+c.PixelHScale, 13.0);
       }},
      {"a digital camera keeps its scales",
       [](CameraStruct& c, CameraSpecialStruct&, CaptureStruct&) {
         c.SyncSource = 1;
         c.PixelHScale = 9.0;
       },
       nullptr},
      {"binning above 2^1 is dropped", [](CameraStruct& c, CameraSpecialStruct&, CaptureStruct&) { c.Resolution = 2; },
       [](const CameraStruct& c, const CameraSpecialStruct&, const CaptureStruct&) { EXPECT_EQ(+c.Resolution, 0); }},
      {"the largest size follows the camera window",
       [](CameraStruct&, CameraSpecialStruct& s, CaptureStruct&) { s.HorizontalSize = 640; },
       [](const CameraStruct&, const CameraSpecialStruct&, const CaptureStruct& k) {
         EXPECT_EQ(+k.MaxHorizontal, 640);
         EXPECT_EQ(+k.CaptureSize.x, 640);
       }},
      {"a digital camera's largest size is halved and kept even",
       [](CameraStruct& c, CameraSpecialStruct& s, CaptureStruct& k) {
         c.SyncSource = 1;
         c.PixelHScale = c.PixelVScale;
         c.Resolution = 1;
         s.HorizontalSize = 630;
         k.MaxHorizontal = 314;
         k.MaxVertical = 240;
         k.CaptureSize = POINT{314, 240};
       },
       nullptr},
      {"older zoom tables count as one level",
       [](CameraStruct&, CameraSpecialStruct&, CaptureStruct& k) { k.NumZooms = 6; },
       [](const CameraStruct&, const CameraSpecialStruct&, const CaptureStruct& k) { EXPECT_EQ(+k.NumZooms, 1); }},
      {"a zoom index past the table is reset",
       [](CameraStruct&, CameraSpecialStruct&, CaptureStruct& k) { k.ZoomIndex = 3; },
       [](const CameraStruct&, const CameraSpecialStruct&, const CaptureStruct& k) { EXPECT_EQ(+k.ZoomIndex, 0); }},
      {"a capture size that is not the zoom level's",
       [](CameraStruct&, CameraSpecialStruct&, CaptureStruct& k) {
         k.CaptureSize = POINT{100, 80};
       },
       [](const CameraStruct&, const CameraSpecialStruct&, const CaptureStruct& k) {
         EXPECT_EQ(+k.CaptureSize.x, 632);
         EXPECT_EQ(+k.CaptureSize.y, 480);
       }},
      {"a capture window past the camera window goes to its start",
       [](CameraStruct&, CameraSpecialStruct&, CaptureStruct& k) {
         k.CaptureLoc = POINT{120, 40};
       },
       [](const CameraStruct&, const CameraSpecialStruct&, const CaptureStruct& k) {
         EXPECT_EQ(+k.CaptureLoc.x, 112);
         EXPECT_EQ(+k.CaptureLoc.y, 32);
       }},
      {"no input in use: input 1",
       [](CameraStruct&, CameraSpecialStruct&, CaptureStruct& k) { k.CameraInputList[0] = 0; },
       [](const CameraStruct&, const CameraSpecialStruct&, const CaptureStruct& k) {
         EXPECT_EQ(+k.CameraInputList[0], 1);
       }},
      {"without the four-input option only input 1",
       [](CameraStruct&, CameraSpecialStruct&, CaptureStruct& k) {
         k.CameraInputList[2] = 1;
         k.CameraInput = 2;
       },
       [](const CameraStruct&, const CameraSpecialStruct&, const CaptureStruct& k) {
         EXPECT_EQ(+k.CameraInputList[2], 0);
         EXPECT_EQ(+k.CameraInput, 0);
       }},
  };
  for (const CheckCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CameraStruct cam = camera;
    CameraSpecialStruct sp = special;
    CaptureStruct cap = capture;
    c.change(cam, sp, cap);
    EXPECT_EQ(config->CheckConfig(cam, sp, cap), c.expect != nullptr);
    if (c.expect) c.expect(cam, sp, cap);
  }
}

}  // namespace
}  // namespace morvane_test
