// The class library's device contexts. A TDC wraps an HDC and the calls on
// it; selecting a TPen, TBrush, TFont, TPalette or TBitmap keeps the DC's
// original object, which Restore* (and the DC's going) puts back.
//
//   TClientDC   a window's client area (GetDC/ReleaseDC)
//   TWindowDC   the whole window, frame included
//   TPaintDC    BeginPaint/EndPaint, inside WM_PAINT; its PAINTSTRUCT is Ps
//   TScreenDC   the display, TDesktopDC the same for the desktop window
//   TMemoryDC   a memory DC compatible with another (or the display)
//   TPrintDC    a printer's DC (printer_dc.h), with its document calls
#pragma once

#include <string>

#include "platform/gdi/wingdi.h"
#include "platform/owl/color.h"
#include "platform/owl/gdi_objects.h"
#include "platform/owl/geometry.h"

// Base of the DC wrappers. It holds the handle, whether to delete it, and the first object
// replaced for each kind of selection; a derived class fills in Handle and decides how the DC is
// given back.
class TDC {
 public:
  // The caller must keep the HDC alive for longer than this object, whose destructor still selects
  // the original objects back into it.
  explicit TDC(HDC handle);  // a DC the caller keeps: not deleted here
  virtual ~TDC();
  // Not copyable: two wrappers of one DC would both restore its objects and might both delete it.
  TDC(const TDC&) = delete;
  TDC& operator=(const TDC&) = delete;

  HDC GetHDC() const { return Handle; }
  // Lets a TDC be passed straight to GDI calls. The handle stays owned as before, so it must not
  // be kept after the wrapper goes.
  operator HDC() const { return Handle; }  // NOLINT
  bool IsOK() const { return Handle != nullptr; }

  // Selecting, and putting the DC's own objects back.
  void SelectObject(const TPen& pen);
  // The DC refers to the brush and does not copy it, so the TBrush must live until another is
  // selected or RestoreBrush is called.
  void SelectObject(const TBrush& brush);
  void SelectObject(const TFont& font);
  // With forceBackground true the palette is realized as a background one, even when the window is
  // in front.
  void SelectObject(const TPalette& palette, bool forceBackground = false);
  void SelectObject(const TBitmap& bitmap);
  void SelectStockObject(int index);
  void RestorePen();
  void RestoreBrush();
  void RestoreFont();
  void RestorePalette();
  void RestoreBitmap();
  // Safe to call more than once, since restored slots are emptied; without a handle it returns at
  // once.
  void RestoreObjects();
  // GDI copies the region, so it may be deleted afterwards. Its coordinates are device units,
  // unlike those of the rectangle calls below.
  int SelectClipRgn(const TRegion& region) { return ::SelectClipRgn(Handle, region); }
  int RemoveClipRgn() { return ::SelectClipRgn(Handle, nullptr); }
  // Can only narrow the clip area, in logical units; widening it again takes RemoveClipRgn or a
  // new region.
  int IntersectClipRect(const TRect& rect) {
    return ::IntersectClipRect(Handle, rect.left, rect.top, rect.right, rect.bottom);
  }
  int ExcludeClipRect(const TRect& rect) {
    return ::ExcludeClipRect(Handle, rect.left, rect.top, rect.right, rect.bottom);
  }
  int GetClipBox(TRect& rect) const { return ::GetClipBox(Handle, &rect); }

