/*
 * Draws on a device context that it borrows and never deletes, using GDI objects built from the
 * Pen, Brush and Font fields. Changing those fields does nothing at once: each drawing method
 * first calls the Require methods it needs, which rebuild an object only when the field differs
 * from the copy it was made from. SetHandle switches contexts, and Release puts the old context's
 * own objects back before deleting the canvas's. Without a context, drawing calls do nothing and
 * queries give zeros.
 */
#include "platform/gdi/wingdi.h"
#include "platform/vcl/bitmap.h"
#include "platform/vcl/graphics.h"

namespace vcl {

COLORREF ColorToRGB(TColor color) {
  const auto value = static_cast<std::uint32_t>(color);
  // The top bit marks a system colour whose index is the low byte, so 0x80000005 becomes
  // GetSysColor(5). Other values are plain colours, cut to 24 bits.
  if (value & 0x80000000u) return GetSysColor(static_cast<int>(value & 0xFF));
  return value & 0x00FFFFFFu;
}

TCanvas::~TCanvas() { Release(); }

void TCanvas::SetHandle(HDC dc) {
  // Setting the same handle again keeps the current pen, brush and font selected.
  if (dc == dc_) return;
  Release();
  dc_ = dc;
  if (dc_) SetStretchBltMode(dc_, COLORONCOLOR);
}

void TCanvas::Release() {
  if (dc_) {
    // GDI objects must not be deleted while selected, so the context's originals go back first.
    if (old_pen_) SelectObject(dc_, old_pen_);
    if (old_brush_) SelectObject(dc_, old_brush_);
    if (old_font_) SelectObject(dc_, old_font_);
  }
  old_pen_ = old_brush_ = old_font_ = nullptr;
  if (pen_) DeleteObject(pen_);
  if (brush_) DeleteObject(brush_);
  if (font_) DeleteObject(font_);
  pen_ = nullptr;
  brush_ = nullptr;
  font_ = nullptr;
  dc_ = nullptr;
}

void TCanvas::RequirePen() {
  if (!dc_ || (pen_ && made_pen_ == Pen)) return;
  // Pen.Style is the index here, so the table must keep the order of the style enum.
  static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL};
  HPEN pen = CreatePen(styles[Pen.Style], Pen.Width, ColorToRGB(Pen.Color));
  HGDIOBJ old = SelectObject(dc_, pen);
  // Only the first selection returns the context's own pen; later ones return ours, which is about
  // to be deleted.
  if (!old_pen_) old_pen_ = old;
  if (pen_) DeleteObject(pen_);
  pen_ = pen;
  made_pen_ = Pen;
}

void TCanvas::RequireBrush() {
  if (!dc_) return;
  if (!brush_ || !(made_brush_ == Brush)) {
    // The clear style borrows a stock brush rather than making one, which is why the replacement
    // step below does not delete a brush made for that style.
    HBRUSH brush = Brush.Style == bsClear ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                                          : CreateSolidBrush(ColorToRGB(Brush.Color));
    HGDIOBJ old = SelectObject(dc_, brush);
    if (!old_brush_) old_brush_ = old;
    if (brush_ && made_brush_.Style != bsClear) DeleteObject(brush_);
    brush_ = brush;
    made_brush_ = Brush;
  }
  // Set on every call, outside the cache test, because background colour and mode belong to the
  // context and other code may have changed them.
  SetBkColor(dc_, ColorToRGB(Brush.Color));
  SetBkMode(dc_, Brush.Style == bsClear ? TRANSPARENT : OPAQUE);
}

