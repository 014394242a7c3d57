// Conversions between Morvane's three coordinate systems:
//
//   frame:           column and row of a pixel in a captured frame;
//   physical/sensor: column and row of the camera's sensor; a frame pixel covers
//                    2^r x 2^r sensor pixels (r the capture's binning exponent)
//                    and frame pixel (0, 0) lies at the capture location L;
//   origin-relative: sensor pixels measured from the origin the user chose
//                    (`DisplayStruct.Origin` 0..4), the vertical axis pointing
//                    the other way for origins 0, 2 and 4. Times the pixel
//                    pitch these are the world coordinates the user sees.
//
// The coordinates are converted in place. The double forms are exact; the
// integer forms convert to double, apply the double form and truncate toward
// zero. The configuration object feeds them its current capture values (or a
// frame's) and its settings.
#pragma once

#include <cstdint>

#include "morvane/lib/dblgeom.h"
#include "morvane/records/settings_acquisition.h"
#include "morvane/records/settings_analysis.h"
#include "platform/win/kernel/windef.h"

namespace morvane {

// What the origin-relative conversions read besides the capture values.
struct OriginSettings {
  POINT manual_origin;            // M: Display.ManualOrigin, sensor pixels (origin 0)
  std::int32_t horizontal_start;  // HS: camera window first column
  std::int32_t vertical_start;    // VS: camera window first row
  std::int32_t vertical_size;     // VH: camera window height
  bool lens;                      // the image is inverted by a lens (Camera.Lens)
};

OriginSettings MakeOriginSettings(const CameraStruct& camera, const CameraSpecialStruct& special,
                                  const DisplayStruct& display);

// Frame <-> sensor, with the capture location and binning exponent.
void FrameXYtoPhysicalXY(double& x, double& y, POINT location, int resolution);
void FrameXYtoPhysicalXY(std::int32_t& x, std::int32_t& y, POINT location, int resolution);
void FrameXYtoPhysicalXY(TDblPoint& p, POINT location, int resolution);
void PhysicalXYtoFrameXY(double& x, double& y, POINT location, int resolution);
void PhysicalXYtoFrameXY(std::int32_t& x, std::int32_t& y, POINT location, int resolution);
void PhysicalXYtoFrameXY(TDblPoint& p, POINT location, int resolution);

// Origin-relative <-> sensor for origin 0..4; any other origin leaves the
// coordinates as they are. `size` is the capture size in frame pixels.
void OriginXYtoPhysicalXY(double& x, double& y, const OriginSettings& settings, POINT location, POINT size,
                          int resolution, int origin);
void OriginXYtoPhysicalXY(std::int32_t& x, std::int32_t& y, const OriginSettings& settings, POINT location, POINT size,
                          int resolution, int origin);
void OriginXYtoPhysicalXY(TDblPoint& p, const OriginSettings& settings, POINT location, POINT size, int resolution,
                          int origin);
void PhysicalXYtoOriginXY(double& x, double& y, const OriginSettings& settings, POINT location, POINT size,
                          int resolution, int origin);
void PhysicalXYtoOriginXY(std::int32_t& x, std::int32_t& y, const OriginSettings& settings, POINT location, POINT size,
                          int resolution, int origin);
void PhysicalXYtoOriginXY(TDblPoint& p, const OriginSettings& settings, POINT location, POINT size, int resolution,
                          int origin);

// The captured frame in world coordinates: the sensor positions of its first
// and last pixel, made origin-relative with `display.Origin` and scaled by the
// camera's pixel pitch. Not normalised: top may lie below bottom.
TDblRect GetWorldCoordinates(const CaptureStruct& capture, const CameraStruct& camera,
                             const CameraSpecialStruct& special, const DisplayStruct& display);

}  // namespace morvane