  // State.
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(Handle, index); }
  // Returns the previous colour, which the caller must set back itself: RestoreObjects covers
  // selected objects, not colours or modes.
  TColor SetTextColor(const TColor& color) { return ::SetTextColor(Handle, color.GetValue()); }
  TColor GetTextColor() const { return ::GetTextColor(Handle); }
  TColor SetBkColor(const TColor& color) { return ::SetBkColor(Handle, color.GetValue()); }
  TColor GetBkColor() const { return ::GetBkColor(Handle); }
  int SetBkMode(int mode) { return ::SetBkMode(Handle, mode); }
  int GetBkMode() const { return ::GetBkMode(Handle); }
  UINT SetTextAlign(UINT flags) { return ::SetTextAlign(Handle, flags); }
  UINT GetTextAlign() const { return ::GetTextAlign(Handle); }
  int SetROP2(int mode) { return ::SetROP2(Handle, mode); }
  int GetROP2() const { return ::GetROP2(Handle); }
  // After choosing HALFTONE, GDI expects the brush origin to be set again, or the brush pattern
  // may be misaligned.
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(Handle, mode); }
  int GetStretchBltMode() const { return ::GetStretchBltMode(Handle); }

  // Mapping.
  int SetMapMode(int mode) { return ::SetMapMode(Handle, mode); }
  int GetMapMode() const { return ::GetMapMode(Handle); }
  bool SetViewportExt(const TSize& extent, TSize* oldExtent = nullptr);
  bool SetWindowExt(const TSize& extent, TSize* oldExtent = nullptr);
  bool SetViewportOrg(const TPoint& origin, TPoint* oldOrigin = nullptr);
  bool SetWindowOrg(const TPoint& origin, TPoint* oldOrigin = nullptr);
  TSize GetViewportExt() const;
  TSize GetWindowExt() const;
  TPoint GetViewportOrg() const;
  TPoint GetWindowOrg() const;
  // Converts the points in place. The array is passed on as POINTs, so TPoint must stay the same
  // size as a POINT.
  bool DPtoLP(TPoint* points, int count = 1) const { return ::DPtoLP(Handle, points, count) != FALSE; }
  bool LPtoDP(TPoint* points, int count = 1) const { return ::LPtoDP(Handle, points, count) != FALSE; }
  // Both corners of a rectangle.
  bool DPtoLP(TRect& rect) const;
  bool LPtoDP(TRect& rect) const;

  // Palettes.
  UINT RealizePalette() { return ::RealizePalette(Handle); }
  // Gives the colour the device would really show, which on a palette display can differ from the
  // one asked for.
  TColor GetNearestColor(const TColor& color) const { return ::GetNearestColor(Handle, color.GetValue()); }
  UINT GetSystemPaletteEntries(int start, int count, PALETTEENTRY* entries) const {
    return ::GetSystemPaletteEntries(Handle, static_cast<UINT>(start), static_cast<UINT>(count), entries);
  }

  // Drawing.
  bool MoveTo(int x, int y) { return ::MoveToEx(Handle, x, y, nullptr) != FALSE; }
  bool MoveTo(const TPoint& point) { return MoveTo(point.x, point.y); }
  // Draws from the current position up to, but not including, the end point, then makes that point
  // the new position.
  bool LineTo(int x, int y) { return ::LineTo(Handle, x, y) != FALSE; }
  bool LineTo(const TPoint& point) { return LineTo(point.x, point.y); }
  // Starts at the first point given and neither uses nor moves the current position.
  bool Polyline(const TPoint* points, int count) { return ::Polyline(Handle, points, count) != FALSE; }
  // Closes the figure from last point to first, outlines it with the selected pen and fills it
  // with the selected brush.
  bool Polygon(const TPoint* points, int count) { return ::Polygon(Handle, points, count) != FALSE; }
  // The right and bottom edges are left out: 0, 0, 10, 10 covers pixels 0 to 9 each way when units
  // are pixels.
  bool Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(Handle, x1, y1, x2, y2) != FALSE; }
  bool Rectangle(const TRect& rect) { return Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
  bool Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(Handle, x1, y1, x2, y2) != FALSE; }
  bool Ellipse(const TRect& rect) { return Ellipse(rect.left, rect.top, rect.right, rect.bottom); }
  // Uses the brush given, not the selected one, and leaves out the right and bottom edges.
  bool FillRect(const TRect& rect, const TBrush& brush) { return ::FillRect(Handle, &rect, brush) != 0; }
  bool FrameRect(const TRect& rect, const TBrush& brush) { return ::FrameRect(Handle, &rect, brush) != 0; }
  bool FillRgn(const TRegion& region, const TBrush& brush) { return ::FillRgn(Handle, region, brush) != FALSE; }
  // Returns the colour actually set, which may be an approximation, or CLR_INVALID when the point
  // is outside the clip area.
  TColor SetPixel(int x, int y, const TColor& color) { return ::SetPixel(Handle, x, y, color.GetValue()); }
  TColor GetPixel(int x, int y) const { return ::GetPixel(Handle, x, y); }
  // With BF_ADJUST in flags the rectangle is shrunk to the space inside the edge, so it must be
  // writable.
  bool DrawEdge(TRect& rect, UINT edge, UINT flags) { return ::DrawEdge(Handle, &rect, edge, flags) != FALSE; }
  // Drawn by XOR, so a second call with the same rectangle removes the focus mark.
  bool DrawFocusRect(const TRect& rect) { return ::DrawFocusRect(Handle, &rect) != FALSE; }

  // Text.
  bool TextOut(int x, int y, const char* text, int count = -1);
  bool TextOut(const TPoint& point, const char* text, int count = -1) { return TextOut(point.x, point.y, text, count); }
  int DrawText(const char* text, int count, TRect& rect, UINT format = 0);
  TSize GetTextExtent(const char* text, int count = -1) const;
  bool GetTextMetrics(TEXTMETRIC& metrics) const { return ::GetTextMetrics(Handle, &metrics) != FALSE; }

  // Blocks.
  bool BitBlt(int dstX, int dstY, int w, int h, const TDC& srcDC, int srcX, int srcY, DWORD rop = SRCCOPY);
  bool BitBlt(const TRect& dst, const TDC& srcDC, const TPoint& src, DWORD rop = SRCCOPY);
  bool StretchBlt(int dstX, int dstY, int dstW, int dstH, const TDC& srcDC, int srcX, int srcY, int srcW, int srcH,
                  DWORD rop = SRCCOPY);
  bool StretchBlt(const TRect& dst, const TDC& srcDC, const TRect& src, DWORD rop = SRCCOPY);
  // PATCOPY paints with the selected brush. A raster operation that needs a source does not work
  // here.
  bool PatBlt(const TRect& dst, DWORD rop = PATCOPY);
  int StretchDIBits(const TRect& dst, const TRect& src, const void* bits, const BITMAPINFO& info, UINT usage,
                    DWORD rop = SRCCOPY);

 protected:
  // Derived constructors start from an empty DC and set Handle themselves.
  TDC() = default;
  // Forgets the objects it keeps without selecting them back (the DC is gone).
  void ForgetOriginals();

  HDC Handle = nullptr;
  // True makes the base destructor call DeleteDC; it must stay false for DCs that came from GetDC
  // or BeginPaint.
  bool ShouldDelete = false;

 private:
  // Null means nothing of that kind has been replaced since the start or the last restore.
  HGDIOBJ org_pen_ = nullptr;
  HGDIOBJ org_brush_ = nullptr;
  HGDIOBJ org_font_ = nullptr;
  HPALETTE org_palette_ = nullptr;
  HGDIOBJ org_bitmap_ = nullptr;
};

