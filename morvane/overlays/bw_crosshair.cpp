/*
 * Draws a dotted plus sign through GDI and can keep the square of surface pixels around it. The
 * buffer is allocated once, in the constructor; a saving Draw fixes the block's corners and copies
 * the surface before the pen touches it, and Restore copies the same block back once. CopyBlock
 * serves both directions with one loop order, which matches each kept byte to its pixel.
 */
#include "morvane/overlays/bw_crosshair.h"

#include <algorithm>

#include "platform/gdi/colour.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/pen_brush.h"

BWCrosshair::BWCrosshair(const RECT& rect, unsigned char* bits, TConfig* config) : BWObject(rect, bits, config) {
  if (!SaveBlock.Allocate(BlockSize)) ShowError("Insufficient memory to draw cursor", "No Memory");
}

BWCrosshair::~BWCrosshair() = default;

template <bool kToSurface>
bool BWCrosshair::CopyBlock() {
  unsigned char* kept = SaveBlock.data();
  const unsigned char* end = SaveBlock.end();
  for (int x = x1; x <= x2; ++x) {
    for (int y = y1; y <= y2; ++y) {
      if (kept == end) return false;
      if (kToSurface) {
        Pixel(x, y) = *kept++;
      } else {
        *kept++ = Pixel(x, y);
      }
    }
  }
  return true;
}

void BWCrosshair::Draw(HDC hdc, bool save, int x, int y) {
  if (r.right <= r.left || r.bottom <= r.top) return;  // no surface to draw on
  COLORREF colour = RGB(0, 0, 0);
  if (!Inside(x, y)) {
    x = std::clamp<int>(x, r.left, r.right - 1);
    y = std::clamp<int>(y, r.top, r.bottom - 1);
    colour = RGB(255, 0, 0);
  }
  if (save) {
    if (!SaveBlock.exists()) return;
    // The block is where Restore puts the pixels back, whatever is drawn in
    // between.
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The block is cut at the surface edges: x = 5 on a wide surface gives columns 0 to 20, so 21
    // instead of 31.
    x1 = std::max(x - SIZE, 0);
    y1 = std::max(y - SIZE, 0);
    x2 = std::min(x + SIZE, w - 1);
    y2 = std::min(y + SIZE, h - 1);
    SavedFlag = true;
    if (!CopyBlock<false>()) ShowError("SaveBlock pointer overrun", "BWCrosshair::Draw() Error");
  }
  const HPEN pen = CreatePen(PS_DOT, 1, colour);
  const HGDIOBJ previous = SelectObject(hdc, pen);
  MoveToEx(hdc, x - SIZE, y, nullptr);
  LineTo(hdc, x + SIZE, y);
  MoveToEx(hdc, x, y - SIZE, nullptr);
  LineTo(hdc, x, y + SIZE);
  SelectObject(hdc, previous);
  DeleteObject(pen);
}

void BWCrosshair::Restore(HDC) {
  if (!SavedFlag || !SaveBlock.exists()) return;
  SavedFlag = false;
  CopyBlock<true>();
}
