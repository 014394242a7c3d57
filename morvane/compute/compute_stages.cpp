// The stages of TComputations: each takes what its kernel reads from the
// configuration, the frame and this object's work buffers.
#include "morvane/measure/aperture_region.h"
#include "morvane/compute/compute.h"
#include "morvane/measure/divergence.h"
#include "morvane/measure/ellipse.h"
#include "morvane/frame_store/frame.h"
#include "morvane/measure/gauss_fit.h"
#include "morvane/measure/knife_edge.h"
#include "morvane/measure/percent_width.h"
#include "morvane/measure/quant.h"
#include "morvane/measure/second_moments.h"
#include "morvane/measure/tophat.h"

namespace {

// The automatic aperture measures the beam with the 90/10 knife edge.
constexpr double kAutoClipLow = 10.0;
constexpr double kAutoClipHigh = 90.0;
constexpr double kAutoMultiplier = 1.561;

// Clips a shape's spans into the aperture table.
void ClipInto(morvane::ComputeWork& work, const morvane::FrameView& view) {
  // Sums->yxx points at this same table, so later passes over Sums follow the new aperture without
  // being told.
  morvane::ClipSpansToFrame(work.region->data(), view.n_rows, view.n_cols, work.yxx->data());
}

}  // namespace

// Leaves the aperture's spans in Work->yxx. With an automatic aperture, Sums and Results then
// still describe the drawn one, so the caller has to run Histograms and Quant again, as Compute
// does.
void TComputations::AperEndPointList(int frame, int shift, POINT& peak, POINT& valley) {
  const morvane::FrameView view = View(frame);
  // A total left from an earlier frame would otherwise reach Compute's request as this frame's.
  Work->FrameTotal.reset();
  const ApertureStruct drawn = Config->GetAperture();
  morvane::GetRegion(drawn, *Work->region);
  if ((*Work->region)[0].row == morvane::kEndRow) {
    // No shape, or nothing inside it: the whole frame.
    morvane::WholeFrameSpans(view.n_rows, view.n_cols, Work->yxx->data());
  } else {
    ClipInto(*Work, view);
  }
  if (!drawn.AutoAperture) return;

  // A first measurement inside the drawn aperture places the automatic one.
  morvane::FrameSumsRequest request;
  request.level_sample = !morvane::ClipFromPeak(Comp);
  morvane::Histograms(view, *Work->Sums, shift, peak, valley, request);
  // Kept only at shift 0, the shift at which Compute makes its own pass.
  if (shift == 0) Work->FrameTotal = Work->Sums->frame_total();
  Quant(frame, shift, peak, valley);
  if (Results.Quant.ApertureTotal > 0) {
    if (Comp.Ellip) Ellip(frame, shift);
    // KnifeEdge takes its limits from Comp, so the fixed ones are lent to it and the configured
    // settings put back before Compute goes on to its own measurement.
    const ComputationsStruct settings = Comp;
    Comp.ClipLow = kAutoClipLow;
    Comp.ClipHigh = kAutoClipHigh;
    Comp.Multiplier = kAutoMultiplier;
    KnifeEdge(frame, shift);
    Comp = settings;
  }
  AutoAperture.DrawShape = morvane::draw_shape::kEllipse;
  AutoAperture.CenterXLoc = Results.Quant.Centroid.x;
  AutoAperture.CenterYLoc = Results.Quant.Centroid.y;
  AutoAperture.Major = drawn.AutoApertureMult * Results.Quant.BeamWidth.x;
  AutoAperture.Minor = drawn.AutoApertureMult * Results.Quant.BeamWidth.y;
  // A zero size keeps the drawn spans. With a multiplier of 2, widths of 150 and 100 give axes of
  // 300 and 200.
  if (AutoAperture.Major > 0 && AutoAperture.Minor > 0) {
    AutoAperture.Rotation = Comp.Ellip ? morvane::TruncateToInt(Results.Ellip.Rotation) : 0;
    morvane::GetRegion(AutoAperture, *Work->region);
    ClipInto(*Work, view);
  }
}

// Stores the clip level that Ellip, PeakEnergy and Tophat read, so it has to run before them on
// each frame.
void TComputations::Quant(int frame, int shift, POINT peak, POINT valley) {
  morvane::LevelMarks marks;
  morvane::Quant(View(frame), shift, peak, valley, *Work->Sums, Comp, Config->GetAperture().DrawShape,
                 Config->GetM2().ZLocation, Results, marks);
  Peak = marks.Peak;
  Clip = marks.Clip;
}

void TComputations::Ellip(int frame, int shift) { morvane::Ellip(View(frame), shift, *Work->Sums, Clip, Results); }

// Beam axes need the row moments that Compute requests in its Histograms pass.
void TComputations::D4sigma(int frame, int shift) {
  morvane::D4sigma(View(frame), shift, *Work->Sums, Comp.Ellip, Results);
}

void TComputations::KnifeEdge(int frame, int shift) {
  morvane::KnifeEdge(View(frame), shift, *Work->Sums, Comp, Results);
}

void TComputations::PeakEnergy(int frame, int shift) {
  morvane::PeakEnergy(View(frame), shift, Work->yxx->data(), Clip, Comp.Ellip, Results);
}

void TComputations::Diverg(int frame, int /*shift*/) {
  // Called for its side effect: it sets Header, which the next line reads.
  View(frame);
  morvane::Diverg(Config->GetCamera(), Header != nullptr ? Header->Capture.CaptureResolution : 0, Comp, Results);
}

void TComputations::GaussFit(int frame, int /*shift*/) {
  morvane::GaussFit(View(frame), Work->yxx->data(), Comp.GaussMethod, Results, Work->Workers.get());
}

// Runs from a later message, so Sums must still hold the level table Compute counted for this
// frame.
void TComputations::Tophat(int frame, int shift) {
  morvane::Tophat(View(frame), shift, *Work->Sums, Clip, Comp.TophatMethod, Config->GetAperture(), Results);
}
