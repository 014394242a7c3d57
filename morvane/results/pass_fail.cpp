/*
 * Turns one frame's results into flags of -1, 0 or 1. While testing is on, each PassFailProc call
 * takes fresh copies of the settings, results and computations from the configuration object, and
 * the stage's tests then write their own flags. The Quant stage has to come first, because it
 * clears what the previous frame left, and the Complete stage last, because it sums up the flags
 * the others wrote. Lengths, areas and positions are scaled by the frame's resolution and pixel
 * scales before they meet their limits.
 */
#include "morvane/results/pass_fail.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "morvane/config/config.h"
#include "morvane/lib/number_text.h"
#include "morvane/records/messages.h"
#include "platform/ui/message_box.h"
#include "platform/win/send.h"

namespace morvane {

// Goes through the text and back, so the comparison sees the digits a user sees: 1234.56 becomes
// "1.235e+03" and returns as 1235, which passes a minimum of 1235.
double RoundedAsShown(double value) {
  char text[16];
  return std::strtod(EngNotation(value, text), nullptr);
}

}  // namespace morvane

namespace {

using morvane::RoundedAsShown;

constexpr double kPi = 3.14159265358979323846;

// With both ends off, LimitTest would return 1, so the callers ask this first and return 0 for
// "not tested".
bool Tested(const PassFailDbl& limits) { return limits.MinOn || limits.MaxOn; }

// Both ends inclusive.
int LimitTest(const PassFailDbl& limits, double value) {
  // An end that is switched off is not compared at all. With only Min on at 10, a value of 10
  // passes, 9.99 fails and no value is too large.
  if (limits.MinOn && value < limits.Min) return -1;
  if (limits.MaxOn && value > limits.Max) return -1;
  return 1;
}

// The flags the final stage walks: the 49 behind the overall flag.
constexpr int kTestFlags = 49;
// Finish copies the flag structure into an array of this many integers, so a flag added to the
// structure must also be counted in kTestFlags or the build stops here.
static_assert(sizeof(PassFailFlagStruct) == (kTestFlags + 1) * sizeof(std::int32_t));

}  // namespace

// Both pointers are kept, not owned. frameBuffer may be null, in which case Scale uses the
// configured camera; config is used without a check and must outlive this object.
TPassFail::TPassFail(TConfig* config, morvane::FrameBufferServices* frameBuffer)
    : Config(config), FrameBuffer(frameBuffer) {}

void TPassFail::PassFailProc(int stage) {
  PassFail = Config->GetPassFail();
  if (!PassFail.PassFail) {
    // Clearing here keeps flags from an earlier frame from showing after the user switches testing
    // off.
    PassFailFlag = PassFailFlagStruct{};
    return;
  }
  // Fetched again at every stage, since a later stage needs results that did not exist when the
  // earlier one ran.
  Results = Config->GetResults(false);
  Comp = Config->GetComputations();
  switch (stage) {
    case morvane::kStageQuant:
      // This is the only reset while testing is on. A test whose stage or method does not run for
      // this frame therefore stays at 0, "not tested".
      PassFailFlag = PassFailFlagStruct{};
      TestQuant();
      break;
    case morvane::kStageRoundness:
      TestRoundness();
      break;
    case morvane::kStageWidths:
      TestWidths();
      break;
    case morvane::kStageGauss:
      TestGauss();
      break;
    case morvane::kStageTophat:
      TestTophat();
      break;
    case morvane::kStageDivergence:
      PassFailFlag.pfDivergenceX = CheckPassFail(PassFail.DivergenceMajor, Results.Divergence.x);
      PassFailFlag.pfDivergenceY = CheckPassFail(PassFail.DivergenceMinor, Results.Divergence.y);
      break;
    case morvane::kStageComplete:
      Finish();
      break;
    default:
      break;
  }
}

