// Colours, pens, brushes and fonts, and TCanvas: drawing on a device context
// of the drawing layer with them.
//
//   canvas.Pen.Color = clRed;
//   canvas.Brush.Style = bsClear;
//   canvas.Rectangle(10, 10, 50, 30);
//   canvas.Font.Size = 10;
//   canvas.TextOut(12, 12, "Pass");
//
// The canvas makes and selects the drawing objects when a call needs them and
// puts the context's own objects back when it lets go of the context. Text
// is drawn on the brush colour, or transparently with a clear brush.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/gdi_objects.h"
#include "platform/vcl/object.h"
#include "platform/win/rect.h"

namespace vcl {

// COLORREF values (0x00BBGGRR); 0x80000000 | index names a system colour.
using TColor = std::int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0x80000010);
inline constexpr TColor clBtnText = static_cast<TColor>(0x80000012);
inline constexpr TColor clHighlight = static_cast<TColor>(0x8000000D);

// A system colour as the RGB value it has now; others as they are.
COLORREF ColorToRGB(TColor color);

using TRect = RECT;
using TPoint = POINT;
using TSize = SIZE;
inline TRect Rect(int left, int top, int right, int bottom) { return RECT{left, top, right, bottom}; }
inline TPoint Point(int x, int y) { return POINT{x, y}; }

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TBrushStyle { bsSolid, bsClear };
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TPen {
  TColor Color = clBlack;
  TPenStyle Style = psSolid;
  int Width = 1;
  bool operator==(const TPen&) const = default;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  bool operator==(const TBrush&) const = default;
};

struct TFont {
  std::string Name = "MS Sans Serif";
  int Size = 8;  // points at 96 pixels per inch
  TColor Color = clWindowText;
  unsigned Style = 0;  // TFontStyle bits
  int Charset = 1;
  // Character height in pixels, negative as the drawing layer takes it.
  int Height() const { return -(Size * 96 + 36) / 72; }
  void SetHeight(int height) { Size = ((height < 0 ? -height : height) * 72 + 48) / 96; }
  bool operator==(const TFont&) const = default;
};

class TGraphic;

enum TCopyMode : DWORD { cmSrcCopy = 0x00CC0020 };

class TCanvas : public TObject {
 public:
  TCanvas() = default;
  explicit TCanvas(HDC dc) { SetHandle(dc); }
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  std::string ClassName() const override { return "TCanvas"; }

  HDC Handle() const { return dc_; }
  // Takes `dc` (null lets go of the current one, putting its objects back).
  void SetHandle(HDC dc);

  TPen Pen;
  TBrush Brush;
  TFont Font;
  DWORD CopyMode = cmSrcCopy;

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  TPoint PenPos() const;
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
  void Ellipse(int x1, int y1, int x2, int y2);
  void Polygon(const TPoint* points, int count);
  void Polyline(const TPoint* points, int count);
  // With the brush; the pen is not used.
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void TextOut(int x, int y, const std::string& text);
  // The text clipped to `r` (on the brush unless clear); drawing is not
  // limited afterwards.
  void TextRect(const TRect& r, int x, int y, const std::string& text);
  TSize TextExtent(const std::string& text);
  int TextWidth(const std::string& text) { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) { return TextExtent(text).cy; }
  COLORREF Pixels(int x, int y);
  void SetPixel(int x, int y, TColor color);
  // Copies `source`'s rectangle onto this one's, stretched, with CopyMode.
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& source_rect);
  void Draw(int x, int y, TGraphic& graphic);
  void StretchDraw(const TRect& r, TGraphic& graphic);
  // Limits drawing to `r` (an empty rectangle: no limit).
  void SetClipRect(const TRect& r);

 private:
  void RequirePen();
  void RequireBrush();
  void RequireFont();
  void Release();

  HDC dc_ = nullptr;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_pen_ = nullptr, old_brush_ = nullptr, old_font_ = nullptr;
  TPen made_pen_;
  TBrush made_brush_;
  TFont made_font_;
};

}  // namespace vcl
