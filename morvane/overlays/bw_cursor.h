// BWCursor: the cursor of the 2-D view, two perpendicular lines through the
// cursor position across the whole surface, axis-parallel or turned with the
// beam's ellipse (the beam window's cursor_axis::kBeamAxes). They are drawn through GDI
// with a dashed black pen (dotted in the grey scale); with `save` the pixels
// under them are kept first, and Restore puts them back.
//
// The four lists are made once, for the longest line the surface can hold (its
// diagonal, with the zoom factor and a margin), so a drag allocates nothing.
#pragma once

#include "morvane/overlays/bw_object.h"
#include "morvane/overlays/internal/overlay_list.h"
#include "platform/gdi/gdi_objects.h"

class BWCursor : public BWObject {
 public:
  // Lists that cannot be allocated show "No Memory"; the object then draws
  // nothing.
  BWCursor(const RECT& rect, unsigned char* bits, TConfig* config);
  ~BWCursor() override;

  // Draws both lines through the surface point (x, y). A point outside the
  // surface (a cursor outside the zoomed part of the frame) is taken at the
  // nearest point inside, so the lines lie along the edge.
  void Draw(HDC hdc, bool save, int x, int y);
  // Writes the kept pixels back along the lines; the pixels stay kept, so a
  // second Restore writes them again.
  void Restore(HDC hdc);

  // The end points of the lines of the last Draw: the first line (at the
  // cursor angle) and the second (at the angle plus 90 degrees).
  void GetEnds(POINT& p1, POINT& p2, POINT& p3, POINT& p4) const;

 private:
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;                                    // the first line
  int x3 = 0, y3 = 0, x4 = 0, y4 = 0;                                    // the second line
  morvane::overlays::internal::OverlayList<signed char> HorizontalList;  // steps of the second line
  morvane::overlays::internal::OverlayList<signed char> VerticalList;    // steps of the first line
  long ListSize = 0;
  morvane::overlays::internal::OverlayList<unsigned char> HPixelList;  // kept under the second line
  morvane::overlays::internal::OverlayList<unsigned char> VPixelList;  // kept under the first line
  long PixelListSize = 0;
  std::size_t h_kept_ = 0;  // entries of each pixel list the last saving Draw filled
  std::size_t v_kept_ = 0;
};
