/*
 * Creates GDI objects and asks GDI about them on behalf of the wrapper classes. Each constructor
 * stores the result of a GDI creation call in Handle unchecked, so a failed creation shows up
 * later as a null handle through IsOK. Queries go back to GDI on each call instead of caching
 * sizes or counts. Font measurements borrow a temporary screen DC, and the region operators
 * rewrite the left-hand region in place.
 */
#include "platform/owl/gdi_objects.h"

#include <cstring>
#include <vector>

#include "platform/owl/dc.h"
#include "platform/win/rect.h"

// Stock objects and handles adopted with NoAutoDelete stay alive here; their owner frees them.
TGdiObject::~TGdiObject() {
  if (ShouldDelete && Handle) DeleteObject(Handle);
}

TPen::TPen(const TColor& color, int width, int style) { Handle = CreatePen(style, width, color.GetValue()); }

TBrush::TBrush(const TColor& color) { Handle = CreateSolidBrush(color.GetValue()); }

TFont::TFont(const char* facename, int height, int width, int escapement, int orientation, int weight,
             BYTE pitchAndFamily, BYTE italic, BYTE underline, BYTE strikeout, BYTE charSet, BYTE outputPrecision,
             BYTE clipPrecision, BYTE quality) {
  Handle = CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeout, charSet,
                      outputPrecision, clipPrecision, quality, pitchAndFamily, facename ? facename : "MS Sans Serif");
}

TFont::TFont(const LOGFONT& logFont) { Handle = CreateFontIndirect(&logFont); }

LOGFONT TFont::GetObject() const {
  LOGFONT font{};
  ::GetObject(Handle, sizeof font, &font);
  return font;
}

int TFont::GetHeight() const {
  TScreenDC dc;
  // A DC measures with whichever font is selected, so this must come before the metrics call.
  dc.SelectObject(*this);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(tm);
  return tm.tmHeight;
}

TSize TFont::GetTextExtent(const char* text) const {
  TScreenDC dc;
  dc.SelectObject(*this);
  return dc.GetTextExtent(text, static_cast<int>(std::strlen(text)));
}

// A negative height asks for character height rather than cell height. The scale is fixed at 96
// dots per inch: 10 points give 10 * 96 / 72 = 13.3, rounded to a height of -13.
TGadgetWindowFont::TGadgetWindowFont(int pointSize, bool bold, bool italic)
    : TFont("MS Sans Serif", -MulDiv(pointSize, 96, 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, VARIABLE_PITCH | FF_SWISS,
            italic) {}

TPalette::TPalette(const LOGPALETTE* logPalette) { Handle = CreatePalette(logPalette); }

TPalette::TPalette(const PALETTEENTRY* entries, int count) {
  // LOGPALETTE already ends in a one-entry array, so the block has one entry to spare. The count
  // must not be negative and must fit the WORD in palNumEntries.
  std::vector<unsigned char> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<std::size_t>(count));
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(count);
  std::memcpy(palette->palPalEntry, entries, sizeof(PALETTEENTRY) * static_cast<std::size_t>(count));
  Handle = CreatePalette(palette);
}

UINT TPalette::GetNearestPaletteIndex(const TColor& color) const {
  return ::GetNearestPaletteIndex(*this, color.GetValue());
}

UINT TPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const {
  return ::GetPaletteEntries(*this, start, count, entries);
}

UINT TPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries) {
  return ::SetPaletteEntries(*this, start, count, entries);
}

int TPalette::GetNumEntries() const {
  // For a palette GDI writes just a WORD holding the entry count; it stays 0 if the call fails.
  WORD count = 0;
  ::GetObject(Handle, sizeof count, &count);
  return count;
}

TBitmap::TBitmap(const TDC& dc, int width, int height) { Handle = CreateCompatibleBitmap(dc, width, height); }

TBitmap::TBitmap(int width, int height, int bitCount) {
  std::vector<unsigned char> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = width;
  // A negative height makes the rows run top-down, so the pixels start with the top row.
  info->bmiHeader.biHeight = -height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = static_cast<WORD>(bitCount);
  info->bmiHeader.biCompression = BI_RGB;
  // An 8-bit bitmap needs a colour table. This one is a grey ramp, so pixel value 200 shows as
  // RGB(200, 200, 200).
  if (bitCount == 8) {
    for (int i = 0; i < 256; ++i) {
      info->bmiColors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    }
  }
  // The pointer is dropped here because GetBits can get it again from the handle.
  void* bits = nullptr;
  Handle = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

BITMAP TBitmap::Info() const {
  BITMAP info{};
  ::GetObject(Handle, sizeof info, &info);
  return info;
}

int TBitmap::Width() const { return Info().bmWidth; }
int TBitmap::Height() const { return Info().bmHeight; }
// Null for a bitmap that is not a DIB section, since GDI reports no pixel address for one.
void* TBitmap::GetBits() const { return Info().bmBits; }

TRegion::TRegion() { Handle = CreateRectRgn(0, 0, 0, 0); }
TRegion::TRegion(const TRect& rect) { Handle = CreateRectRgnIndirect(&rect); }

TRect TRegion::GetRgnBox() const {
  RECT box{};
  ::GetRgnBox(*this, &box);
  return TRect(box);
}

// CombineRgn accepts the destination as a source too, so the handle stays the same and code
// holding it sees the new shape.
TRegion& TRegion::operator|=(const TRegion& other) {
  CombineRgn(*this, *this, other, RGN_OR);
  return *this;
}

TRegion& TRegion::operator&=(const TRegion& other) {
  CombineRgn(*this, *this, other, RGN_AND);
  return *this;
}

TRegion& TRegion::operator-=(const TRegion& other) {
  CombineRgn(*this, *this, other, RGN_DIFF);
  return *this;
}

TRegion& TRegion::operator^=(const TRegion& other) {
  CombineRgn(*this, *this, other, RGN_XOR);
  return *this;
}

TRegion& TRegion::operator|=(const TRect& rect) {
  TRegion add(rect);
  return *this |= add;
}

bool TRegion::Contains(const TPoint& point) const {
  // The point becomes a one-pixel region: (3, 4) covers 3 to 4 across and 4 to 5 down, with right
  // and bottom outside.
  TRegion pixel(TRect(point, TSize(1, 1)));
  // CombineRgn needs an existing region to write its result into, hence the empty one.
  TRegion overlap;
  return CombineRgn(overlap, *this, pixel, RGN_AND) != NULLREGION;
}
