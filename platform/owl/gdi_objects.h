// The class library's drawing objects: TPen, TBrush, TFont, TPalette,
// TBitmap, TRegion. Each owns its GDI handle and deletes
// it when it goes, unless it was made from a handle it does not own
// (NoAutoDelete). A DC that has one selected gives it back before either goes
// (TDC restores its objects when it goes).
#pragma once

#include "platform/gdi/wingdi.h"
#include "platform/owl/color.h"
#include "platform/owl/geometry.h"
#include "platform/owl/menu.h"

class TDC;

class TGdiObject {
 public:
  virtual ~TGdiObject();
  TGdiObject(const TGdiObject&) = delete;
  TGdiObject& operator=(const TGdiObject&) = delete;

  HGDIOBJ GetHandle() const { return Handle; }
  bool IsOK() const { return Handle != nullptr; }
  int GetObject(int count, void* object) const { return ::GetObject(Handle, count, object); }

 protected:
  TGdiObject() = default;
  TGdiObject(HGDIOBJ handle, TAutoDelete autoDelete) : Handle(handle), ShouldDelete(autoDelete == AutoDelete) {}
  HGDIOBJ Handle = nullptr;
  bool ShouldDelete = true;
};

class TPen : public TGdiObject {
 public:
  TPen(const TColor& color, int width = 1, int style = PS_SOLID);
  explicit TPen(HPEN handle, TAutoDelete autoDelete = NoAutoDelete) : TGdiObject(handle, autoDelete) {}
  explicit TPen(int stockIndex) : TGdiObject(GetStockObject(stockIndex), NoAutoDelete) {}
  operator HPEN() const { return static_cast<HPEN>(Handle); }  // NOLINT
};

class TBrush : public TGdiObject {
 public:
  explicit TBrush(const TColor& color);
  explicit TBrush(HBRUSH handle, TAutoDelete autoDelete = NoAutoDelete) : TGdiObject(handle, autoDelete) {}
  operator HBRUSH() const { return static_cast<HBRUSH>(Handle); }  // NOLINT
};

class TFont : public TGdiObject {
 public:
  TFont(const char* facename = nullptr, int height = 0, int width = 0, int escapement = 0, int orientation = 0,
        int weight = FW_NORMAL, BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE, BYTE italic = false,
        BYTE underline = false, BYTE strikeout = false, BYTE charSet = 1, BYTE outputPrecision = 0,
        BYTE clipPrecision = 0, BYTE quality = 0);
  explicit TFont(const LOGFONT& logFont);
  explicit TFont(HFONT handle, TAutoDelete autoDelete = NoAutoDelete) : TGdiObject(handle, autoDelete) {}
  operator HFONT() const { return static_cast<HFONT>(Handle); }  // NOLINT
  LOGFONT GetObject() const;
  int GetHeight() const;  // ascent + descent in pixels on the display
  TSize GetTextExtent(const char* text) const;
};

// The font of gadget windows (status bars, control bars): "MS Sans Serif" of
// `pointSize` points.
class TGadgetWindowFont : public TFont {
 public:
  explicit TGadgetWindowFont(int pointSize = 10, bool bold = false, bool italic = false);
};

class TPalette : public TGdiObject {
 public:
  explicit TPalette(const LOGPALETTE* logPalette);
  TPalette(const PALETTEENTRY* entries, int count);
  explicit TPalette(HPALETTE handle, TAutoDelete autoDelete = NoAutoDelete) : TGdiObject(handle, autoDelete) {}
  operator HPALETTE() const { return static_cast<HPALETTE>(Handle); }  // NOLINT
  UINT GetNearestPaletteIndex(const TColor& color) const;
  UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const;
  UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries);
  int GetNumEntries() const;
};

class TBitmap : public TGdiObject {
 public:
  // A bitmap compatible with `dc` (the display's format for a window DC).
  TBitmap(const TDC& dc, int width, int height);
  TBitmap(int width, int height, int bitCount);  // a DIB section of 8 or 32 bits
  explicit TBitmap(HBITMAP handle, TAutoDelete autoDelete = NoAutoDelete) : TGdiObject(handle, autoDelete) {}
  operator HBITMAP() const { return static_cast<HBITMAP>(Handle); }  // NOLINT
  int Width() const;
  int Height() const;
  TSize Size() const { return TSize(Width(), Height()); }
  void* GetBits() const;  // the pixels of a DIB section

 private:
  BITMAP Info() const;
};

class TRegion : public TGdiObject {
 public:
  TRegion();  // empty
  explicit TRegion(const TRect& rect);
  explicit TRegion(HRGN handle, TAutoDelete autoDelete = NoAutoDelete) : TGdiObject(handle, autoDelete) {}
  operator HRGN() const { return static_cast<HRGN>(Handle); }  // NOLINT
  TRect GetRgnBox() const;
  TRegion& operator|=(const TRegion& other);
  TRegion& operator&=(const TRegion& other);
  TRegion& operator-=(const TRegion& other);
  TRegion& operator^=(const TRegion& other);
  TRegion& operator|=(const TRect& rect);
  bool Contains(const TPoint& point) const;
};