// The helper chosen for each result fixes the unit of its limit: the total is scaled up to the
// full sensor and by energy, the fraction is held against a percentage, and peak and valley go
// through the density conversion.
void TPassFail::TestQuant() {
  const ResultsStruct::QuantStruct& quant = Results.Quant;
  PassFailFlag.Quant.pfApertureTotal = CheckPassFailTotal(PassFail.Total, quant.ApertureTotal);
  PassFailFlag.Quant.pfApertureFrac = CheckPassFailFrac(PassFail.PercentTotal, quant.ApertureFrac);
  PassFailFlag.Quant.pfPeak = CheckPassFailFluence(PassFail.PeakFluence, quant.Peak);
  PassFailFlag.Quant.pfValley = CheckPassFailFluence(PassFail.ValleyFluence, quant.Valley);
  PassFailFlag.Quant.pfCentroid = CheckPassFailCtr(PassFail.Centroid, PassFail.CentroidXLoc, PassFail.CentroidYLoc,
                                                   PassFail.CentroidRadius, quant.Centroid);
}

void TPassFail::TestRoundness() {
  PassFailFlag.Ellip.pfRotation = CheckOrientation();
  PassFailFlag.Ellip.pfRoundness = CheckPassFail(PassFail.Roundness, Results.Ellip.Roundness);
}

// CheckPassFailWidth reads Results.Ellip.Rotation, so the orientation must already be in the
// results when this stage runs.
void TPassFail::TestWidths() {
  PassFailFlag.Quant.pfBeamWidthX = CheckPassFailWidth(PassFail.Major, Results.Quant.BeamWidth.x, true);
  PassFailFlag.Quant.pfBeamWidthY = CheckPassFailWidth(PassFail.Minor, Results.Quant.BeamWidth.y, false);
  PassFailFlag.Quant.pfDiameter = CheckPassFailDiam(PassFail.Diameter, Results.Quant.Diameter);
}

void TPassFail::TestGauss() {
  const ResultsStruct::GaussStruct& gauss = Results.Gauss;
  auto& flags = PassFailFlag.Gauss;
  // The whole-beam fit shares its limits with the major axis; the separate Minor limits count only
  // for profiles. Just one of the two sets of flags is written, and the other keeps the zeros of
  // the Quant stage.
  if (Comp.GaussMethod != morvane::gauss_method::kProfiles) {
    flags.Whole.pfCentroid =
        CheckPassFailCtr(PassFail.GaussCentroid, PassFail.GaussCentroidXLoc, PassFail.GaussCentroidYLoc,
                         PassFail.GaussCentroidRadius, gauss.Whole.Centroid);
    flags.Whole.pfWidthX = CheckPassFailWidth(PassFail.GaussWidthMajor, gauss.Whole.Width.x, true);
    flags.Whole.pfWidthY = CheckPassFailWidth(PassFail.GaussWidthMinor, gauss.Whole.Width.y, false);
    flags.Whole.pfHeight = CheckPassFailFluence(PassFail.GaussHeight, gauss.Whole.Height);
    flags.Whole.pfCorrelation = CheckPassFail(PassFail.GaussCorrelation, gauss.Whole.Correlation);
    flags.Whole.pfDeviation = CheckPassFailFluence(PassFail.GaussDeviation, gauss.Whole.Deviation);
    return;
  }
  // A profile gives the centre along one axis only, so Major is tested on x and Minor on y, each
  // with its own switch and radius.
  flags.Major.pfCentroid = CheckPassFailXY(PassFail.GaussCentroid, PassFail.GaussCentroidXLoc,
                                           PassFail.GaussCentroidRadius, gauss.Major.Centroid.x, true);
  flags.Minor.pfCentroid = CheckPassFailXY(PassFail.GaussCentroidMinor, PassFail.GaussCentroidYLoc,
                                           PassFail.GaussCentroidRadiusMinor, gauss.Minor.Centroid.y, false);
  flags.Major.pfWidth = CheckPassFailWidth(PassFail.GaussWidthMajor, gauss.Major.Width.x, true);
  flags.Minor.pfWidth = CheckPassFailWidth(PassFail.GaussWidthMinor, gauss.Minor.Width.y, false);
  flags.Major.pfHeight = CheckPassFailFluence(PassFail.GaussHeight, gauss.Major.Height);
  flags.Minor.pfHeight = CheckPassFailFluence(PassFail.GaussHeightMinor, gauss.Minor.Height);
  flags.Major.pfCorrelation = CheckPassFail(PassFail.GaussCorrelation, gauss.Major.Correlation);
  flags.Minor.pfCorrelation = CheckPassFail(PassFail.GaussCorrelationMinor, gauss.Minor.Correlation);
  flags.Major.pfDeviation = CheckPassFailFluence(PassFail.GaussDeviation, gauss.Major.Deviation);
  flags.Minor.pfDeviation = CheckPassFailFluence(PassFail.GaussDeviationMinor, gauss.Minor.Deviation);
}