void TCanvas::RequireFont() {
  if (!dc_) return;
  if (!font_ || !(made_font_ == Font)) {
    HFONT font =
        CreateFontA(Font.Height(), 0, 0, 0, (Font.Style & fsBold) ? FW_BOLD : 400, (Font.Style & fsItalic) != 0,
                    (Font.Style & fsUnderline) != 0, (Font.Style & fsStrikeOut) != 0, static_cast<DWORD>(Font.Charset),
                    0, 0, 0, 0, Font.Name.c_str());
    HGDIOBJ old = SelectObject(dc_, font);
    if (!old_font_) old_font_ = old;
    if (font_) DeleteObject(font_);
    font_ = font;
    made_font_ = Font;
  }
  // Text colour is part of the context, not of the font object, so it is set even when the font is
  // reused.
  SetTextColor(dc_, ColorToRGB(Font.Color));
}

void TCanvas::MoveTo(int x, int y) {
  if (dc_) MoveToEx(dc_, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
  RequirePen();
  if (dc_) ::LineTo(dc_, x, y);
}

TPoint TCanvas::PenPos() const {
  POINT p{0, 0};
  if (dc_) GetCurrentPositionEx(dc_, &p);
  return p;
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  RequirePen();
  RequireBrush();
  if (dc_) ::Rectangle(dc_, x1, y1, x2, y2);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  RequirePen();
  RequireBrush();
  if (dc_) ::Ellipse(dc_, x1, y1, x2, y2);
}

void TCanvas::Polygon(const TPoint* points, int count) {
  RequirePen();
  RequireBrush();
  if (dc_) ::Polygon(dc_, points, count);
}

void TCanvas::Polyline(const TPoint* points, int count) {
  RequirePen();
  if (dc_) ::Polyline(dc_, points, count);
}

void TCanvas::FillRect(const TRect& r) {
  RequireBrush();
  // A clear brush fills nothing.
  if (dc_ && Brush.Style != bsClear) ::FillRect(dc_, &r, brush_);
}

void TCanvas::FrameRect(const TRect& r) {
  RequireBrush();
  if (dc_ && Brush.Style != bsClear) ::FrameRect(dc_, &r, brush_);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  RequireFont();
  // Text takes its background from the brush: opaque in the brush's colour, or transparent when
  // the brush is clear.
  RequireBrush();
  if (dc_) TextOutA(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
  RequireFont();
  RequireBrush();
  if (!dc_) return;
  SetClipRect(r);
  if (Brush.Style != bsClear) ::FillRect(dc_, &r, brush_);
  TextOutA(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
  // Removes clipping altogether, so a clip set earlier with SetClipRect is gone after this call
  // and must be set again.
  SelectClipRgn(dc_, nullptr);
}

TSize TCanvas::TextExtent(const std::string& text) {
  RequireFont();
  SIZE size{0, 0};
  if (dc_) GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// With no context this gives 0, which cannot be told from a black pixel.
COLORREF TCanvas::Pixels(int x, int y) { return dc_ ? GetPixel(dc_, x, y) : 0; }

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (dc_) ::SetPixel(dc_, x, y, ColorToRGB(color));
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& source_rect) {
  if (!dc_ || !source.Handle()) return;
  StretchBlt(dc_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source.Handle(),
             source_rect.left, source_rect.top, source_rect.right - source_rect.left,
             source_rect.bottom - source_rect.top, CopyMode);
}

void TCanvas::Draw(int x, int y, TGraphic& graphic) {
  // The graphic draws itself through its virtual Draw; a rectangle of its own size means no
  // stretching.
  graphic.Draw(*this, Rect(x, y, x + graphic.Width(), y + graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic& graphic) { graphic.Draw(*this, r); }

void TCanvas::SetClipRect(const TRect& r) {
  if (!dc_) return;
  // An empty or reversed rectangle turns clipping off instead of hiding everything.
  if (r.right <= r.left || r.bottom <= r.top) {
    SelectClipRgn(dc_, nullptr);
    return;
  }
  HRGN region = CreateRectRgn(r.left, r.top, r.right, r.bottom);
  SelectClipRgn(dc_, region);
  // SelectClipRgn works on a copy of the region, so ours can be deleted at once.
  DeleteObject(region);
}

}  // namespace vcl
