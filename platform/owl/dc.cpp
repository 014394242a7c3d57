/*
 * Implements the wrappers round an HDC: selecting and restoring objects, mapping, text and block
 * copies, and the ways of getting and giving back a DC. The first selection of each kind records
 * the object the DC came with, and the Restore calls put it back. The window and screen classes
 * restore, release their DC and clear Handle, which leaves the base destructor nothing to do.
 * Memory and owned printer DCs set ShouldDelete and leave the work to the base destructor.
 */
#include "platform/owl/dc.h"

#include <cstring>

TDC::TDC(HDC handle) : Handle(handle) {}

TDC::~TDC() {
  // Objects go back before the DC is deleted, so that the pens, fonts and bitmaps selected here
  // are free for their owners to delete.
  RestoreObjects();
  if (ShouldDelete && Handle) DeleteDC(Handle);
}

void TDC::ForgetOriginals() { org_pen_ = org_brush_ = org_font_ = org_bitmap_ = org_palette_ = nullptr; }

void TDC::SelectObject(const TPen& pen) {
  HGDIOBJ old = ::SelectObject(Handle, pen.GetHandle());
  // Just the first replaced pen is kept: after selecting A and then B, the second call returns A,
  // which must not overwrite the DC's own pen.
  if (old && !org_pen_) org_pen_ = old;
}

void TDC::SelectObject(const TBrush& brush) {
  HGDIOBJ old = ::SelectObject(Handle, brush.GetHandle());
  if (old && !org_brush_) org_brush_ = old;
}

void TDC::SelectObject(const TFont& font) {
  HGDIOBJ old = ::SelectObject(Handle, font.GetHandle());
  if (old && !org_font_) org_font_ = old;
}

void TDC::SelectObject(const TPalette& palette, bool forceBackground) {
  // Palettes need SelectPalette, as SelectObject does not take them. The colours are mapped when
  // RealizePalette is called afterwards.
  HPALETTE old = ::SelectPalette(Handle, palette, forceBackground);
  if (old && !org_palette_) org_palette_ = old;
}

void TDC::SelectObject(const TBitmap& bitmap) {
  // GDI accepts a bitmap in a memory DC only, and in one DC at a time. On failure old is null and
  // nothing is recorded.
  HGDIOBJ old = ::SelectObject(Handle, bitmap.GetHandle());
  if (old && !org_bitmap_) org_bitmap_ = old;
}

void TDC::SelectStockObject(int index) {
  HGDIOBJ stock = GetStockObject(index);
  // The index alone does not tell which slot to fill, so the stock object's type decides whether a
  // pen, brush or font was replaced.
  const DWORD kind = GetObjectType(stock);
  HGDIOBJ old = ::SelectObject(Handle, stock);
  if (!old) return;
  if (kind == OBJ_PEN && !org_pen_) org_pen_ = old;
  if (kind == OBJ_BRUSH && !org_brush_) org_brush_ = old;
  if (kind == OBJ_FONT && !org_font_) org_font_ = old;
}

void TDC::RestorePen() {
  if (org_pen_) ::SelectObject(Handle, org_pen_);
  // Clearing the slot lets the next selection record an original again, and makes a second restore
  // do nothing.
  org_pen_ = nullptr;
}

void TDC::RestoreBrush() {
  if (org_brush_) ::SelectObject(Handle, org_brush_);
  org_brush_ = nullptr;
}

void TDC::RestoreFont() {
  if (org_font_) ::SelectObject(Handle, org_font_);
  org_font_ = nullptr;
}

void TDC::RestorePalette() {
  if (org_palette_) ::SelectPalette(Handle, org_palette_, FALSE);
  org_palette_ = nullptr;
}

void TDC::RestoreBitmap() {
  // Needed before the selected bitmap is deleted or used in another DC, since GDI refuses both
  // while it is selected.
  if (org_bitmap_) ::SelectObject(Handle, org_bitmap_);
  org_bitmap_ = nullptr;
}

void TDC::RestoreObjects() {
  if (!Handle) return;
  RestorePen();
  RestoreBrush();
  RestoreFont();
  RestorePalette();
  RestoreBitmap();
}

bool TDC::SetViewportExt(const TSize& extent, TSize* oldExtent) {
  // Extents count in MM_ISOTROPIC and MM_ANISOTROPIC modes only. For MM_ISOTROPIC set the window
  // extent first, because GDI adjusts the viewport to keep the units square.
  return ::SetViewportExtEx(Handle, extent.cx, extent.cy, oldExtent) != FALSE;
}

bool TDC::SetWindowExt(const TSize& extent, TSize* oldExtent) {
  return ::SetWindowExtEx(Handle, extent.cx, extent.cy, oldExtent) != FALSE;
}

bool TDC::SetViewportOrg(const TPoint& origin, TPoint* oldOrigin) {
  return ::SetViewportOrgEx(Handle, origin.x, origin.y, oldOrigin) != FALSE;
}

bool TDC::SetWindowOrg(const TPoint& origin, TPoint* oldOrigin) {
  return ::SetWindowOrgEx(Handle, origin.x, origin.y, oldOrigin) != FALSE;
}

TSize TDC::GetViewportExt() const {
  TSize size;
  ::GetViewportExtEx(Handle, &size);
  return size;
}

TSize TDC::GetWindowExt() const {
  TSize size;
  ::GetWindowExtEx(Handle, &size);
  return size;
}

TPoint TDC::GetViewportOrg() const {
  TPoint point;
  ::GetViewportOrgEx(Handle, &point);
  return point;
}

TPoint TDC::GetWindowOrg() const {
  TPoint point;
  ::GetWindowOrgEx(Handle, &point);
  return point;
}