void TPassFail::TestTophat() {
  const ResultsStruct::TophatStruct& tophat = Results.Tophat;
  auto& flags = PassFailFlag.Tophat;
  // One fluence limit pair bounds both the maximum and the minimum.
  if (Comp.TophatMethod != morvane::tophat_method::kLines) {
    flags.Whole.pfMax = CheckPassFailFluence(PassFail.TophatFluence, tophat.Whole.Max);
    flags.Whole.pfMin = CheckPassFailFluence(PassFail.TophatFluence, tophat.Whole.Min);
    flags.Whole.pfMean = CheckPassFailFluence(PassFail.TophatMean, tophat.Whole.Mean);
    flags.Whole.pfStdDev = CheckPassFailFluence(PassFail.TophatDeviation, tophat.Whole.StdDev);
    // SDMean is a fraction while its limits are percentages, so the value is scaled before it is
    // rounded: 0.05234 is tested as 5.234.
    flags.Whole.pfSDMean = CheckPassFail(PassFail.TophatSDM, tophat.Whole.SDMean * 100);
  } else {
    flags.Major.pfMax = CheckPassFailFluence(PassFail.TophatFluence, tophat.Major.Max);
    flags.Major.pfMin = CheckPassFailFluence(PassFail.TophatFluence, tophat.Major.Min);
    flags.Major.pfMean = CheckPassFailFluence(PassFail.TophatMean, tophat.Major.Mean);
    flags.Major.pfStdDev = CheckPassFailFluence(PassFail.TophatDeviation, tophat.Major.StdDev);
    flags.Major.pfSDMean = CheckPassFail(PassFail.TophatSDM, tophat.Major.SDMean * 100);
    flags.Minor.pfMax = CheckPassFailFluence(PassFail.TophatFluenceMinor, tophat.Minor.Max);
    flags.Minor.pfMin = CheckPassFailFluence(PassFail.TophatFluenceMinor, tophat.Minor.Min);
    flags.Minor.pfMean = CheckPassFailFluence(PassFail.TophatMeanMinor, tophat.Minor.Mean);
    flags.Minor.pfStdDev = CheckPassFailFluence(PassFail.TophatDeviationMinor, tophat.Minor.StdDev);
    flags.Minor.pfSDMean = CheckPassFail(PassFail.TophatSDMMinor, tophat.Minor.SDMean * 100);
  }
  // These three are taken from the Whole results with either method, so they stand outside the
  // branch.
  flags.Whole.pfFactor = CheckPassFail(PassFail.TophatFactor, tophat.Whole.Factor);
  flags.Whole.pfEffectiveArea = CheckPassFailArea(PassFail.EffectiveArea, tophat.Whole.EffectiveArea);
  flags.Whole.pfEffectiveDiameter = CheckPassFailDiam(PassFail.EffectiveDiameter, tophat.Whole.EffectiveDiameter);
}

