// The overlay objects every 2-D view draws with: the cross-hair, the cursor
// lines, the cursor profiles and the three aperture outlines of the overlays
// room, built on the view's drawing surface and called as the view asks
// (beam_overlays.h). The view installs one set when it is made.
//
// The objects convert frame pixels through `beam` (the view) and find the
// settings, the zoom and the palette through the configuration object.
#pragma once

#include <memory>

#include "morvane/views/beam_overlays.h"

class BWAperture;
class BWCrosshair;
class BWCursor;
class BWProfile;
class TConfig;

namespace morvane {
class BeamServices;
}

namespace morvane::views {

class BeamOverlaySet final : public BeamOverlayObjects {
 public:
  BeamOverlaySet(BeamServices* beam, TConfig* config);
  ~BeamOverlaySet() override;

  void Create(unsigned char* bits, long stride, const RECT& client) override;
  void Delete() override;
  void DrawCrosshair(HDC surface, POINT client, bool save) override;
  void DrawProfiles(HDC surface, TFrameBuffer* store, int frame, POINT pixel, const DisplayStruct& display,
                    int scale_base, bool save) override;
  void DrawCursorLines(HDC surface, POINT client, bool save) override;
  void DrawAperture(HDC surface, ApertureOutline which, const ApertureStruct& aperture, TFrameBuffer* store, int frame,
                    bool save) override;
  void Restore(HDC surface, DRAGGING_MODE mode) override;

 private:
  BWAperture* Outline(ApertureOutline which) const;

  BeamServices* Beam;
  TConfig* Config;
  std::unique_ptr<BWCrosshair> Crosshair;
  std::unique_ptr<BWCursor> Cursor;
  std::unique_ptr<BWProfile> Profile;
  std::unique_ptr<BWAperture> DrawnAperture;    // the configured aperture, white
  std::unique_ptr<BWAperture> AutoAperture;     // the automatic aperture, yellow
  std::unique_ptr<BWAperture> DisplayAperture;  // the measured beam, black
};

}  // namespace morvane::views
