// The two-dimensional Gaussian fit of the frame's region, the fitted frame
// drawn from it and the figures of how well the beam matches it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "components/display/results/gauss_fit.h"
#include "components/display/results/regions.h"
#include "components/display/results/results.h"
#include "platform/vcl/sys_utils.h"

namespace components::display {

namespace {

constexpr int kMaxGaussSteps = 26;

// A half-width whose exponent ran to an extreme, or none at all (a beam of
// one pixel): the fit failed.
bool RanAway(double w) {
  if (!std::isfinite(w) || w == 0.0) return true;
  int e = 0;
  std::frexp(w, &e);
  return e >= 308 || e <= -307;
}

double RegionSum(const std::int32_t* pixels, int width, int height, const int (*spans)[2]) {
  double sum = 0.0;
  for (int y = 0; y < height; ++y) {
    const int first = std::max(spans[y][0], 0), last = std::min(spans[y][1], width - 1);
    const std::int32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
    std::int64_t s = 0;
    for (int x = first; x <= last; ++x) s += row[x];
    sum += static_cast<double>(s);
  }
  return sum;
}

}  // namespace

void TResults::ComputeGauss() {
  if (Results.ApertureTotal.Value <= 0.0) return;
  const PixelFrame frame = Pixels();
  if (!frame.Measurable()) return;
  const VCLHeader* header = Frame->GetHeader();
  // 16 counts at 8 bits, scaled to the frame's depth; frames of other depths
  // (below 8 bits, or the console's) keep the 8-bit level.
  const int bits = std::clamp(header->PixelBits, 8, 30);
  const double threshold = std::ldexp(1.0, bits + 3);

  GaussFit fit(frame, Spans, Results.Rotation.Value, threshold);
  double p[6] = {0.0,
                 Results.CentroidX.Value,
                 Results.BeamWidthX.Value * 0.5,
                 Results.Peak.Value,
                 Results.CentroidY.Value,
                 Results.BeamWidthY.Value * 0.5};
  double work[6][6] = {}, alpha[6][6] = {};
  double chisq = 0.0, lambda = -1.0;
  fit.mrqmin(p, work, alpha, chisq, lambda);
  for (int n = 1; n <= kMaxGaussSteps; ++n) {
    const double lambda_before = lambda, chisq_before = chisq;
    fit.mrqmin(p, work, alpha, chisq, lambda);
    if (OnProgress) OnProgress(n);
    if (lambda < lambda_before && (chisq_before - chisq) / chisq_before < 0.001) break;
  }

  const bool failed = RanAway(p[2]) || RanAway(p[5]);
  if (!failed) {
    Results.GaussCentroidX.Value = p[1];
    Results.GaussCentroidY.Value = p[4];
    Results.GaussWidthX.Value = 2.0 * p[2];
    Results.GaussWidthY.Value = 2.0 * p[5];
    Results.GaussHeight.Value = p[3];
  }
  // Pixels outside the region read as zero in the comparisons below.
  std::vector<int> fitted(static_cast<std::size_t>(frame.width) * frame.height, 0);
  int largest = 0, count = 0;
  if (!failed) {
    const double drawn[6] = {
        0.0, Results.GaussCentroidX.Value, p[2], Results.GaussHeight.Value, Results.GaussCentroidY.Value, p[5]};
    fit.Draw(drawn, fitted.data(), largest, count);
  }
  const double peak = Results.Peak.Value;
  Results.GaussDeviation.Value = failed || peak == 0.0 ? 1.0 : largest / peak;

  vcl::Randomize();
  ApertureStruct rectangle = Aperture;
  if (!(rectangle.Major > 0 && rectangle.Minor > 0)) {
    // No aperture (the automatic one is off): the rectangles sit about the
    // fitted beam, not in the frame's empty corner where data and model
    // agree on nothing.
    const double x = failed ? Results.CentroidX.Value : Results.GaussCentroidX.Value;
    const double y = failed ? Results.CentroidY.Value : Results.GaussCentroidY.Value;
    rectangle.CenterXLoc = std::isfinite(x) ? std::clamp(x, 0.0, frame.width - 1.0) : 0.0;
    rectangle.CenterYLoc = std::isfinite(y) ? std::clamp(y, 0.0, frame.height - 1.0) : 0.0;
    rectangle.Rotation = Results.Rotation.Value;
  }
  rectangle.DrawShape = draw_shape::kRectangle;
  const auto rect_spans = std::make_unique<int[][2]>(kSpanRows);
  double largest_sum = -1.0;
  const auto draw_size = [](double width) {
    double r = 0.0;
    do {
      r = vcl::RandG(25.0, 20.0) + 1.0;
    } while (r <= 0.0);
    return std::trunc(r * 0.01 * 1.5 * width);
  };
  for (int i = 0; i < 10; ++i) {
    rectangle.Major = draw_size(Results.BeamWidthX.Value);
    rectangle.Minor = draw_size(Results.BeamWidthY.Value);
    for (int y = 0; y < frame.height; ++y) {
      rect_spans[y][0] = 0;
      rect_spans[y][1] = -1;
    }
    components::display::GetRegion(rectangle, rect_spans.get(), frame.width, frame.height);
    const double data = RegionSum(frame.pixels, frame.width, frame.height, rect_spans.get());
    const double model = RegionSum(fitted.data(), frame.width, frame.height, rect_spans.get());
    largest_sum = std::max(largest_sum, std::fabs(data - model));
  }
  Results.GaussGoodness.Value =
      failed ? 0.0 : 1.0 / (std::sqrt(static_cast<double>(count)) * largest_sum / Results.ApertureTotal.Value + 1.0);
}

}  // namespace components::display