void TPassFail::Finish() {
  std::int32_t flags[kTestFlags + 1];
  // Copying to an array lets one loop visit every flag whatever its name. Index 0 is the overall
  // flag, which is an output, so the loop starts at 1.
  std::memcpy(flags, &PassFailFlag, sizeof flags);
  bool failed = false;
  bool passed = false;
  for (int i = 1; i <= kTestFlags; ++i) {
    failed = failed || flags[i] == -1;
    passed = passed || flags[i] == 1;
  }
  // One failure outweighs any number of passes: flags 1, 0, -1 give -1, while 1, 0, 0 give 1. If
  // nothing was tested the overall flag is 0.
  PassFailFlag.PassFail = failed ? -1 : (passed ? 1 : 0);
  // Reviewing stored frames never pulses, beeps or stops.
  if (!Config->GetRunning()) return;
  const bool act = (PassFail.WhenResults == morvane::when_results::kOnPass && passed) ||
                   (PassFail.WhenResults == morvane::when_results::kOnFail && failed);
  if (!act) return;
  if (PassFail.TTL && Config->GetVxD() != nullptr) Config->GetVxD()->TTL();
  if (PassFail.Beep)
    for (int i = 0; i < 5; ++i) MessageBeep(0xFFFFFFFF);
  // SendMessage returns only after the client window has handled the command, so the stop comes
  // last, after the pulse and the beeps.
  if (PassFail.Stop && Config->GetClient() != nullptr)
    SendMessage(Config->GetClient()->ClientHandle(), WM_COMMAND, morvane::CM_RUNSTOPPED, 0);
}

int TPassFail::CheckOrientation() const {
  if (!PassFail.Orientation) return 0;
  // The window wraps around at +-90 degrees: an orientation repeats every 180.
  const int hi = PassFail.RotateOrientation + PassFail.RotateRange;
  const int lo = PassFail.RotateOrientation - PassFail.RotateRange;
  const double theta = Results.Ellip.Rotation;
  bool pass;
  // With orientation 80 and range 20 the window is 60 to 100. The part above 90 reappears at the
  // negative end, so theta passes from 60 up or from -80 down. Orientation -80 mirrors this: it
  // passes up to -60 or from 80 on.
  if (hi <= 90 && lo >= -90)
    pass = lo <= theta && theta <= hi;
  else if (hi > 90)
    pass = theta >= lo || theta <= hi - 180;
  else
    pass = theta <= hi || theta >= lo + 180;
  return pass ? 1 : -1;
}

TPassFail::FrameScale TPassFail::Scale() {
  // The header is looked up by the number of the frame being judged, so a stored frame is scaled
  // with the settings it was captured with, even if the camera settings have changed since.
  const ZEVHeader* header = FrameBuffer != nullptr ? FrameBuffer->GetInfo(Results.FrameNumber) : nullptr;
  if (header == nullptr) {
    // Without the frame's header the configured camera and capture stand in.
    const CameraStruct camera = Config->GetCamera();
    return FrameScale{Config->GetCapture().CaptureResolution, camera.PixelHScale, camera.PixelVScale};
  }
  return FrameScale{header->Capture.CaptureResolution, header->Camera.PixelHScale, header->Camera.PixelVScale};
}

int TPassFail::CheckPassFail(const PassFailDbl& limits, double value) {
  if (!Tested(limits)) return 0;
  return LimitTest(limits, RoundedAsShown(value));
}

int TPassFail::CheckPassFailFrac(const PassFailDbl& limits, double value) {
  // Works on a copy so the on/off switches come along and the caller's limits stay as they are. A
  // limit of 80 percent becomes 0.8, and a measured fraction of 0.8649 is above it.
  PassFailDbl fraction = limits;
  fraction.Min = limits.Min * 0.01;
  fraction.Max = limits.Max * 0.01;
  return CheckPassFail(fraction, value);
}

int TPassFail::CheckPassFailFluence(const PassFailDbl& limits, double value) {
  if (!Tested(limits)) return 0;
  // Rounding comes before the conversion, so the four digits are those of the unconverted value.
  // An EnergyOfBeam of zero means no calibration, and the value is then compared without
  // conversion.
  double v = RoundedAsShown(value);
  if (Comp.EnergyOfBeam != 0.0) v *= Comp.DensityConv;
  return LimitTest(limits, v);
}

