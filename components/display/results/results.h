// TResults: the results component. A host hands it one frame at a time
// (SetFrame); it fixes the frame's measurement region, measures the frame
// inside it (totals, peak and valley, centroid, azimuth, widths by second
// moments, knife edge or variable aperture, ellipticity, divergence,
// blooming), keeps the results in `Results` and writes them into the frame's
// header.
//
//   TResults results(owner);
//   results.AzimuthMode = 1;
//   results.SetFrame(frame);               // frame: complete, flag 0x10
//   double w = results.Results.BeamWidthX.Value;
//
// Results are in frame units until WorldString converts them to world units
// and texts (results_world.cpp, with the energy calibration and the monitor
// test). The Gaussian fit (results_gauss.cpp), the caustic fit of a run
// (results_m2.cpp, SetFrameArray) and the statistics over runs
// (results_statistics.cpp) follow, and the top-hat figures (tophat.cpp).
//
// Frames wider or taller than 2,048 pixels are not measured: their results
// stay as the reset left them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "components/display/results/profiles.h"
#include "components/display/frame/frame.h"
#include "components/display/frame/results_records.h"
#include "components/display/results/moments.h"
#include "components/display/results/span_table.h"
#include "platform/vcl/component.h"
#include "platform/vcl/graphics.h"
#include "components/shared/registry/reg_util.h"

namespace components::display {

using TEnergyUnits = std::uint8_t;
using TPixelUnits = std::uint8_t;

// Values of TResults::PixelUnits (those with a text of their own).
namespace pixel_units {
inline constexpr TPixelUnits kPixels = 0;
inline constexpr TPixelUnits kMicrometres = 1;
inline constexpr TPixelUnits kMillimetres = 2;
inline constexpr TPixelUnits kMetres = 3;
}  // namespace pixel_units

// Values of TResults::AzimuthMode: when the widths follow the beam's axes.
namespace azimuth_mode {
inline constexpr std::uint8_t kFixedAxes = 0;
inline constexpr std::uint8_t kAlways = 1;
inline constexpr std::uint8_t kWhenNotRound = 2;
}  // namespace azimuth_mode

// Values of TResults::BeamWidthMethod: the widths besides the second moments.
namespace beam_width_method {
inline constexpr std::uint8_t kSecondMoment = 0;
inline constexpr std::uint8_t kKnifeEdge = 1;
inline constexpr std::uint8_t kVariableAperture = 2;
}  // namespace beam_width_method

// Values of TResults::TophatMethod: how the top-hat threshold is set.
namespace tophat_method {
inline constexpr std::uint8_t kPeakFraction = 0;  // Peak x TophatFraction
inline constexpr std::uint8_t kLevel = 1;         // TophatLevel x 128
}  // namespace tophat_method

// A pattern member's normal and precise pattern.
struct FormatPair {
  std::string normal;
  std::string precise;
};

class TResults : public vcl::TComponent {
 public:
  explicit TResults(vcl::TComponent* owner);
  ~TResults() override;
  std::string ClassName() const override { return "TResults"; }

  // The per-frame entry: the results of `frame` (null: reset only).
  void SetFrame(TVCLFrame<int>* frame);
  // The entry of a run: frames[1 ..] up to the first null; frames[0] is the
  // run's reference frame. True when a caustic fit was made.
  bool SetFrameArray(TVCLFrame<int>** frames);

  // The stages of one frame.
  void Compute(TVCLFrame<int>* frame);
  void AperEndPointList();
  void FirstMoment();
  void AzimuthAngle(bool useThreshold);
  void Ellip();
  void Divergence();
  void Bloom();
  void SecondMoment();
  void MajorMinorColumns();
  void KnifeEdge();
  void VariableApertureWidth();
  void VariableApertureDiameter();
  // Which widths the stages above give a frame with the current options:
  // "second moments", "knife edge 10-90 %" (the clip levels),
  // "variable aperture 95.4 %", or "none" (no automatic aperture and no
  // width method). `circular`: the frame's beam counts as round.
  std::string WidthDefinition(bool circular) const;

