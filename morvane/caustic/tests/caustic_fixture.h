// Synthetic M2 runs for the caustic fit's tests: frame headers whose positions
// and widths lie on known hyperbolas (testing/m2_beams.h), behind the small
// frame interface the fit reads.
//
//   testing_m2::TestRun run;                       // 50 steps/mm, 5 um pixels
//   run.AddOnCaustic(z_mm, kBeamX, kBeamY);        // one frame per position
//   morvane::CausticRun fit_run = run.Run();
#pragma once

#include <vector>

#include "morvane/caustic/caustic_frames.h"
#include "morvane/records/frame_header.h"
#include "testing/m2_beams.h"

namespace testing_m2 {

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
