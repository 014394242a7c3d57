// TConfig: the coordinate conversions with the configuration's current values
// (the capture values of the frame shown, else the configured ones), and the
// origin point of the display settings.
#include "morvane/config/config.h"
#include "morvane/lib/int_math.h"
#include "morvane/records/world_coordinates.h"

// Converts points between three systems: frame pixels, sensor pixels ("physical") and positions
// relative to a chosen origin. Sensor pixels are the middle step, so going from an origin to the
// frame takes two calls, as SetApertureWorld does. The overloads for plain x and y take the
// capture values from GetCaptureInfo() at each call, while those for a TDblPoint take them from
// the caller. Nothing is cached here, so a result holds only until the frame, the capture window
// or the display settings change.
void TConfig::FrameXYtoPhysicalXY(int& x, int& y) {
  const CaptureStruct capture = GetCaptureInfo();
  morvane::FrameXYtoPhysicalXY(x, y, capture.CaptureLoc, capture.CaptureResolution);
}

void TConfig::FrameXYtoPhysicalXY(double& x, double& y) {
  const CaptureStruct capture = GetCaptureInfo();
  morvane::FrameXYtoPhysicalXY(x, y, capture.CaptureLoc, capture.CaptureResolution);
}

// Reads no configuration: the caller's location and resolution decide, so a frame other than the
// one shown can be converted.
void TConfig::FrameXYtoPhysicalXY(TDblPoint& p, POINT location, int resolution) {
  morvane::FrameXYtoPhysicalXY(p, location, resolution);
}

// At resolution 1 two neighbouring sensor columns share one frame pixel, so a whole-number result
// cannot tell them apart.
void TConfig::PhysicalXYtoFrameXY(int& x, int& y) {
  const CaptureStruct capture = GetCaptureInfo();
  morvane::PhysicalXYtoFrameXY(x, y, capture.CaptureLoc, capture.CaptureResolution);
}

void TConfig::PhysicalXYtoFrameXY(double& x, double& y) {
  const CaptureStruct capture = GetCaptureInfo();
  morvane::PhysicalXYtoFrameXY(x, y, capture.CaptureLoc, capture.CaptureResolution);
}

void TConfig::PhysicalXYtoFrameXY(TDblPoint& p, POINT location, int resolution) {
  morvane::PhysicalXYtoFrameXY(p, location, resolution);
}

void TConfig::OriginXYtoPhysicalXY(int& x, int& y, int origin) {
  const CaptureStruct capture = GetCaptureInfo();
  // The origin choice is an argument of its own, so a caller may convert for another choice than
  // the display's.
  morvane::OriginXYtoPhysicalXY(x, y, morvane::MakeOriginSettings(Camera, CameraSpecial, GetDisplay()),
                                capture.CaptureLoc, capture.CaptureSize, capture.CaptureResolution, origin);
}

// SetApertureWorld calls this first, with the centre already divided by the pixel scales, and
// hands the result to PhysicalXYtoFrameXY.
void TConfig::OriginXYtoPhysicalXY(double& x, double& y, int origin) {
  const CaptureStruct capture = GetCaptureInfo();
  morvane::OriginXYtoPhysicalXY(x, y, morvane::MakeOriginSettings(Camera, CameraSpecial, GetDisplay()),
                                capture.CaptureLoc, capture.CaptureSize, capture.CaptureResolution, origin);
}

// Only the capture window comes from the caller; the camera window and manual origin are still the
// current ones.
void TConfig::OriginXYtoPhysicalXY(TDblPoint& p, POINT location, POINT size, int resolution, int origin) {
  morvane::OriginXYtoPhysicalXY(p, morvane::MakeOriginSettings(Camera, CameraSpecial, GetDisplay()), location, size,
                                resolution, origin);
}

void TConfig::PhysicalXYtoOriginXY(int& x, int& y, int origin) {
  const CaptureStruct capture = GetCaptureInfo();
  morvane::PhysicalXYtoOriginXY(x, y, morvane::MakeOriginSettings(Camera, CameraSpecial, GetDisplay()),
                                capture.CaptureLoc, capture.CaptureSize, capture.CaptureResolution, origin);
}

void TConfig::PhysicalXYtoOriginXY(double& x, double& y, int origin) {
  const CaptureStruct capture = GetCaptureInfo();
  morvane::PhysicalXYtoOriginXY(x, y, morvane::MakeOriginSettings(Camera, CameraSpecial, GetDisplay()),
                                capture.CaptureLoc, capture.CaptureSize, capture.CaptureResolution, origin);
}

void TConfig::PhysicalXYtoOriginXY(TDblPoint& p, POINT location, POINT size, int resolution, int origin) {
  morvane::PhysicalXYtoOriginXY(p, morvane::MakeOriginSettings(Camera, CameraSpecial, GetDisplay()), location, size,
                                resolution, origin);
}

TDblRect TConfig::GetWorldCoordinates() {
  return morvane::GetWorldCoordinates(GetCaptureInfo(), Camera, CameraSpecial, GetDisplay());
}

// The origin points of the display's origin choices: 1 the camera window's
// bottom-left corner, 2 its top-left corner, 3 the capture window's bottom-left
// corner, 4 its top-left corner, 0 the manual origin. Without a header the
// configured capture window stands in for the frame's.
POINT TConfig::GetOrigin(const ZEVHeader* header) {
  const DisplayStruct display = GetDisplay();
  // The header affects only the two capture cases; the camera corners come from the current
  // CameraSpecial even for a stored frame.
  const CaptureStruct capture = header ? header->Capture : Capture;
  switch (display.Origin) {
    case morvane::origin::kManual:
      return display.ManualOrigin;
    case morvane::origin::kCameraFirstRow:
      // Start plus size lies one past the last row: start 0 and size 480 give 480, while
      // SetDisplay limits a manual origin to 479.
      return POINT{CameraSpecial.HorizontalStart, CameraSpecial.VerticalStart + CameraSpecial.VerticalSize};
    case morvane::origin::kCameraLastRow:
      return POINT{CameraSpecial.HorizontalStart, CameraSpecial.VerticalStart};
    // The capture size counts binned pixels, so it is shifted up to sensor rows before it is
    // added: location 100, size 240 and resolution 1 give 100 + 480 = 580.
    case morvane::origin::kCaptureFirstRow:
      return POINT{capture.CaptureLoc.x,
                   capture.CaptureLoc.y + morvane::ShiftLeft(capture.CaptureSize.y, capture.CaptureResolution)};
    case morvane::origin::kCaptureLastRow:
      return capture.CaptureLoc;
    default:
      return POINT{0, 0};
  }
}
