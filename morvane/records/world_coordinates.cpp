/*
 * Converts coordinates in place between frame pixels, sensor pixels and positions relative to a
 * chosen origin. The double overloads hold the arithmetic, and the integer and point overloads
 * wrap them through two small templates, so each formula is written once per direction. Sensor
 * coordinates are the hub: going from frame to origin-relative takes one call from each family.
 * GetWorldCoordinates converts a capture's first and last pixel this way and scales them by the
 * pixel pitch. Nothing is remembered between calls, so two conversions cancel only when given the
 * same location, size, exponent, settings and origin.
 */
#include "morvane/records/world_coordinates.h"

#include <cmath>

namespace morvane {
namespace {

// 2^r sensor pixels per frame pixel.
double Binning(int resolution) { return std::ldexp(1.0, resolution); }

// (n - 1) shifted left by r, the sensor offset of a capture's last pixel row or
// column; exact for every r the capture uses, without integer overflow.
double LastPixelOffset(std::int32_t count, int resolution) { return std::ldexp(double(count) - 1.0, resolution); }

// Both coordinates are computed in double before either integer is written. The fraction is cut
// toward zero, so sensor column 89 with location 90 and r = 1 gives -0.5 and then 0.
template <class Convert>
void ConvertTruncated(std::int32_t& x, std::int32_t& y, Convert convert) {
  double dx = x;
  double dy = y;
  convert(dx, dy);
  x = TruncateToInt(dx);
  y = TruncateToInt(dy);
}

template <class Convert>
void ConvertPoint(TDblPoint& p, Convert convert) {
  double x = p.x;
  double y = p.y;
  convert(x, y);
  p.x = x;
  p.y = y;
}

}  // namespace

// The initializer is positional and three neighbouring fields share one integer type, so
// reordering OriginSettings would still compile but mix up the window values.
OriginSettings MakeOriginSettings(const CameraStruct& camera, const CameraSpecialStruct& special,
                                  const DisplayStruct& display) {
  return OriginSettings{display.ManualOrigin, special.HorizontalStart, special.VerticalStart, special.VerticalSize,
                        camera.Lens};
}

void FrameXYtoPhysicalXY(double& x, double& y, POINT location, int resolution) {
  const double k = Binning(resolution);
  x = x * k + location.x;
  y = y * k + location.y;
}

void FrameXYtoPhysicalXY(std::int32_t& x, std::int32_t& y, POINT location, int resolution) {
  // dx and dy are doubles, so the inner call resolves to the double overload and not back to this
  // one. The other wrappers rely on the same rule.
  ConvertTruncated(x, y, [&](double& dx, double& dy) { FrameXYtoPhysicalXY(dx, dy, location, resolution); });
}

void FrameXYtoPhysicalXY(TDblPoint& p, POINT location, int resolution) {
  ConvertPoint(p, [&](double& x, double& y) { FrameXYtoPhysicalXY(x, y, location, resolution); });
}

void PhysicalXYtoFrameXY(double& x, double& y, POINT location, int resolution) {
  const double k = Binning(resolution);
  // The location comes off before the division, the reverse order of the forward form: (598 - 90)
  // / 4 = 127.
  x = (x - location.x) / k;
  y = (y - location.y) / k;
}

void PhysicalXYtoFrameXY(std::int32_t& x, std::int32_t& y, POINT location, int resolution) {
  ConvertTruncated(x, y, [&](double& dx, double& dy) { PhysicalXYtoFrameXY(dx, dy, location, resolution); });
}

void PhysicalXYtoFrameXY(TDblPoint& p, POINT location, int resolution) {
  ConvertPoint(p, [&](double& x, double& y) { PhysicalXYtoFrameXY(x, y, location, resolution); });
}

void OriginXYtoPhysicalXY(double& x, double& y, const OriginSettings& s, POINT location, POINT size, int resolution,
                          int origin) {
  const double k = Binning(resolution);
  // One past the window's last row, 32 + 480 = 512 for the built-in window. Converting to double
  // before adding avoids integer overflow.
  const double bottom = double(s.vertical_start) + s.vertical_size;
  switch (origin) {
    case 0:
      x = s.manual_origin.x + x;
      // The axis points up, so y is subtracted. Without a lens the result moves a further k - 1
      // rows, which is 3 at r = 2 and nothing at r = 0.
      y = s.lens ? s.manual_origin.y - y : s.manual_origin.y - y - (k - 1);
      break;
    case 1:
      x = s.horizontal_start + x;
      y = s.lens ? s.vertical_start + y : s.vertical_start + y - (k - 1);
      break;
    case 2:
      x = s.horizontal_start + x;
      // Since bottom is exclusive, y = 0 lands on row 511 with a lens. Without one it lands k rows
      // above bottom, on row 508 at r = 2.
      y = s.lens ? bottom - y - 1 : bottom - y - k;
      break;
    case 3:
      x = location.x + x;
      y = location.y + y;
      break;
    case 4:
      x = location.x + x;
      // Measures upward from the first sensor row of the capture's last frame row. With 120 rows
      // at r = 2 and location row 32, y = 0 gives 476 + 32 = 508.
      y = LastPixelOffset(size.y, resolution) - y + location.y;
      break;
    default:
      break;
  }
}

void OriginXYtoPhysicalXY(std::int32_t& x, std::int32_t& y, const OriginSettings& settings, POINT location, POINT size,
                          int resolution, int origin) {
  ConvertTruncated(x, y, [&](double& dx, double& dy) {
    OriginXYtoPhysicalXY(dx, dy, settings, location, size, resolution, origin);
  });
}

void OriginXYtoPhysicalXY(TDblPoint& p, const OriginSettings& settings, POINT location, POINT size, int resolution,
                          int origin) {
  ConvertPoint(p,
               [&](double& x, double& y) { OriginXYtoPhysicalXY(x, y, settings, location, size, resolution, origin); });
}

// In cases 0, 2 and 4 the vertical formula mirrors about a constant and so is its own inverse; a
// change to one of them must be made in both functions. Cases 1 and 3 reverse the signs instead,
// so row 38 at r = 1 without a lens returns to 38 - 32 + 1 = 7.
void PhysicalXYtoOriginXY(double& x, double& y, const OriginSettings& s, POINT location, POINT size, int resolution,
                          int origin) {
  const double k = Binning(resolution);
  const double bottom = double(s.vertical_start) + s.vertical_size;
  switch (origin) {
    case 0:
      x = x - s.manual_origin.x;
      y = s.lens ? s.manual_origin.y - y : s.manual_origin.y - y - (k - 1);
      break;
    case 1:
      x = x - s.horizontal_start;
      y = s.lens ? y - s.vertical_start : y - s.vertical_start + (k - 1);
      break;
    case 2:
      x = x - s.horizontal_start;
      y = s.lens ? bottom - y - 1 : bottom - y - k;
      break;
    case 3:
      x = x - location.x;
      y = y - location.y;
      break;
    case 4:
      x = x - location.x;
      y = LastPixelOffset(size.y, resolution) - (y - location.y);
      break;
    default:
      break;
  }
}

void PhysicalXYtoOriginXY(std::int32_t& x, std::int32_t& y, const OriginSettings& settings, POINT location, POINT size,
                          int resolution, int origin) {
  ConvertTruncated(x, y, [&](double& dx, double& dy) {
    PhysicalXYtoOriginXY(dx, dy, settings, location, size, resolution, origin);
  });
}

void PhysicalXYtoOriginXY(TDblPoint& p, const OriginSettings& settings, POINT location, POINT size, int resolution,
                          int origin) {
  ConvertPoint(p,
               [&](double& x, double& y) { PhysicalXYtoOriginXY(x, y, settings, location, size, resolution, origin); });
}

TDblRect GetWorldCoordinates(const CaptureStruct& capture, const CameraStruct& camera,
                             const CameraSpecialStruct& special, const DisplayStruct& display) {
  const OriginSettings settings = MakeOriginSettings(camera, special, display);
  const POINT location = capture.CaptureLoc;
  const POINT size = capture.CaptureSize;
  const int r = capture.CaptureResolution;
  double x1 = location.x;
  double y1 = location.y;
  // This is the first sensor column of the last frame pixel, not its far edge: 128 columns at r =
  // 2 span 127 * 4 = 508, not 512.
  double x2 = location.x + LastPixelOffset(size.x, r);
  double y2 = location.y + LastPixelOffset(size.y, r);
  PhysicalXYtoOriginXY(x1, y1, settings, location, size, r, display.Origin);
  PhysicalXYtoOriginXY(x2, y2, settings, location, size, r, display.Origin);
  return TDblRect(x1 * camera.PixelHScale, y1 * camera.PixelVScale, x2 * camera.PixelHScale, y2 * camera.PixelVScale);
}

}  // namespace morvane
