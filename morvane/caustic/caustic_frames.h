// The frames of a run as the caustic fit reads them: which frames take part,
// their positions and widths in millimetres, and the frame taken at the lens's
// focal plane.
//
// A frame takes part unless its header says `Exclude`; at most numeric::kMaxFitPoints
// frames take part (the first ones, in frame order), and a frame whose position
// or widths are not finite numbers (a damaged frame file) never does.
//
//   morvane::CausticRun run{frame_source, m2, morvane::CausticPixelScales(camera, resolution)};
//   morvane::CausticPoints points = morvane::CollectPoints(run, frames);
#pragma once

#include <cmath>
#include <optional>

#include "morvane/records/frame_header.h"
#include "morvane/records/settings_acquisition.h"
#include "morvane/records/settings_m2.h"
#include "numeric/caustic.h"

namespace morvane {

// The frame store as the fit sees it.
class CausticFrames {
 public:
  virtual ~CausticFrames() = default;
  // The header of frame `frame` (from 1), or null when there is none.
  virtual ZEVHeader* Header(int frame) = 0;
};

// Millimetres per frame pixel along x and y.
struct PixelScales {
  double sx = 0.0;
  double sy = 0.0;
};

// The camera's pixel pitch at the capture resolution (a frame pixel covers
// 2^resolution sensor pixels), with a micrometre pitch (pixel_units::kMicrometres) turned
// into millimetres.
PixelScales CausticPixelScales(const CameraStruct& camera, int capture_resolution);

// What a fit works on: the frames, the M2 settings and the pixel scales.
struct CausticRun {
  CausticFrames& frames;
  M2Struct m2;
  PixelScales scales;
};

// One frame that takes part: its number, header, position (mm) and widths (mm).
struct FitFrame {
  int frame;
  ZEVHeader* header;
  double z, wx, wy;
};

// Calls visit(const FitFrame&) for each frame 1..frames that takes part, in
// order. Without steps per millimetre no position exists and nothing takes part.
template <class Visit>
void ForEachFitFrame(CausticRun& run, int frames, Visit&& visit) {
  if (run.m2.StepsMM == 0) return;
  const double steps_mm = run.m2.StepsMM;
  int taken = 0;
  for (int i = 1; i <= frames && taken < numeric::kMaxFitPoints; ++i) {
    ZEVHeader* header = run.frames.Header(i);
    if (header == nullptr || header->Exclude) continue;
    const FitFrame point{i, header, header->Quant.ZLocation / steps_mm, header->Quant.BeamWidth.x * run.scales.sx,
                         header->Quant.BeamWidth.y * run.scales.sy};
    if (!std::isfinite(point.z) || !std::isfinite(point.wx) || !std::isfinite(point.wy)) continue;
    ++taken;
    visit(point);
  }
}

// The points of a fit, indexed from 1.
struct CausticPoints {
  int n = 0;
  double wx[numeric::kMaxFitPoints + 1] = {};
  double wy[numeric::kMaxFitPoints + 1] = {};
  double z[numeric::kMaxFitPoints + 1] = {};
};
CausticPoints CollectPoints(CausticRun& run, int frames);

// The frame taken at the lens's focal plane: the first frame that takes part
// and carries the focal flag (0x08); failing that, the one nearest to the focal
// length in whole motor steps (an earlier frame wins a tie).
struct FocalFrame {
  FitFrame frame;
  bool flagged;        // chosen by its flag
  long long distance;  // |trunc(ZLocation - FocalLength)|, motor steps, when not flagged
};
std::optional<FocalFrame> FindFocalFrame(CausticRun& run, int frames);

}  // namespace morvane
