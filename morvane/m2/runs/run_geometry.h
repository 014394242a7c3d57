// The geometry an M2 run decides by at a table position, as plain functions
// of the records: the zone of a position against the run's fit, the run
// aperture that shrinks around a small beam, and how the automatic aperture
// sits in the frame.
//
//   const int zone = morvane::m2::ZoneOf(config->GetM2Results(), z_mm);
//   morvane::m2::ShrinkRunAperture(aperture, window, width, 0.25, centroid);
//   if (morvane::m2::CheckBeamFit(auto_aperture, size) == BeamFit::kTooBig) ...
#pragma once

#include "morvane/records/results_records.h"
#include "morvane/records/settings_records.h"
#include "platform/win/kernel/windef.h"

namespace morvane::m2 {

// Zones of a position, from before the waist and far from it (1) to after
// the waist and far from it (5). W(z) is the fitted width and W0 the fitted
// waist width of each axis:
//   1 no fit yet, or before the waist of either axis with W >= sqrt(2) W0 on both
//   2 before the waist of either axis, W < sqrt(2) W0 on at least one axis
//   3 at or after both waists, W < sqrt(2) W0 on at least one axis
//   4 at or after both waists, not 3, W < 2 W0 on at least one axis
//   5 at or after both waists, W >= 2 W0 on both
// `z` in millimetres, the unit of the fit's waist locations.
int ZoneOf(const M2ResultsStruct& fit, double z);

// The camera window in frame pixels: its sizes shifted down by the
// resolution.
struct RunWindow {
  int width = 0;
  int height = 0;
};
RunWindow RunWindowOf(const CameraSpecialStruct& special, int resolution);

// The run aperture: a rectangle over the whole window, then, while the
// smaller side times `fraction` is above `largerWidth`, a square of half the
// window's larger side, halved again (on a window narrower than 900 sensor
// pixels, or while the halved side stays above a sixteenth of the larger
// side plus 10); a square smaller than the window is centred on `centroid`.
// A width of 0 or less (a dark frame) keeps the whole window, and the
// halving stops when it no longer makes the square smaller.
void ShrinkRunAperture(ApertureStruct& aperture, const CameraSpecialStruct& special, int resolution, double largerWidth,
                       double fraction, TDblPoint centroid);

// Where the automatic aperture (its box and the box of three quarters of its
// size, rotation not counted) sits in a frame of `size`, by the first that
// holds: wider or taller than the frame on both sides, the inner box leaving
// it, the whole box leaving it.
enum class BeamFit { kAccepted, kTooBig, kSeverelyMisaligned, kSlightlyMisaligned };
BeamFit CheckBeamFit(const ApertureStruct& autoAperture, POINT size);

// What a data frame that does not fit does at a zone.
enum class FitAction {
  kAccept,
  kSkip,
  kRetry,
  kRetryOnce,  // again once with a video trigger, otherwise end the run
  kEnd,
  kAskSevere,     // the user, with Retry, Skip and Abort
  kAskSevereEnd,  // the same with End
  kAskSlight,     // slightly misaligned, Retry, Skip, Abort and End
};
struct FitReaction {
  FitAction action = FitAction::kAccept;
  const char* diag = nullptr;      // the diagnostic line, when the action has one
  const char* diag_end = nullptr;  // kRetryOnce: the line when it ends the run
};
FitReaction ReactionFor(int zone, BeamFit fit);

}  // namespace morvane::m2
