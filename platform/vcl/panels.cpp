/*
 * Draws panels, pictures and labels on their canvases. The Paint methods work out positions from
 * the current size on each call, so no layout is stored. A new picture or text invalidates its
 * control, and an auto-sized label first measures the text and changes its bounds.
 */
#include "platform/vcl/panels.h"

#include "platform/gdi/wingdi.h"
#include "platform/win/windows.h"

namespace vcl {

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 41); }

void TPanel::Paint() {
  RECT r{0, 0, ClientWidth(), ClientHeight()};
  for (TBevelCut bevel : {BevelOuter, BevelInner}) {
    if (bevel == bvNone) continue;
    DrawEdge(Canvas.Handle(), &r, bevel == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    // Each bevel is one pixel wide: a 185 by 41 client area with one bevel leaves 1, 1, 184, 40
    // for the next bevel and for side-aligned captions.
    InflateRect(&r, -1, -1);
  }
  const std::string caption = Caption();
  if (caption.empty()) return;
  Canvas.Brush.Style = bsClear;
  const TSize size = Canvas.TextExtent(caption);
  int x = (ClientWidth() - size.cx) / 2;
  if (Alignment == taLeftJustify) x = r.left + 2;
  if (Alignment == taRightJustify) x = r.right - 2 - size.cx;
  Canvas.TextOut(x, (ClientHeight() - size.cy) / 2, caption);
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 105, 105);
  Picture.OnChange = [this](TObject*) { Invalidate(); };
}

void TImage::Paint() {
  TGraphic* graphic = Picture.Graphic();
  if (!graphic || graphic->Empty()) return;
  // Stretch wins over Center.
  if (Stretch) {
    Canvas.StretchDraw(Rect(0, 0, Width(), Height()), *graphic);
  } else {
    // Negative for a larger picture: 205 wide in 105 gives -50, which keeps the middle in view.
    const int x = Center ? (Width() - graphic->Width()) / 2 : 0;
    const int y = Center ? (Height() - graphic->Height()) / 2 : 0;
    Canvas.Draw(x, y, *graphic);
  }
}

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 32, 13); }

void TLabel::TextChanged() {
  if (AutoSize) {
    // Measured in the layer's metrics for the label's font.
    HDC dc = CreateCompatibleDC(nullptr);
    TCanvas measure(dc);
    measure.Font = Font;
    // A space stands in for empty text so that the label keeps the height of a line.
    const TSize size = measure.TextExtent(Caption().empty() ? " " : Caption());
    // The canvas outlives the context, so it must put the context's objects back before DeleteDC.
    measure.SetHandle(nullptr);
    DeleteDC(dc);
    SetBounds(Left(), Top(), size.cx, size.cy);
  }
  Invalidate();
}

void TLabel::Paint() {
  if (!Transparent) {
    Canvas.Brush.Color = Color;
    Canvas.FillRect(Rect(0, 0, Width(), Height()));
  }
  // Cleared only after the fill, which needs the solid brush; the text then leaves the background
  // as it is.
  Canvas.Brush.Style = bsClear;
  if (!Enabled()) Canvas.Font.Color = clGray;
  const std::string caption = Caption();
  const TSize size = Canvas.TextExtent(caption);
  int x = 0;
  if (Alignment == taCenter) x = (Width() - size.cx) / 2;
  if (Alignment == taRightJustify) x = Width() - size.cx;
  Canvas.TextOut(x, 0, caption);
}

}  // namespace vcl
