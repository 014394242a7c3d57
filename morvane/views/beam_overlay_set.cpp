/*
 * Owns the overlay objects of one 2-D view and passes each draw or restore call on to the object
 * concerned. Create builds the whole set on one surface, or leaves it empty when the surface does
 * not fit, so every call that draws or restores tests its pointer first and does nothing without
 * an object. The objects are given the raw surface bits, so the set has to be rebuilt or deleted
 * whenever that surface is replaced.
 */
#include "morvane/views/beam_overlay_set.h"

#include "morvane/frame_store/framebuf.h"
#include "morvane/overlays/bw_aperture.h"
#include "morvane/overlays/bw_crosshair.h"
#include "morvane/overlays/bw_cursor.h"
#include "morvane/overlays/bw_profile.h"
#include "morvane/views/beam_geometry.h"
#include "platform/gdi/colour.h"

namespace morvane::views {

// Both pointers are borrowed and are handed to the objects at every Create, so they must outlive
// the set.
BeamOverlaySet::BeamOverlaySet(BeamServices* beam, TConfig* config) : Beam(beam), Config(config) {}

BeamOverlaySet::~BeamOverlaySet() { Delete(); }

void BeamOverlaySet::Create(unsigned char* bits, long stride, const RECT& client) {
  // Emptying comes before the checks, so a rejected surface cannot leave objects behind that were
  // built on the previous bits.
  Delete();
  // The objects address pixel (x, y) at y * RoundUp4(width) + x: a surface
  // laid out otherwise gets no overlays rather than scattered bytes.
  if (!bits || client.right <= client.left || client.bottom <= client.top ||
      stride != RoundUp4(client.right - client.left)) {
    // A client 637 pixels wide, for example, needs a stride of 640.
    return;
  }
  Crosshair = std::make_unique<BWCrosshair>(client, bits, Config);
  Cursor = std::make_unique<BWCursor>(client, bits, Config);
  Profile = std::make_unique<BWProfile>(client, bits, Config);
  DrawnAperture = std::make_unique<BWAperture>(client, bits, Beam, Config, RGB(255, 255, 255));
  AutoAperture = std::make_unique<BWAperture>(client, bits, Beam, Config, RGB(255, 255, 0));
  DisplayAperture = std::make_unique<BWAperture>(client, bits, Beam, Config, RGB(0, 0, 0));
}

void BeamOverlaySet::Delete() {
  Crosshair.reset();
  Cursor.reset();
  Profile.reset();
  DrawnAperture.reset();
  DisplayAperture.reset();
  AutoAperture.reset();
}

void BeamOverlaySet::DrawCrosshair(HDC surface, POINT client, bool save) {
  if (Crosshair) Crosshair->Draw(surface, save, client.x, client.y);
}

void BeamOverlaySet::DrawProfiles(HDC surface, TFrameBuffer* store, int frame, POINT pixel,
                                  const DisplayStruct& display, int scale_base, bool save) {
  if (Profile) Profile->Draw(surface, save, pixel.x, pixel.y, store, frame, display, scale_base);
}

void BeamOverlaySet::DrawCursorLines(HDC surface, POINT client, bool save) {
  if (Cursor) Cursor->Draw(surface, save, client.x, client.y);
}

// The set keeps ownership; the pointer is good until the next Create or Delete, and is null while
// the set is empty.
BWAperture* BeamOverlaySet::Outline(ApertureOutline which) const {
  switch (which) {
    case ApertureOutline::kDrawn:
      return DrawnAperture.get();
    case ApertureOutline::kAuto:
      return AutoAperture.get();
    case ApertureOutline::kDisplay:
      return DisplayAperture.get();
  }
  return nullptr;
}

void BeamOverlaySet::DrawAperture(HDC surface, ApertureOutline which, const ApertureStruct& aperture,
                                  TFrameBuffer* store, int frame, bool save) {
  if (BWAperture* outline = Outline(which)) outline->Draw(surface, save, aperture, store, frame);
}

// The four aperture drags all move the one configured outline. The automatic and display outlines
// have no case here, so their draw modes fall through to the default and restore nothing.
void BeamOverlaySet::Restore(HDC surface, DRAGGING_MODE mode) {
  switch (mode) {
    case DRAGGING_CROSSHAIR:
      if (Crosshair) Crosshair->Restore(surface);
      break;
    case DRAGGING_CURSOR:
      // The lines were drawn over the profiles: they come off first.
      if (Cursor) Cursor->Restore(surface);
      if (Profile) Profile->Restore(surface);
      break;
    case DRAGGING_APERTURE_CENTER:
    case DRAGGING_APERTURE_MAJORAXIS:
    case DRAGGING_APERTURE_MINORAXIS:
    case DRAGGING_APERTURE_ROTATION:
      if (DrawnAperture) DrawnAperture->Restore(surface);
      break;
    default:
      break;
  }
}

}  // namespace morvane::views
