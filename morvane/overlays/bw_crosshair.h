// BWCrosshair: the cross-hair of the 2-D view, a dotted plus sign with arms of
// 15 pixels drawn through GDI, black, or light red when its position lies
// outside the surface (it is then drawn at the nearest point inside). With
// `save` the 31 x 31 block around it (the part inside the surface) is kept
// for Restore.
#pragma once

#include "morvane/overlays/bw_object.h"
#include "morvane/overlays/internal/overlay_list.h"
#include "platform/gdi/gdi_objects.h"

class BWCrosshair : public BWObject {
 public:
  // A block that cannot be allocated shows "No Memory"; the object then draws
  // without saving and its saving draws do nothing.
  BWCrosshair(const RECT& rect, unsigned char* bits, TConfig* config);
  ~BWCrosshair() override;

  // Draws the cross-hair centred on the surface point (x, y).
  void Draw(HDC hdc, bool save, int x, int y);
  void Restore(HDC hdc);

 private:
  // Copies the block between the surface and SaveBlock, column by column.
  template <bool kToSurface>
  bool CopyBlock();

  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // the kept block, corners inclusive
  morvane::overlays::internal::OverlayList<unsigned char> SaveBlock;
  int SIZE = 15;  // arm length on each side of the centre
  int BlockSize = (2 * 15 + 1) * (2 * 15 + 1);
};
