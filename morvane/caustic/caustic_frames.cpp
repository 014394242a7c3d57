/*
 * Turns the frame headers of a run into what the fit needs: pixel scales, the point arrays and the
 * focal frame. Both walks go through ForEachFitFrame, so they agree on which frames take part.
 */
#include "morvane/caustic/caustic_frames.h"

#include <cstdint>
#include <cstdlib>

#include "morvane/lib/dblgeom.h"

namespace morvane {

namespace {
// The focal flag of a frame header.
constexpr std::int32_t kFocalFrameFlag = 0x08;
}  // namespace

PixelScales CausticPixelScales(const CameraStruct& camera, int capture_resolution) {
  // A 2 micrometre pitch at resolution 1 becomes 4, then 0.004 mm.
  const double binning = std::ldexp(1.0, capture_resolution);
  PixelScales scales{camera.PixelHScale * binning, camera.PixelVScale * binning};
  if (camera.PixelUnits == pixel_units::kMicrometres) {
    scales.sx *= 0.001;
    scales.sy *= 0.001;
  }
  return scales;
}

CausticPoints CollectPoints(CausticRun& run, int frames) {
  CausticPoints points;
  ForEachFitFrame(run, frames, [&](const FitFrame& f) {
    // Counted up first, so slot 0 stays unused and n is the last filled index.
    ++points.n;
    points.wx[points.n] = f.wx;
    points.wy[points.n] = f.wy;
    points.z[points.n] = f.z;
  });
  return points;
}

std::optional<FocalFrame> FindFocalFrame(CausticRun& run, int frames) {
  std::optional<FocalFrame> flagged, nearest;
  // The start value: a frame this far away is never taken.
  long long best = 2147483647;
  ForEachFitFrame(run, frames, [&](const FitFrame& f) {
    // The walk cannot be stopped from here, so frames after the first flagged one are passed over.
    if (flagged) return;
    if (f.header->Flags & kFocalFrameFlag) {
      flagged = FocalFrame{f, true, 0};
      return;
    }
    const long long distance = std::llabs(TruncateToInt(f.header->Quant.ZLocation - run.m2.FocalLength));
    if (distance < best) {
      best = distance;
      nearest = FocalFrame{f, false, distance};
    }
  });
  return flagged ? flagged : nearest;
}

}  // namespace morvane
