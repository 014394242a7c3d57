// The overlay objects of the 2-D view, as the view calls them: the cross-hair,
// the cursor lines with their profiles, and the three aperture outlines (the
// configured one in white, the automatic one in yellow, the measured beam's in
// black). Each draws into the view's 8-bit drawing surface before the surface
// goes to the screen, and with `save` keeps the pixels beneath so that Restore
// can take it away again during a drag.
//
// The view owns one set (TBeam2D::SetOverlayObjects) and rebuilds it on the
// surface's bits whenever the surface is made (Create). The view decides what
// to draw and where (client points, frame pixels, aperture records); the
// objects only draw. Every view is made with the overlays room's set
// (beam_overlay_set.h); without a set it draws no overlays.
#pragma once

#include "morvane/records/settings_records.h"
#include "morvane/views/beam_types.h"
#include "platform/win/kernel/windef.h"

class TFrameBuffer;

namespace morvane::views {

enum class ApertureOutline { kDrawn, kAuto, kDisplay };

class BeamOverlayObjects {
 public:
  virtual ~BeamOverlayObjects() = default;
  // On the surface of `stride` bytes per row covering `client`, in the order
  // cross-hair, cursor lines, profiles, drawn, automatic, display aperture.
  virtual void Create(unsigned char* bits, long stride, const RECT& client) = 0;
  virtual void Delete() = 0;

  // The cross-hair centred on a client point.
  virtual void DrawCrosshair(HDC surface, POINT client, bool save) = 0;
  // The profiles through a frame pixel of the frame shown.
  virtual void DrawProfiles(HDC surface, TFrameBuffer* store, int frame, POINT pixel, const DisplayStruct& display,
                            int scale_base, bool save) = 0;
  // The cursor lines through a client point.
  virtual void DrawCursorLines(HDC surface, POINT client, bool save) = 0;
  virtual void DrawAperture(HDC surface, ApertureOutline which, const ApertureStruct& aperture, TFrameBuffer* store,
                            int frame, bool save) = 0;

  // Puts back the pixels saved under what `mode` drags.
  virtual void Restore(HDC surface, DRAGGING_MODE mode) = 0;
};

}  // namespace morvane::views
