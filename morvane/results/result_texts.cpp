// The value and unit texts of one row, by its kind.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "morvane/config/config.h"
#include "morvane/lib/number_text.h"
#include "morvane/results/result_rows.h"
#include "morvane/results/units.h"

namespace morvane {
namespace {

constexpr double kTextsPi = 3.14159265358979323846;
constexpr double kMilliradiansPerRadian = 1000.0;
// Fixed-point texts longer than a value column falls back to the
// engineering text: values from loaded frame headers or from a degenerate
// fit can have hundreds of digits.
constexpr int kLongestFixed = 31;

char* Engineering(double value, char* text) { return EngNotation(value, text); }

// snprintf returns the length the whole text would have, even when it had to cut it, so an
// oversized number is noticed here. A text of 31 characters is kept and one of 32 goes to the
// engineering form.
char* Fixed(const char* format, double value, char* text) {
  char fixed[kRowText];
  const int length = std::snprintf(fixed, sizeof fixed, format, value);
  if (length < 0 || length > kLongestFixed) return Engineering(value, text);
  std::memcpy(text, fixed, static_cast<std::size_t>(length) + 1);
  return text;
}

// The magnitude to two decimals, without a sign.
char* TwoDecimals(double value, char* text) { return Fixed("%.2f", std::fabs(value), text); }

// The length of (v cos t * h, v sin t * v) with t in degrees.
double Along(double value, double degrees, double h, double v) {
  // The two components are scaled separately because pixels need not be square. A value of 10 at
  // 90 degrees with h = 2 and v = 3 gives 30.
  const double t = degrees * kTextsPi / 180.0;
  return std::hypot(value * std::cos(t) * h, value * std::sin(t) * v);
}

}  // namespace

// The resolution stored with the shown frame comes first, since the capture setting may have
// changed after that frame was taken; the setting serves only when no header is found. A
// resolution of 2 gives 4.
double ResultRows::FrameScale() {
  const ZEVHeader* header = FrameBuffer != nullptr ? FrameBuffer->GetInfo(Copies.Results.FrameNumber) : nullptr;
  const int resolution = header != nullptr ? header->Capture.CaptureResolution : Config->GetCapture().CaptureResolution;
  return std::ldexp(1.0, resolution);
}

char* ResultRows::ValueString(const ItemDisplay* item, char* text) {
  text[0] = '\0';
  const double v = item->Value != nullptr ? item->Value(Copies) : 0.0;
  // UnitsString makes the same test, so that a number and its unit change over together.
  const bool calibrated = Computations.EnergyOfBeam != 0.0;
  switch (item->ValueType) {
    case kKindHeading:
      std::snprintf(text, kRowText, "%s", "--------------------------------------------------");
      break;
    case kKindEnergy: {
      // A total covers an area, so the scale counts once for each axis: a scale of 2 multiplies it
      // by 4.
      const double s = FrameScale();
      if (calibrated)
        Engineering(v * s * s * Computations.EnergyConv, text);
      else
        Fixed("%.0f", v * s * s, text);
      break;
    }
    case kKindDensity:
      Engineering(calibrated ? v * Computations.DensityConv : v, text);
      break;
    case kKindWidthX:
    case kKindWidthY: {
      const double rotation = Copies.Results.Ellip.Rotation + (item->ValueType == kKindWidthY ? 90.0 : 0.0);
      Engineering(Along(v * FrameScale(), rotation, Camera.PixelHScale, Camera.PixelVScale), text);
      break;
    }
    case kKindSteps:
      Fixed("%.2f", v / M2.StepsMM, text);
      break;
    case kKindCount:
      std::snprintf(text, kRowText, "%d", static_cast<int>(v));
      break;
    case kKindDivergence:
    case kKindWaistX:
    case kKindWaistY:
      Engineering(v, text);
      break;
    case kKindBPP:
      // The fit keeps millimetre x radian (outside clients read it so); the
      // row's unit is "mm mrad".
      Engineering(v * kMilliradiansPerRadian, text);
      break;
    case kKindM2:
      // K is the reciprocal, so an M2 of 1.25 reads "0.80". A zero value stays "0.00" instead of
      // being divided by.
      if (M2.KDisplay)
        TwoDecimals(v != 0.0 ? 1.0 / v : 0.0, text);
      else
        TwoDecimals(v, text);
      break;
    case kKindLength:
      // The sign is kept here, so a negative waist location shows as such, whereas
      // kKindTwoDecimals drops it.
      Fixed("%.2f", v, text);
      break;
    case kKindTwoDecimals:
      TwoDecimals(v, text);
      break;
    case kKindEmpty:
      break;
    default:
      std::snprintf(text, kRowText, "%s", "ERROR");
      break;
  }
  return text;
}

char* ResultRows::UnitsString(const ItemDisplay* item, char* text) {
  text[0] = '\0';
  const bool calibrated = Computations.EnergyOfBeam != 0.0;
  const char* unit = "";
  switch (item->ValueType) {
    case kKindHeading:
      unit = "---------------";
      break;
    case kKindEnergy:
      if (calibrated && Units != nullptr) unit = Units->GetEnergyUnits(Computations.EnergyUnits);
      break;
    case kKindDensity:
      if (calibrated && Units != nullptr) unit = Units->GetDensityUnits(Computations.EnergyUnits, Camera.PixelUnits);
      break;
    case kKindWidthX:
    case kKindWidthY:
    case kKindWaistX:
    case kKindWaistY:
      if (Units != nullptr) unit = Units->GetPixelUnits(Camera.PixelUnits);
      break;
    // Divergences and lengths use fixed unit numbers and so do not follow the pixel unit chosen
    // for the camera.
    case kKindDivergence:
      if (Units != nullptr) unit = Units->GetPixelUnits(7);
      break;
    case kKindBPP:
      unit = "mm mrad";
      break;
    case kKindLength:
      if (Units != nullptr) unit = Units->GetPixelUnits(2);
      break;
    default:
      break;
  }
  // The fifteen dashes of a heading just fill the text with its terminator; a longer unit name is
  // cut.
  std::snprintf(text, kUnitText, "%s", unit);
  return text;
}

}  // namespace morvane