  // Region builders over the current frame's rows and columns.
  void GetRegion(ApertureStruct& aperture, int spans[][2]);
  void GetEllipseRegion(ApertureStruct& aperture, int spans[][2]);
  void GetRectangleRegion(ApertureStruct& aperture, int spans[][2]);
  void GetCircleRegion(ApertureStruct& aperture, int spans[][2]);

  // Later stages of SetFrame and SetFrameArray.
  void ComputeTophat();
  void ComputeGauss();
  void WorldString(ResultsStruct* results, bool all);
  void FalcMonitorCompute(TVCLFrame<int>* frame);
  void M2RealTime(TVCLFrame<int>* frame);
  bool M2Process(int frames, bool removeOutliers);
  void ClearM2Results();  // every field of the run's caustic results zero

  // World units and result texts (results_world.cpp).
  double WorldResults(double x, int code);
  double FrameResults(double x, int code);
  std::string WorldStringResults(double x, int code, bool units, bool precise);
  std::string WorldStringEnergy(double x, bool units, bool precise);
  std::string WorldStringDensity(double x, bool units, bool precise);
  std::string WorldStringLocationX(double x, bool units, bool precise);
  std::string WorldStringLocationY(double x, bool units, bool precise);
  std::string WorldStringDiameter(double x, bool units, bool precise);
  std::string WorldStringAngle(double x, bool units, bool precise);
  std::string WorldStringFraction(double x, bool units, bool precise);
  std::string WorldStringDivergence(double x, bool units, bool precise);
  std::string WorldStringBlooming(double x, bool units, bool precise);
  std::string WorldStringArea(double x, bool units, bool precise);
  std::string WorldStringZLocation(double x, bool units, bool precise);
  std::string WorldStringNDFilter(double x, bool units, bool precise);
  void WorldStringEnergy(doubleStruct& d, bool units);
  void WorldStringDensity(doubleStruct& d, bool units);
  void WorldStringLocationX(doubleStruct& d, bool units);
  void WorldStringLocationY(doubleStruct& d, bool units);
  void WorldStringDiameter(doubleStruct& d, bool units);
  void WorldStringAngle(doubleStruct& d, bool units);
  void WorldStringFraction(doubleStruct& d, bool units);
  void WorldStringDivergence(doubleStruct& d, bool units);
  void WorldStringBlooming(doubleStruct& d, bool units);
  void WorldStringArea(doubleStruct& d, bool units);
  void WorldStringZLocation(doubleStruct& d, bool units);
  void WorldStringNDFilter(doubleStruct& d, bool units);
  void SetPixelHScale(double s);
  void SetPixelVScale(double s);
  void SetPixelUnits(TPixelUnits u);

  // Energy calibration and the laser monitor (results_world.cpp).
  void SetCalibratedEnergy(double e);
  void SetCalibratedTotal(double t);
  void SetCalibratedFrameEnergy(double e);
  void SetCalibratedEnergyUnits(TEnergyUnits u);
  int MonitorPassFail(bool useMin, bool useMax, double min, double max, bool usePercent, double percent, double value,
                      double reference);

  // Statistics of the caustic results over runs (results_statistics.cpp).
  void Accumulate(StatStruct& s, int n, double x);
  void Accumulate(LongStatStruct& s, int n, double x);
  void Accumulate(PointStatStruct& s, int n, TDblPoint p);
  void Accumulate(PointStatStruct& s, int n, vcl::TPoint p);
  void ResetStatistics();
  void AddStatistics();

  // The caustic fit (results_m2.cpp). Arrays are indexed from 1.
  bool M2Calculation(int count);
  void M2Sigma(int count);
  bool M2OutlierRemover(int count, int depth);
  // Its start's waist, where the parabola has none, is the root of the
  // radicand's absolute value (numeric::WaistStart::kRootOfMagnitude).
  static void quick_fit(double* w, double* z, int n, double* a);
  static void m2fit(double* a, double* w, double* z, int n);

