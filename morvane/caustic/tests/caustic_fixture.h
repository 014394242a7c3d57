// Synthetic M2 runs for the caustic fit's tests and benchmark: frame headers
// whose positions and widths lie on known hyperbolas, behind the small frame
// interface the fit reads.
//
//   testing_m2::TestRun run;                       // 50 steps/mm, 5 um pixels
//   run.AddOnCaustic(z_mm, kBeamX, kBeamY);        // one frame per position
//   morvane::CausticRun fit_run = run.Run();
#pragma once

#include <cmath>
#include <vector>

#include "morvane/records/frame_header.h"
#include "morvane/caustic/caustic_frames.h"

namespace testing_m2 {

// w(z) = sqrt(W0^2 + T^2 (z - z0)^2), millimetres and radians.
struct Hyperbola {
  double w0, theta, z0;
  double At(double z) const { return std::sqrt(w0 * w0 + theta * theta * (z - z0) * (z - z0)); }
};

// 1064 nm, 0.5 mm waist, 4 mrad, at 300 mm: Rayleigh length 125 mm.
inline constexpr double kLambdaNm = 1064.0;
inline constexpr Hyperbola kBeamX{0.5, 0.004, 300.0};
inline constexpr Hyperbola kBeamY{0.4, 0.006, 310.0};

// The M2 of a hyperbola at a wavelength in nanometres.
inline double M2Of(const Hyperbola& h, double lambda_nm) {
  return 3.141592653589793 * h.w0 * h.theta / (4.0 * lambda_nm * 1e-6);
}

// Positions (mm) as a standard measurement takes them: half within one
// Rayleigh length of the waist, half beyond two.
inline std::vector<double> IsoPositions(const Hyperbola& h, int count) {
  const double zr = h.w0 / h.theta;
  const int inside = count / 2, outside = count - inside;
  std::vector<double> z;
  for (int i = 0; i < inside; ++i) z.push_back(h.z0 - zr + 2.0 * zr * (i + 0.5) / inside);
  // Beyond two Rayleigh lengths, on both sides, out to three.
  for (int i = 0; i < outside; ++i) {
    const double reach = 2.0 * zr + zr * (i / 2 + 0.5) / ((outside + 1) / 2);
    z.push_back(i % 2 == 0 ? h.z0 + reach : h.z0 - reach);
  }
  return z;
}

class TestRun : public morvane::CausticFrames {
 public:
  TestRun() {
    m2.WaveLength = kLambdaNm;
    m2.StepsMM = 50;
    m2.FocalLength = 300 * 50;  // 300 mm
    m2.FittedDivergence = 1;
    camera.PixelHScale = 5.0;  // micrometres
    camera.PixelVScale = 5.0;
    camera.PixelUnits = 1;
  }

  ZEVHeader* Header(int frame) override {
    return frame >= 1 && frame <= static_cast<int>(headers.size()) ? &headers[frame - 1] : nullptr;
  }

  // A frame at z (mm) with widths wx, wy (mm), turned into motor steps and
  // pixels.
  ZEVHeader& Add(double z, double wx, double wy) {
    const morvane::PixelScales s = Scales();
    ZEVHeader& h = headers.emplace_back();
    h.Quant.ZLocation = z * m2.StepsMM;
    h.Quant.BeamWidth = TDblPoint(wx / s.sx, wy / s.sy);
    h.Capture.CaptureResolution = resolution;
    return h;
  }
  ZEVHeader& AddOnCaustic(double z, const Hyperbola& x, const Hyperbola& y) { return Add(z, x.At(z), y.At(z)); }
  void AddOnCaustic(const std::vector<double>& positions, const Hyperbola& x, const Hyperbola& y) {
    for (double z : positions) AddOnCaustic(z, x, y);
  }

  // As the computations take them: frame 1's capture resolution.
  morvane::PixelScales Scales() const {
    return morvane::CausticPixelScales(camera, headers.empty() ? resolution : headers[0].Capture.CaptureResolution);
  }
  morvane::CausticRun Run() { return morvane::CausticRun{*this, m2, Scales()}; }
  int count() const { return static_cast<int>(headers.size()); }

  std::vector<ZEVHeader> headers;
  M2Struct m2{};
  CameraStruct camera{};
  int resolution = 0;
};

}  // namespace testing_m2