int TPassFail::CheckPassFailTotal(const PassFailDbl& limits, double value) {
  if (!Tested(limits)) return 0;
  const bool calibrated = Comp.EnergyOfBeam != 0.0;
  // An uncalibrated total is a count.
  const double v = calibrated ? RoundedAsShown(value) : std::trunc(value);
  // Each step of the resolution exponent doubles the pixel spacing along both axes, so the sum
  // stands for side * side as many full-resolution pixels. An uncalibrated 1000.7 at exponent 1 is
  // cut to 1000 and tested as 4000.
  const double side = std::ldexp(1.0, Scale().resolution);
  double k = side * side;
  if (calibrated) k *= Comp.EnergyConv;
  return LimitTest(limits, v * k);
}

int TPassFail::CheckPassFailArea(const PassFailDbl& limits, double value) {
  if (!Tested(limits)) return 0;
  const FrameScale scale = Scale();
  const double side = std::ldexp(1.0, scale.resolution);
  // Converts from pixels of the captured frame to physical area: 100 pixels at exponent 1 with
  // both scales 10 give 100 * 2 * 2 * 10 * 10 = 40000.
  return LimitTest(limits, RoundedAsShown(value) * side * side * scale.h * scale.v);
}

int TPassFail::CheckPassFailDiam(const PassFailDbl& limits, double value) {
  if (!Tested(limits)) return 0;
  const FrameScale scale = Scale();
  // A diameter has no direction, so the mean of the two pixel scales is used: 50 pixels at
  // exponent 1 with scales 10 and 12 give 50 * 2 * 11 = 1100.
  return LimitTest(limits, RoundedAsShown(value) * std::ldexp(1.0, scale.resolution) * (scale.h + scale.v) / 2);
}

int TPassFail::CheckPassFailWidth(const PassFailDbl& limits, double value, bool major) {
  if (!Tested(limits)) return 0;
  const FrameScale scale = Scale();
  const double v = RoundedAsShown(value) * std::ldexp(1.0, scale.resolution);
  // Pixels need not be square, so the width is split along the sensor's axes, each part is scaled,
  // and the length is put together again. At rotation 0 and exponent 0 with scales 10 and 12, a
  // width of 100 is 1000 along the major axis and 1200 along the minor, which lies 90 degrees
  // further.
  const double phi = (Results.Ellip.Rotation + (major ? 0.0 : 90.0)) * kPi / 180.0;
  const double dx = v * std::cos(phi) * scale.h;
  const double dy = v * std::sin(phi) * scale.v;
  return LimitTest(limits, std::sqrt(dx * dx + dy * dy));
}

int TPassFail::CheckPassFailCtr(bool on, double x, double y, double radius, TDblPoint centre) {
  if (!on) return 0;
  const FrameScale scale = Scale();
  double cx = RoundedAsShown(centre.x);
  double cy = RoundedAsShown(centre.y);
  // The order matters: frame coordinates become physical ones, then are taken relative to the
  // chosen origin, and only then are multiplied by the pixel scales, because x, y and radius are
  // given in scaled units. A centre exactly on the radius passes.
  Config->FrameXYtoPhysicalXY(cx, cy);
  Config->PhysicalXYtoOriginXY(cx, cy, Config->GetDisplay().Origin);
  const double dx = cx * scale.h - x;
  const double dy = cy * scale.v - y;
  return std::sqrt(dx * dx + dy * dy) > radius ? -1 : 1;
}

int TPassFail::CheckPassFailXY(bool on, double location, double radius, double measured, bool x) {
  if (!on) return 0;
  const FrameScale scale = Scale();
  // The conversions take a pair, so the axis that was not measured goes in as zero and its result
  // is ignored.
  double mx = x ? measured : 0.0;
  double my = x ? 0.0 : measured;
  Config->FrameXYtoPhysicalXY(mx, my);
  Config->PhysicalXYtoOriginXY(mx, my, Config->GetDisplay().Origin);
  const double m = x ? mx * scale.h : my * scale.v;
  return std::fabs(RoundedAsShown(location) - m) > radius ? -1 : 1;
}
