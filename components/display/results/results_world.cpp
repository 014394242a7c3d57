// World units and result texts, the energy calibration and the laser
// monitor's pass/fail flags.
#include <cmath>
#include <numbers>

#include "components/display/results/results.h"
#include "platform/vcl/sys_utils.h"

namespace components::display {

namespace {

// Indexed by the energy unit: 0 to 5 are powers, 6 to 11 energies. The leading space is part of
// the text because it is appended straight to the number. A hex escape swallows the hex digits
// that follow it, so a unit starting with a letter from A to F would have to be split into two
// literals.
constexpr const char* kEnergyUnitTexts[12] = {" kW", " W", " mW", " \xB5W", " nW", " pW",
                                              " kJ", " J", " mJ", " \xB5J", " nJ", " pJ"};
constexpr const char* kPixelUnitTexts[4] = {"PX", "\xB5m", "mm", "m"};

// Returns a reference into the pair, and WorldStringResults holds its address until the text is
// formatted, so the pair must be a lasting object and not a temporary.
const std::string& Pick(const FormatPair& f, bool precise) { return precise ? f.precise : f.normal; }

}  // namespace

double TResults::WorldResults(double x, int code) {
  // Each step of CaptureResolution doubles the side of a frame pixel: at 2, a is 4 and one frame
  // pixel covers 4 x 4 full-resolution pixels.
  const double a = std::ldexp(1.0, CaptureResolution);
  const double h = a * PixelHScale, v = a * PixelVScale;
  const double c = PixelUnits == pixel_units::kMillimetres ? 1000.0 : 1.0;
  switch (code) {
    case 'x':
    case 'y':
    case 'm':
    case 'X':
    case 'Y':
      return x * v / c;
    case 'a':
      // Both sides are divided by c, so square millimetres take the factor twice: at full
      // resolution, 100 pixels of 10 by 10 micrometres give 100 x 0.01 x 0.01 = 0.01.
      return x * h / c * v / c;
    case 'e':
      // Dividing by 128 gives counts, and a * a weighs a coarser pixel by the full-resolution
      // pixels it covers. With a = 2 and EnergyConv = 0.125, a sum of 1280 gives 10 x 4 x 0.125 =
      // 5.
      return x / 128.0 * a * a * EnergyConv;
    case 'd':
      // There is no a * a here: energy and area both grow with it, so it cancels in a density.
      return x / 128.0 * DensityConv;
    case 'b':
      return x / 128.0;
    case 'f':
      return x;
    case 'g':
      return x * (1.0 / std::numbers::pi) * 180.0;
    case 'v':
      return x * 1000.0;
    case 'z':
      // A StepsMM of 0 gives infinity or NaN, which WorldStringResults then shows as
      // kNoResultText.
      return x / StepsMM;
    case 'n':
      return std::fabs(x);
    default:
      return -1.0;
  }
}

double TResults::FrameResults(double x, int code) {
  // The current frame's resolution; none set reads as full resolution.
  const VCLHeader* header = Frame != nullptr ? Frame->GetHeader() : nullptr;
  const double a = std::ldexp(1.0, header != nullptr ? header->CaptureResolution : 0);
  const double h = a * PixelHScale, v = a * PixelVScale, m = (h + v) * 0.5;
  const double k = PixelUnits == pixel_units::kMillimetres ? 1000.0 : 1.0;
  switch (code) {
    case 'e':
      // Undoes the energy conversion: with a = 2 and EnergyConv = 0.125, 5 goes back to 5 x 128 /
      // 2 / 2 / 0.125 = 1280.
      return x * 128.0 / a / a / EnergyConv;
    case 'd':
      return x * 128.0 / DensityConv;
    case 'x':
      return x / h * k;
    case 'X':
    case 'Y':
    case 'y':
      return x / v * k;
    case 'm':
      return x / m * k;
    case 'a':
      return x / h / v;
    case 'b':
      return x * 128.0;
    case 'g':
      return x * std::numbers::pi * (1.0 / 180.0);
    case 'v':
      return x * 0.001;
    case 'z':
      return x * StepsMM;
    case 'f':
    // WorldResults drops the sign of a filter density and it cannot be recovered, so the value
    // passes through unchanged.
    case 'n':
      return x;
    default:
      return -1.0;
  }
}

// Expects x in world units already; code selects only the number format and the unit. Blooming,
// fractions, table positions and filter densities get no unit even when units is true, and
// divergence, table position and filter density have a single format whatever precise says.
std::string TResults::WorldStringResults(double x, int code, bool units, bool precise) {
  const std::string* pattern = nullptr;
  std::string unit;
  switch (code) {
    case 'x':
    case 'y':
    case 'm':
    case 'X':
    case 'Y':
      pattern = &Pick(LengthFormat, precise);
      unit = PixelUnitsText;
      break;
    case 'a':
      pattern = &Pick(AreaFormat, precise);
      unit = PixelUnitsText + "\xB2";
      break;
    case 'e':
      pattern = &Pick(EnergyFormat, precise);
      unit = EnergyUnitsText;
      break;
    case 'd':
      pattern = &Pick(DensityFormat, precise);
      unit = DensityUnitsText;
      break;
    case 'b':
      pattern = &Pick(BloomingFormat, precise);
      break;
    case 'f':
      pattern = &Pick(FractionFormat, precise);
      break;
    case 'g':
      pattern = &Pick(AngleFormat, precise);
      unit = "\xB0";
      break;
    case 'v':
      pattern = &DivergenceFormat;
      unit = "mrad";
      break;
    case 'z':
      pattern = &ZLocationFormat;
      break;
    case 'n':
      pattern = &NDFilterFormat;
      break;
    default:
      // An unknown code leaves before the finite check, so its text is empty even for NaN.
      return {};
  }
  // A result that could not be computed is no number.
  if (!std::isfinite(x)) return kNoResultText;
  std::string text = vcl::FormatFloat(*pattern, x);
  if (units) text += unit;
  return text;
}

// clang-format off
std::string TResults::WorldStringEnergy(double x, bool u, bool p) { return WorldStringResults(x, 'e', u, p); }
std::string TResults::WorldStringDensity(double x, bool u, bool p) { return WorldStringResults(x, 'd', u, p); }
std::string TResults::WorldStringLocationX(double x, bool u, bool p) { return WorldStringResults(x, 'x', u, p); }
std::string TResults::WorldStringLocationY(double x, bool u, bool p) { return WorldStringResults(x, 'y', u, p); }
std::string TResults::WorldStringDiameter(double x, bool u, bool p) { return WorldStringResults(x, 'm', u, p); }
std::string TResults::WorldStringAngle(double x, bool u, bool p) { return WorldStringResults(x, 'g', u, p); }
std::string TResults::WorldStringFraction(double x, bool u, bool p) { return WorldStringResults(x, 'f', u, p); }
std::string TResults::WorldStringDivergence(double x, bool u, bool p) { return WorldStringResults(x, 'v', u, p); }
std::string TResults::WorldStringBlooming(double x, bool u, bool p) { return WorldStringResults(x, 'b', u, p); }
std::string TResults::WorldStringArea(double x, bool u, bool p) { return WorldStringResults(x, 'a', u, p); }
std::string TResults::WorldStringZLocation(double x, bool u, bool p) { return WorldStringResults(x, 'z', u, p); }
std::string TResults::WorldStringNDFilter(double x, bool u, bool p) { return WorldStringResults(x, 'n', u, p); }

// The overloads on a record read Value, store WorldValue and format that stored number in the
// normal precision. Value must be final before the call, and a later change of scale, unit or
// calibration needs another call to refresh the record.
void TResults::WorldStringEnergy(doubleStruct& d, bool u) { d.WorldValue = WorldResults(d.Value, 'e'); d.Text = WorldStringEnergy(d.WorldValue, u, false); }
void TResults::WorldStringDensity(doubleStruct& d, bool u) { d.WorldValue = WorldResults(d.Value, 'd'); d.Text = WorldStringDensity(d.WorldValue, u, false); }
void TResults::WorldStringLocationX(doubleStruct& d, bool u) { d.WorldValue = WorldResults(d.Value, 'x'); d.Text = WorldStringLocationX(d.WorldValue, u, false); }
void TResults::WorldStringLocationY(doubleStruct& d, bool u) { d.WorldValue = WorldResults(d.Value, 'y'); d.Text = WorldStringLocationY(d.WorldValue, u, false); }
void TResults::WorldStringDiameter(doubleStruct& d, bool u) { d.WorldValue = WorldResults(d.Value, 'm'); d.Text = WorldStringDiameter(d.WorldValue, u, false); }
void TResults::WorldStringAngle(doubleStruct& d, bool u) { d.WorldValue = WorldResults(d.Value, 'g'); d.Text = WorldStringAngle(d.WorldValue, u, false); }
void TResults::WorldStringFraction(doubleStruct& d, bool u) { d.WorldValue = WorldResults(d.Value, 'f'); d.Text = WorldStringFraction(d.WorldValue, u, false); }
void TResults::WorldStringDivergence(doubleStruct& d, bool u) { d.WorldValue = WorldResults(d.Value, 'v'); d.Text = WorldStringDivergence(d.WorldValue, u, false); }
void TResults::WorldStringBlooming(doubleStruct& d, bool u) { d.WorldValue = WorldResults(d.Value, 'b'); d.Text = WorldStringBlooming(d.WorldValue, u, false); }
void TResults::WorldStringArea(doubleStruct& d, bool u) { d.WorldValue = WorldResults(d.Value, 'a'); d.Text = WorldStringArea(d.WorldValue, u, false); }
void TResults::WorldStringZLocation(doubleStruct& d, bool u) { d.WorldValue = WorldResults(d.Value, 'z'); d.Text = WorldStringZLocation(d.WorldValue, u, false); }
void TResults::WorldStringNDFilter(doubleStruct& d, bool u) { d.WorldValue = WorldResults(d.Value, 'n'); d.Text = WorldStringNDFilter(d.WorldValue, u, false); }
// clang-format on

void TResults::WorldString(ResultsStruct* r, bool units) {
  if (r == nullptr) return;
  // The caller's choice of units reaches only the totals, peak, valley, centroid and peak
  // location; the results after them pass true.
  WorldStringEnergy(r->FrameTotal, units);
  WorldStringEnergy(r->ApertureTotal, units);
  WorldStringDensity(r->Peak, units);
  WorldStringDensity(r->Valley, units);
  WorldStringLocationX(r->CentroidX, units);
  WorldStringLocationY(r->CentroidY, units);
  WorldStringLocationX(r->PeakLocX, units);
  WorldStringLocationY(r->PeakLocY, units);
  WorldStringLocationX(r->BeamWidthX, true);
  WorldStringLocationY(r->BeamWidthY, true);
  WorldStringDiameter(r->Diameter, true);
  // Must follow the diameter's conversion, which writes the text. Only the text is replaced;
  // WorldValue keeps its number for a beam that is not round.
  if (!r->Circular) r->Diameter.Text = kNoResultText;
  WorldStringAngle(r->Rotation, true);
  WorldStringFraction(r->Ellipticity, true);
  WorldStringFraction(r->Eccentricity, true);
  WorldStringDivergence(r->DivergenceX, true);
  WorldStringDivergence(r->DivergenceY, true);
  WorldStringBlooming(r->BloomingTop, true);
  WorldStringBlooming(r->BloomingBottom, true);
  WorldStringEnergy(r->EffectivePower, true);
  WorldStringFraction(r->FractionalPower, true);
  WorldStringArea(r->CrossSectionalArea, true);
  WorldStringArea(r->EffectiveIrradiationArea, true);
  WorldStringDensity(r->EffectiveAveragePower, true);
  WorldStringFraction(r->FlatnessFactor, true);
  WorldStringFraction(r->BeamUniformity, true);
  WorldStringFraction(r->PlateauUniformity, true);
  WorldStringFraction(r->EdgeSteepness, true);
  WorldStringDensity(r->Min, true);
  WorldStringDensity(r->Max, true);
  WorldStringLocationX(r->GaussCentroidX, true);
  WorldStringLocationY(r->GaussCentroidY, true);
  WorldStringLocationX(r->GaussWidthX, true);
  WorldStringLocationY(r->GaussWidthY, true);
  WorldStringDensity(r->GaussHeight, true);
  WorldStringFraction(r->GaussDeviation, true);
  WorldStringFraction(r->GaussGoodness, true);
  WorldStringZLocation(r->ZLocation, true);
  WorldStringNDFilter(r->FilterA, true);
  WorldStringNDFilter(r->FilterB, true);
  WorldStringNDFilter(r->Filter, true);
}

void TResults::SetPixelHScale(double s) {
  // Zero is refused because the density factor and FrameResults divide by the scale.
  if (s == 0.0) return;
  PixelHScale = s;
  // DensityConv depends on the pixel area, so the calibration is worked out again with the same
  // energy.
  SetCalibratedEnergy(CalibratedEnergy);
}

void TResults::SetPixelVScale(double s) {
  if (s == 0.0) return;
  PixelVScale = s;
  SetCalibratedEnergy(CalibratedEnergy);
}

// Needs no new calibration: densities are per square centimetre whatever length unit is shown.
void TResults::SetPixelUnits(TPixelUnits u) {
  PixelUnits = u;
  if (u <= pixel_units::kMetres) PixelUnitsText = kPixelUnitTexts[u];
}

void TResults::SetCalibratedEnergy(double e) {
  CalibratedEnergy = e;
  if (e != 0.0 && CalibratedTotal > 0.0) {
    const double a = std::ldexp(1.0, CaptureResolution);
    // Solved from the energy conversion in WorldResults so that CalibratedTotal reads as e: with e
    // = 5, a total of 1280 and a = 2, 5 / 5120 x 128 = 0.125.
    EnergyConv = e / (CalibratedTotal * a * a) * 128.0;
    // Square micrometres to square centimetres.
    DensityConv = EnergyConv / (PixelHScale * PixelVScale) * 1e8;
  } else {
    // Factors of 1 leave results in counts and keep the divisions in FrameResults defined.
    EnergyConv = 1.0;
    DensityConv = 1.0;
  }
  // Number formats and unit texts depend on whether CalibratedEnergy is 0, so they are rebuilt
  // after it changes.
  SetCalibratedEnergyUnits(CalibratedEnergyUnits);
}

void TResults::SetCalibratedTotal(double t) {
  CalibratedTotal = t;
  SetCalibratedEnergy(CalibratedEnergy);
}

void TResults::SetCalibratedFrameEnergy(double e) {
  const VCLHeader* header = Frame != nullptr ? Frame->GetHeader() : nullptr;
  if (header == nullptr) return;
  // Stored first, because SetCalibratedEnergy divides by it. The energy e therefore stands for
  // what lies inside the frame's measurement region, not for the whole frame.
  CalibratedTotal = header->Results.ApertureTotal.Value;
  SetCalibratedEnergy(e);
}

void TResults::SetCalibratedEnergyUnits(TEnergyUnits u) {
  CalibratedEnergyUnits = u;
  // A value past the table's 12 entries leaves the former text in place.
  if (u < 12) CalibratedUnitsText = kEnergyUnitTexts[u];
  if (CalibratedEnergy != 0.0) {
    const std::string d(1, vcl::FormatSettings.DecimalSeparator);
    // With a point as separator this is 0.000e+00, which shows 1234 as 1.234e+03.
    const std::string p5 = "0" + d + "000e+00";
    EnergyFormat = {p5, p5};
    DensityFormat = {p5, p5};
    EnergyUnitsText = CalibratedUnitsText;
    DensityUnitsText = CalibratedUnitsText + "/cm\xB2";
  } else {
    const std::string g(1, vcl::FormatSettings.ThousandSeparator);
    const std::string d(1, vcl::FormatSettings.DecimalSeparator);
    // With a comma and a point as separators, #,##0 shows 12345 as 12,345; densities add two
    // decimals, or three when precise.
    const std::string p1 = "#" + g + "##0";
    EnergyFormat = {p1, p1};
    DensityFormat = {p1 + d + "00", p1 + d + "000"};
    // Left empty so that a request for units adds nothing to plain counts.
    EnergyUnitsText.clear();
    DensityUnitsText.clear();
  }
}

// Returns 0 when no test is switched on, 1 when the value passes those that are, and -1 at the
// first failure. A value equal to a limit passes.
int TResults::MonitorPassFail(bool useMin, bool useMax, double min, double max, bool usePercent, double percent,
                              double value, double reference) {
  if (!useMin && !useMax && !usePercent) return 0;
  // Written as a negation so that NaN fails the minimum.
  if (useMin && !(value >= min)) return -1;
  if (useMax && value > max) return -1;
  if (!usePercent) return 1;
  // The band lies around the reference: 10 percent of 200 allows about 180 to 220, so 225 fails.
  const double g = percent * 0.01;
  if ((1.0 - g) * reference > value || (1.0 + g) * reference < value) return -1;
  return 1;
}

void TResults::FalcMonitorCompute(TVCLFrame<int>* frame) {
  VCLHeader* h = frame != nullptr ? frame->GetHeader() : nullptr;
  if (h == nullptr) return;
  // Cleared before the reference is looked up, so a frame without a complete reference ends with
  // these flags at 0 and not with those of an earlier pass.
  h->FlagPass = h->FlagFail = 0;
  h->FlagFrameTotal = h->FlagBeamWidthX = h->FlagBeamWidthY = 0;
  h->FlagDivergenceX = h->FlagDivergenceY = h->FlagEffectiveArea = 0;
  // No run handed over reads as an incomplete reference.
  const VCLHeader* r = FrameArray != nullptr && FrameArray[0] != nullptr ? FrameArray[0]->GetHeader() : nullptr;
  if (r == nullptr || (r->Flags & kFlagComplete) == 0) return;
  struct Test {
    // The slot in MonitorTests, which differs from the row's place in the table below.
    int index;
    doubleStruct ResultsStruct::*member;
    // Decides whether the limits are compared with WorldValue or with the frame value. Nothing is
    // converted here, so rows with true need the world values of both frames filled in beforehand.
    bool world;
    std::int32_t VCLHeader::*flag;
  };
  static constexpr Test kTests[6] = {
      {0, &ResultsStruct::ApertureTotal, false, &VCLHeader::FlagFrameTotal},
      {3, &ResultsStruct::BeamWidthX, true, &VCLHeader::FlagBeamWidthX},
      {4, &ResultsStruct::BeamWidthY, true, &VCLHeader::FlagBeamWidthY},
      {1, &ResultsStruct::DivergenceX, true, &VCLHeader::FlagDivergenceX},
      {2, &ResultsStruct::DivergenceY, true, &VCLHeader::FlagDivergenceY},
      {5, &ResultsStruct::EffectiveIrradiationArea, false, &VCLHeader::FlagEffectiveArea},
  };
  for (const Test& t : kTests) {
    const MonitorTestStruct& m = MonitorTests[t.index];
    const doubleStruct& value = h->Results.*t.member;
    const doubleStruct& reference = r->Results.*t.member;
    const int result =
        MonitorPassFail(m.UseMin, m.UseMax, m.Min, m.Max, m.UsePercent, m.Percent,
                        t.world ? value.WorldValue : value.Value, t.world ? reference.WorldValue : reference.Value);
    // The single flag keeps 0 for a test not switched on, and such a test enters neither count.
    h->*t.flag = result;
    if (result == 1) h->FlagPass += 1;
    // Counts downwards: four passes and two failures give FlagPass 4 and FlagFail -2.
    if (result == -1) h->FlagFail -= 1;
  }
}

}  // namespace components::display
