/*
 * Gives a gadget its default behaviour: a border drawn along its bounds, a desired size made of
 * borders and margins alone, and mouse and repaint requests passed on to the window that holds it.
 * That window asks for GetDesiredSize, answers with SetBounds, and later calls Paint, which draws
 * in the window's own coordinates. Repaint requests do nothing until Window is set and has a
 * handle, so a gadget can be set up before it is inserted.
 */
#include "platform/owl/gadget.h"

#include "platform/owl/dc.h"
#include "platform/owl/gadget_window.h"

TGadget::TGadget(int id, TBorderStyle borderStyle) : Id(id) { SetBorderStyle(borderStyle); }

void TGadget::SetBorderStyle(TBorderStyle borderStyle) {
  BorderStyle = borderStyle;
  // An etched edge is two pixels thick, the other visible borders one. Choosing a style overwrites
  // widths set earlier through SetBorders.
  const int width = borderStyle == None ? 0 : borderStyle == Plain ? 1 : (borderStyle == Embossed ? 2 : 1);
  Borders = TBorders{width, width, width, width};
}

void TGadget::SetEnabled(bool enabled) {
  if (Enabled == enabled) return;
  Enabled = enabled;
  Invalidate();
}

void TGadget::GetDesiredSize(TSize& size) {
  size.cx = Borders.Left + Borders.Right + Margins.Left + Margins.Right;
  size.cy = Borders.Top + Borders.Bottom + Margins.Top + Margins.Bottom;
}

void TGadget::SetBounds(const TRect& rect) {
  if (rect == Bounds) return;
  // Invalidate works on the current Bounds, so it runs before the change for the area being left
  // and after it for the area being taken.
  if (Window && Window->GetHandle()) Invalidate();
  Bounds = rect;
  if (Window && Window->GetHandle()) Invalidate();
}

TRect TGadget::GetInnerRect() const {
  return TRect(Bounds.left + Borders.Left + Margins.Left, Bounds.top + Borders.Top + Margins.Top,
               Bounds.right - Borders.Right - Margins.Right, Bounds.bottom - Borders.Bottom - Margins.Bottom);
}

void TGadget::Paint(TDC& dc) { PaintBorder(dc); }

void TGadget::PaintBorder(TDC& dc) {
  TRect r = Bounds;
  switch (BorderStyle) {
    case Plain: {
      TBrush frame(TColor::SysWindowFrame);
      dc.FrameRect(r, frame);
      break;
    }
    case Raised:
      dc.DrawEdge(r, BDR_RAISEDINNER, BF_RECT);
      break;
    case Recessed:
      dc.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT);
      break;
    case Embossed:
      dc.DrawEdge(r, EDGE_ETCHED, BF_RECT);
      break;
    default:
      break;
  }
}

void TGadget::Invalidate(bool erase) {
  if (Window && Window->GetHandle() && !Bounds.IsEmpty()) Window->InvalidateRect(Bounds, erase);
}

void TGadget::Update() {
  if (Window && Window->GetHandle()) Window->UpdateWindow();
}

void TGadget::MouseEnter(UINT, const TPoint&) {
  if (Window) Window->SetHintCommand(Id);
}

void TGadget::MouseMove(UINT, const TPoint&) {}

void TGadget::MouseLeave(UINT, const TPoint&) {
  if (Window) Window->SetHintCommand(-1);
}

void TGadget::LButtonDown(UINT, const TPoint&) {
  if (TrackMouse && Window) Window->GadgetSetCapture(*this);
}

void TGadget::LButtonUp(UINT, const TPoint&) {
  if (TrackMouse && Window) Window->GadgetReleaseCapture(*this);
}

void TGadget::CommandEnable() {}

TSeparatorGadget::TSeparatorGadget(int size) : TGadget(0, None), size_(size) {
  ShrinkWrapWidth = ShrinkWrapHeight = false;
}

void TSeparatorGadget::GetDesiredSize(TSize& size) {
  TGadget::GetDesiredSize(size);
  // Without a window the gap counts as horizontal: a size of 6 then adds 6 to the width and
  // nothing to the height.
  const bool horizontal = !Window || Window->GetDirection() == Horizontal;
  if (horizontal) {
    size.cx += size_;
  } else {
    size.cy += size_;
  }
}