class TWindow;

class TClientDC : public TDC {
 public:
  explicit TClientDC(HWND wnd);
  ~TClientDC() override;

 protected:
  // Kept because ReleaseDC needs the same window that GetDC was given.
  HWND Wnd;
};

class TWindowDC : public TDC {
 public:
  explicit TWindowDC(HWND wnd);
  ~TWindowDC() override;

 protected:
  HWND Wnd;
};

class TPaintDC : public TDC {
 public:
  explicit TPaintDC(HWND wnd);
  ~TPaintDC() override;
  // Filled by BeginPaint; rcPaint is the area that needs painting.
  PAINTSTRUCT Ps;

 protected:
  HWND Wnd;
};

class TScreenDC : public TDC {
 public:
  TScreenDC();
  ~TScreenDC() override;
};

class TDesktopDC : public TScreenDC {};

class TMemoryDC : public TDC {
 public:
  // A new memory DC holds a 1 by 1 monochrome bitmap, so select a bitmap of the wanted size before
  // drawing.
  TMemoryDC();  // compatible with the display
  explicit TMemoryDC(const TDC& dc);
  ~TMemoryDC() override;
};

class TPrintDC : public TDC {
 public:
  TPrintDC(const char* driver, const char* device, const char* output, const DEVMODE* initData);
  explicit TPrintDC(HDC handle, TAutoDelete autoDelete = NoAutoDelete);
  ~TPrintDC() override;

  // Order of calls: StartDoc, then StartPage and EndPage around each page, then EndDoc, or
  // AbortDoc to drop the job.
  int StartDoc(const char* docName, const char* output = nullptr);
  int StartPage() { return ::StartPage(Handle); }
  int EndPage() { return ::EndPage(Handle); }
  int EndDoc() { return ::EndDoc(Handle); }
  int AbortDoc() { return ::AbortDoc(Handle); }
  // Set before StartDoc, so that the procedure is in place while the job is spooled.
  int SetAbortProc(ABORTPROC proc) { return ::SetAbortProc(Handle, proc); }
};
