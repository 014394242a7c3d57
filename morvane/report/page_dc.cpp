/*
 * Carries out the page's drawing calls with GDI on a device context that belongs to the caller.
 * Most calls pass straight through; the state kept here is the font, since GDI needs a selected
 * font to stay alive. SelectFont swaps fonts and the destructor puts the first one back, so the DC
 * must outlive the page object.
 */
#include "morvane/report/page_dc.h"

#include <cstring>

#include "platform/gdi/blit.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/map_mode.h"
#include "platform/gdi/text.h"

namespace {

class PrinterPage : public PageDC {
 public:
  explicit PrinterPage(HDC dc) : dc_(dc) {}
  ~PrinterPage() override {
    // The original font goes back first, because a font must not be deleted while a DC has it
    // selected.
    if (old_font_) SelectObject(dc_, old_font_);
    if (font_) DeleteObject(font_);
  }
  PrinterPage(const PrinterPage&) = delete;
  PrinterPage& operator=(const PrinterPage&) = delete;

  int SetMapMode(int mode) override { return ::SetMapMode(dc_, mode); }
  TSize SetViewportExt(TSize extent) override {
    SIZE old{};
    SetViewportExtEx(dc_, extent.cx, extent.cy, &old);
    return TSize(old.cx, old.cy);
  }
  TSize SetWindowExt(TSize extent) override {
    SIZE old{};
    SetWindowExtEx(dc_, extent.cx, extent.cy, &old);
    return TSize(old.cx, old.cy);
  }
  // The rectangle is passed as two points, left/top and right/bottom, hence the count of 2.
  void DPtoLP(TRect& rect) override { ::DPtoLP(dc_, reinterpret_cast<POINT*>(static_cast<RECT*>(&rect)), 2); }
  void LPtoDP(TRect& rect) override { ::LPtoDP(dc_, reinterpret_cast<POINT*>(static_cast<RECT*>(&rect)), 2); }
  int GetDeviceCaps(int index) override { return ::GetDeviceCaps(dc_, index); }
  TSize GetTextExtent(const char* text) override {
    SIZE size{};
    GetTextExtentPoint32(dc_, text, static_cast<int>(std::strlen(text)), &size);
    return TSize(size.cx, size.cy);
  }
  void SelectFont(const PageFont& font) override {
    HFONT made = CreateFont(font.height, 0, 0, 0, font.weight, font.italic, font.underline, 0, DEFAULT_CHARSET, 0, 0, 0,
                            0, "MS Sans Serif");
    // If no font can be made, the one already selected stays in use.
    if (!made) return;
    HGDIOBJ old = SelectObject(dc_, made);
    // Only the first font replaced is the DC's own; later ones were made here and are deleted once
    // the new font is selected.
    if (!old_font_) old_font_ = old;
    if (font_) DeleteObject(font_);
    font_ = made;
  }
  void TextOut(int x, int y, const char* text) override {
    ::TextOut(dc_, x, y, text, static_cast<int>(std::strlen(text)));
  }
  void Line(int x1, int y1, int x2, int y2) override {
    MoveToEx(dc_, x1, y1, nullptr);
    LineTo(dc_, x2, y2);
  }
  void StretchPicture(const TRect& target, const PagePicture& picture) override {
    // COLORONCOLOR drops surplus rows and columns when shrinking instead of merging their colours.
    // A picture with neither a DC nor DIB memory draws nothing.
    SetStretchBltMode(dc_, COLORONCOLOR);
    if (picture.dc) {
      StretchBlt(dc_, target.left, target.top, target.Width(), target.Height(), picture.dc, 0, 0, picture.width,
                 picture.height, SRCCOPY);
    } else if (picture.info && picture.bits) {
      StretchDIBits(dc_, target.left, target.top, target.Width(), target.Height(), 0, 0, picture.width, picture.height,
                    picture.bits, picture.info, DIB_RGB_COLORS, SRCCOPY);
    }
  }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_font_ = nullptr;
};

}  // namespace

std::unique_ptr<PageDC> MakePageDC(HDC dc) { return std::make_unique<PrinterPage>(dc); }
