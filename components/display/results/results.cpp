/*
 * Measures a frame and leaves the results both in the component and in the frame's own header.
 * SetFrame drives the work: it clears the old state, keeps the capture inputs, and for a complete
 * frame runs the computing steps in order over the shared Results and Aperture. SetFrameArray does
 * the same for a list of frames, handing their count to M2Process.
 */
#include "components/display/results/results.h"

#include "components/display/beam/beam.h"

#include "platform/vcl/sys_utils.h"

namespace components::display {

TResults::TResults(vcl::TComponent* owner) : vcl::TComponent(owner) {
  // The beam views measure the frames they stretch through this component.
  SetResultsMeasure([](TResults* results, TVCLFrame<int>* frame) { results->SetFrame(frame); });
  // At design time neither RegUtil nor the patterns are made, though the hook above is already
  // set.
  if (Designing()) return;
  RegUtil = new components::shared::TRegUtil(this);  // owned: freed with the component
  RegUtil->SetRootKey(components::shared::hkHKEY_CURRENT_USER);
  RegUtil->BaseKey = "Software\\Quorveld\\VCL\\Debug";
  MakePatterns();
}

TResults::~TResults() = default;

// The patterns follow the locale's separators as they are at construction.
void TResults::MakePatterns() {
  const std::string g(1, vcl::FormatSettings.ThousandSeparator);
  const std::string d(1, vcl::FormatSettings.DecimalSeparator);
  // With ',' and '.' as separators p1 is "#,##0" and p2 "#,##0.00".
  const std::string p1 = "#" + g + "##0";
  const std::string p2 = p1 + d + "00";
  const std::string p3 = p1 + d + "000";
  const std::string p4 = "0" + d + "000";
  const std::string p5 = "0" + d + "000e+00";
  EnergyFormat = {p1, p1};
  DensityFormat = {p2, p3};
  LengthFormat = {p2, p3};
  DivergenceFormat = p2;
  FractionFormat = {p4, p4};
  AngleFormat = {"0", p4};
  BloomingFormat = {p2, p3};
  AreaFormat = {p5, p5};
  ZLocationFormat = "0.0";
  NDFilterFormat = "0.00";
}

void ResetResults(ResultsStruct& results) {
  // Circular is a setting that must survive the reset, so it is carried across.
  const bool circular = results.Circular;
  results = ResultsStruct{};
  results.Circular = circular;
}

void TResults::SetFrame(TVCLFrame<int>* frame) {
  Aperture = ApertureStruct{};
  ResetResults(Results);
  Frame = frame;
  if (frame == nullptr) return;
  VCLHeader* header = frame->GetHeader();
  if (header == nullptr) return;  // a frame without memory has nothing to measure
  // The capture side's inputs: table position and filter wheels.
  const ResultsStruct& loaded = header->Results;
  // `loaded` refers into the header, so these are copied out before the header's Results are
  // overwritten below.
  Results.ZLocation = loaded.ZLocation;
  Results.WheelA = loaded.WheelA;
  Results.FilterA = loaded.FilterA;
  Results.WheelB = loaded.WheelB;
  Results.FilterB = loaded.FilterB;
  Results.Filter = loaded.Filter;
  header->Results = Results;
  // An incomplete frame stops here, its header holding cleared results plus the capture inputs.
  if ((header->Flags & kFlagComplete) == 0) return;
  if (OnProgress) OnProgress(-1);
  Compute(frame);
  header->Aperture = Aperture;
  if (OnProgress) OnProgress(0);
  if (Tophat) ComputeTophat();
  if (Gauss) ComputeGauss();
  WorldString(&Results, true);
  header->Results = Results;
  if (Monitor) FalcMonitorCompute(Frame);
  M2RealTime(Frame);
}

bool TResults::SetFrameArray(TVCLFrame<int>** frames) {
  ClearM2Results();
  FrameArray = frames;
  NumberOfFrames = 0;
  // Counting starts at index 1 and stops at the first null; entry 0 is never read.
  if (frames != nullptr) {
    while (frames[NumberOfFrames + 1] != nullptr) ++NumberOfFrames;
  }
  return M2Process(NumberOfFrames, OutlierRemove);
}

namespace results {
void Register() { vcl::RegisterComponents<TResults>("Falcory"); }
}  // namespace results

}  // namespace components::display