// A RECT is laid out as two POINTs, left/top then right/bottom, hence the count of 2. If the
// mapping flips an axis, top may come out greater than bottom.
bool TDC::DPtoLP(TRect& rect) const { return ::DPtoLP(Handle, reinterpret_cast<POINT*>(&rect), 2) != FALSE; }
bool TDC::LPtoDP(TRect& rect) const { return ::LPtoDP(Handle, reinterpret_cast<POINT*>(&rect), 2) != FALSE; }

bool TDC::TextOut(int x, int y, const char* text, int count) {
  if (!text) return false;
  // A negative count means the whole string, so "abc" with -1 becomes 3; a count of 0 is passed on
  // and draws no characters.
  if (count < 0) count = static_cast<int>(std::strlen(text));
  return ::TextOut(Handle, x, y, text, count) != FALSE;
}

int TDC::DrawText(const char* text, int count, TRect& rect, UINT format) {
  // The rectangle is not const because DT_CALCRECT writes the measured size into it instead of
  // drawing.
  return ::DrawText(Handle, text, count, &rect, format);
}

TSize TDC::GetTextExtent(const char* text, int count) const {
  if (!text) return TSize();
  if (count < 0) count = static_cast<int>(std::strlen(text));
  TSize size;
  ::GetTextExtentPoint32(Handle, text, count, &size);
  return size;
}

bool TDC::BitBlt(int dstX, int dstY, int w, int h, const TDC& srcDC, int srcX, int srcY, DWORD rop) {
  return ::BitBlt(Handle, dstX, dstY, w, h, srcDC, srcX, srcY, rop) != FALSE;
}

bool TDC::BitBlt(const TRect& dst, const TDC& srcDC, const TPoint& src, DWORD rop) {
  // The source block has the destination's size, so nothing is scaled.
  return BitBlt(dst.left, dst.top, dst.Width(), dst.Height(), srcDC, src.x, src.y, rop);
}

bool TDC::StretchBlt(int dstX, int dstY, int dstW, int dstH, const TDC& srcDC, int srcX, int srcY, int srcW, int srcH,
                     DWORD rop) {
  return ::StretchBlt(Handle, dstX, dstY, dstW, dstH, srcDC, srcX, srcY, srcW, srcH, rop) != FALSE;
}

bool TDC::StretchBlt(const TRect& dst, const TDC& srcDC, const TRect& src, DWORD rop) {
  return StretchBlt(dst.left, dst.top, dst.Width(), dst.Height(), srcDC, src.left, src.top, src.Width(), src.Height(),
                    rop);
}

bool TDC::PatBlt(const TRect& dst, DWORD rop) {
  return ::PatBlt(Handle, dst.left, dst.top, dst.Width(), dst.Height(), rop) != FALSE;
}

int TDC::StretchDIBits(const TRect& dst, const TRect& src, const void* bits, const BITMAPINFO& info, UINT usage,
                       DWORD rop) {
  // Returns the number of scan lines copied, not a success flag.
  return ::StretchDIBits(Handle, dst.left, dst.top, dst.Width(), dst.Height(), src.left, src.top, src.Width(),
                         src.Height(), bits, &info, usage, rop);
}

TClientDC::TClientDC(HWND wnd) : Wnd(wnd) { Handle = GetDC(wnd); }

TClientDC::~TClientDC() {
  RestoreObjects();
  ForgetOriginals();
  // A DC from GetDC goes back through ReleaseDC, not DeleteDC, so ShouldDelete stays false.
  if (Handle) ReleaseDC(Wnd, Handle);
  Handle = nullptr;
}

TWindowDC::TWindowDC(HWND wnd) : Wnd(wnd) { Handle = GetWindowDC(wnd); }

TWindowDC::~TWindowDC() {
  RestoreObjects();
  ForgetOriginals();
  if (Handle) ReleaseDC(Wnd, Handle);
  Handle = nullptr;
}

TPaintDC::TPaintDC(HWND wnd) : Ps{}, Wnd(wnd) { Handle = BeginPaint(wnd, &Ps); }

TPaintDC::~TPaintDC() {
  RestoreObjects();
  ForgetOriginals();
  // Pairs with the BeginPaint in the constructor and needs the same Ps, so Ps must not be altered
  // in between.
  if (Handle) EndPaint(Wnd, &Ps);
  Handle = nullptr;
}

TScreenDC::TScreenDC() { Handle = GetDC(nullptr); }

TScreenDC::~TScreenDC() {
  RestoreObjects();
  ForgetOriginals();
  if (Handle) ReleaseDC(nullptr, Handle);
  Handle = nullptr;
}

TMemoryDC::TMemoryDC() {
  Handle = CreateCompatibleDC(nullptr);
  ShouldDelete = true;
}

TMemoryDC::TMemoryDC(const TDC& dc) {
  Handle = CreateCompatibleDC(dc);
  ShouldDelete = true;
}

// The base destructor does it all: it puts the original bitmap back, then deletes the DC.
TMemoryDC::~TMemoryDC() = default;

TPrintDC::TPrintDC(const char* driver, const char* device, const char* output, const DEVMODE* initData) {
  Handle = CreateDC(driver, device, output, initData);
  ShouldDelete = true;
}

TPrintDC::TPrintDC(HDC handle, TAutoDelete autoDelete) {
  Handle = handle;
  // With NoAutoDelete the original objects are still restored, but the HDC remains the caller's to
  // delete.
  ShouldDelete = autoDelete == AutoDelete;
}

TPrintDC::~TPrintDC() = default;

int TPrintDC::StartDoc(const char* docName, const char* output) {
  // The fields left out are zeroed. A null output prints to the device the DC was made for, and a
  // result of 0 or less means failure.
  DOCINFO doc{sizeof(DOCINFO), docName, output};
  return ::StartDoc(Handle, &doc);
}