  double ClipLow = 0.1;
  double ClipHigh = 0.9;
  double Multiplier = 1.561;
  double AutoApertureMult = 2.0;
  components::shared::TRegUtil* RegUtil = nullptr;  // owned; run time only
  TVCLFrame<int>* Frame = nullptr;                  // not owned
  TVCLFrame<int>** FrameArray = nullptr;
  std::int32_t NumberOfFrames = 0;
  bool AutoAperture = true;
  ApertureStruct Aperture;
  std::uint8_t AzimuthMode = azimuth_mode::kFixedAxes;
  std::uint8_t BeamWidthMethod = beam_width_method::kSecondMoment;
  bool Tophat = false;
  std::uint8_t TophatMethod = tophat_method::kPeakFraction;
  double TophatThreshold = 0.0;
  double TophatFraction = 0.05;
  double TophatLevel = 12.0;
  bool Gauss = false;
  double CalibratedEnergy = 0.0;
  double CalibratedTotal = 0.0;
  double EnergyConv = 1.0;
  double DensityConv = 1.0;
  FormatPair EnergyFormat;
  FormatPair DensityFormat;
  std::string EnergyUnitsText;
  std::string DensityUnitsText;
  TEnergyUnits CalibratedEnergyUnits = 1;
  std::string CalibratedUnitsText;
  std::int32_t CaptureResolution = 0;
  double PixelHScale = 1.0;
  double PixelVScale = 1.0;
  TPixelUnits PixelUnits = pixel_units::kPixels;
  std::string PixelUnitsText;
  FormatPair LengthFormat;
  std::string DivergenceFormat;
  FormatPair FractionFormat;
  FormatPair AngleFormat;
  FormatPair BloomingFormat;
  FormatPair AreaFormat;
  std::string ZLocationFormat;
  std::string NDFilterFormat;
  std::int32_t StepsMM = 50;
  double WaveLength = 632.0;
  double FocalLength = 500.0;
  bool OutlierRemove = false;
  std::int32_t OutlierLevel = 0;
  double OutlierThreshold = 1.0;
  double ZOffset = 0.0;
  double M2WidthX[101] = {};
  double M2WidthY[101] = {};
  double M2Z[101] = {};
  M2ResultsStruct M2Results;
  M2StatisticsStruct Statistics;
  MonitorTestStruct MonitorTests[6] = {};
  bool StatisticsOverflow = false;
  bool Monitor = false;
  VCLHeader* CurrentHeader = nullptr;
  double ProfileX[kProfileBins] = {};
  std::int32_t ProfileXCentre = 0;
  double ProfileY[kProfileBins] = {};
  std::int32_t ProfileYCentre = 0;
  int Spans[kSpanRows][2] = {};
  ResultsStruct Results;
  std::function<void(std::int32_t)> OnProgress;

 private:
  // The current frame's pixels; not measurable when none or too large.
  PixelFrame Pixels() const;
  void MakePatterns();
  void FirstMomentOver(Outside outside);
  void StoreFirstMoment(const FirstMomentSums& sums);
  // Widths measured across a profile's lines into BeamWidthX and
  // BeamWidthY: the lines' spacing and the pixel's aspect taken out.
  void StoreProfileWidths(double across_x, double across_y);
  void StatisticsOverflowed();
  const VCLHeader* RunHeader(int i) const;
  VCLHeader* RunHeader(int i);

  // The caustic fit's parameters per axis, [1] W0, [2] divergence, [3] z0,
  // and the widths' deviations from the fit (micrometres). Kept per
  // component, so two components may fit at once.
  double fit_x_[4] = {};
  double fit_y_[4] = {};
  double sigma_x_ = 0.0;
  double sigma_y_ = 0.0;

  // The frame's total from the automatic aperture's whole-frame pass.
  std::optional<double> whole_frame_total_;
  // The rotation at which the profiles were built by that pass, for the
  // knife edge that follows it.
  std::optional<double> profiles_rotation_;
};

// The text of a result that could not be computed (no number, or the
// diameter of a beam that is not round).
inline constexpr char kNoResultText[] = "---";

// Every result and FrameNumber back to zero with an empty text; Circular
// keeps its value (the pipeline reads the last frame's).
void ResetResults(ResultsStruct& results);

namespace results {
// Design-time registration of TResults on the palette page "Falcory".
void Register();
}  // namespace results

}  // namespace components::display
