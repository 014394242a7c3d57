// BWAperture: an aperture outline (circle, square, ellipse or rectangle, at
// any angle) written pixel by pixel into the 2-D view's surface in one palette
// colour. The view has three: the configured aperture (white), the automatic
// aperture (yellow) and the measured beam outline (black).
//
// The ellipse is traced as a conic in 30-bit fixed point, half of it, the other
// half being the point reflection through the centre; a rectangle is four
// lines between its rotated corners. Points outside the surface are skipped.
//
//   BWAperture drawn(client, bits, beam, config, RGB(255, 255, 255));
//   drawn.Draw(dc, true, config->GetAperture(), frames, frame);  // keeps the pixels
//   drawn.Restore(dc);                                            // puts them back
#pragma once

#include <cstdint>

#include "morvane/config/config_services.h"
#include "morvane/overlays/bw_object.h"
#include "morvane/overlays/internal/overlay_list.h"
#include "morvane/records/settings_acquisition.h"
#include "platform/gdi/gdi_objects.h"

class BWAperture : public BWObject {
 public:
  // `beam` converts frame pixels to surface coordinates (the view itself).
  BWAperture(const RECT& rect, unsigned char* bits, morvane::BeamServices* beam, TConfig* config, COLORREF colour);
  ~BWAperture() override;

  // Draws the aperture of `aper` over frame `frame` of the store (nothing
  // without that frame). With `save` the covered pixels are kept first for
  // Restore; without, the outline is drawn for good and nothing is kept (an
  // earlier save is forgotten). DrawShape 1 and 3 are ellipses, 2 and 4
  // rectangles; 0 and anything else draw nothing.
  void Draw(HDC hdc, bool save, ApertureStruct aper, morvane::FrameBufferServices* frames, int frame);
  void DrawEllipse(HDC hdc, bool save, ApertureStruct aper);
  void DrawRect(HDC hdc, bool save, ApertureStruct aper);

  // Fills the step list with half of the outline of the ellipse with centre
  // (cx, cy) and semi-axes a and b (surface units) turned by `angle` degrees,
  // and gives the start point of that half. False (with the overrun box) when
  // the half did not fit the list; the list then holds nothing to draw.
  bool CalcEllipse(double cx, double cy, double a, double b, LONG angle, LONG& x0, LONG& y0);

  // Puts back the pixels the last saving draw kept; nothing without one.
  void Restore(HDC hdc);

  // The step list of the last outline (its start point (Sx1, Sy1), for an
  // ellipse the mirrored half from (Sx2, Sy2)); empty once released.
  const signed char* GetDrawList() const { return DrawList.exists() ? DrawList.data() : nullptr; }
  POINT GetStart(int half) const { return half == 0 ? POINT{Sx1, Sy1} : POINT{Sx2, Sy2}; }

 private:
  // The palette index of the outline colour; false when the beam window has
  // no palette yet.
  bool ColourIndex(HDC hdc, unsigned char& index) const;
  // Walks the outline: both halves of an ellipse step by step (P before its
  // mirror P'), or the rectangle's path; visit(x, y) per visited point.
  template <class Visit>
  void WalkOutline(bool ellipse, Visit&& visit) const;
  // Keeps the pixels under the outline in PixelList before any is drawn, so
  // points the path visits twice keep their first value: every visited point
  // of an ellipse (0 outside the surface), only the points inside for a
  // rectangle. False when PixelList is too small.
  bool SaveOutline(bool ellipse);
  // Writes the outline colour at every visited point inside the surface.
  void PaintOutline(HDC hdc, bool ellipse);
  // The end of a draw: with `save` the pixels are held for Restore, without
  // the step list goes.
  void FinishDraw(bool save, const ApertureStruct& aper);
  void ReleaseLists();

  morvane::BeamServices* Beam;  // the window whose coordinate conversion is used
  int framewidth = 0;           // the frame's capture size at the last Draw
  int frameheight = 0;
  LONG Sx1 = 0, Sy1 = 0;                                              // start of the outline walk (ellipse: first half)
  LONG Sx2 = 0, Sy2 = 0;                                              // start of the ellipse's mirrored half
  morvane::overlays::internal::OverlayList<unsigned char> PixelList;  // the kept surface pixels
  long PixelListLimit = 0;
  morvane::overlays::internal::OverlayList<signed char> DrawList;  // the outline's step list
  long DrawListLimit = 0;
  ApertureStruct SavedAper{};  // the record of the last saving draw
  COLORREF ObjectColor;
};

template <class Visit>
void BWAperture::WalkOutline(bool ellipse, Visit&& visit) const {
  const signed char* list = DrawList.data();
  if (!ellipse) {
    morvane::overlays::WalkSteps(list, Sx1, Sy1, visit);
    return;
  }
  LONG x = Sx1, y = Sy1, mirror_x = Sx2, mirror_y = Sy2;
  for (; list[0] < 2; list += 2) {
    visit(x, y);
    visit(mirror_x, mirror_y);
    x += list[0];
    y += list[1];
    mirror_x -= list[0];
    mirror_y -= list[1];
  }
}
