// PageDC: the few drawing calls of the printed report, over the printer's DC
// (MakePageDC) or, in tests, a recorder of what was drawn. Fonts are given
// by their looks; the page keeps the one selected alive until the next one
// or its end, when the DC's own font comes back.
#pragma once

#include <memory>

#include "platform/gdi/bitmap.h"
#include "platform/owl/geometry.h"
#include "platform/win/kernel/windef.h"

// A picture to copy onto the page: a memory DC holding it, or DIB memory.
struct PagePicture {
  HDC dc = nullptr;
  const BITMAPINFO* info = nullptr;
  const void* bits = nullptr;
  int width = 0;
  int height = 0;
};

struct PageFont {
  int height;  // negative: the character height
  int weight;  // 400 normal, 700 bold
  bool italic;
  bool underline;

  bool operator==(const PageFont&) const = default;
};

class PageDC {
 public:
  virtual ~PageDC() = default;
  // Each returns what it replaces.
  virtual int SetMapMode(int mode) = 0;
  virtual TSize SetViewportExt(TSize extent) = 0;
  virtual TSize SetWindowExt(TSize extent) = 0;
  virtual void DPtoLP(TRect& rect) = 0;
  virtual void LPtoDP(TRect& rect) = 0;
  virtual int GetDeviceCaps(int index) = 0;
  // In the selected font.
  virtual TSize GetTextExtent(const char* text) = 0;
  virtual void SelectFont(const PageFont& font) = 0;
  virtual void TextOut(int x, int y, const char* text) = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  // The whole picture stretched into `target`, plain source copy.
  virtual void StretchPicture(const TRect& target, const PagePicture& picture) = 0;
};

std::unique_ptr<PageDC> MakePageDC(HDC dc);
