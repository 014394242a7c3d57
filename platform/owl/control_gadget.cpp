/*
 * Fits a child control's window into a gadget's place. Inserted gives it the right parent before
 * creating it, GetDesiredSize asks for its room, and SetBounds then moves it there. Until the
 * control has a window, its size is taken from Attr and no move is made.
 */
#include "platform/owl/control_gadget.h"

#include "platform/owl/gadget_window.h"
#include "platform/win/window_state.h"

TControlGadget::TControlGadget(TWindow& control, TBorderStyle borderStyle)
    : TGadget(control.Attr.Id, borderStyle), Control(&control) {
  ShrinkWrapWidth = ShrinkWrapHeight = true;
}

void TControlGadget::GetDesiredSize(TSize& size) {
  TGadget::GetDesiredSize(size);
  if (Control->GetHandle()) {
    const TRect r = Control->GetWindowRect();
    size.cx += r.Width();
    size.cy += r.Height();
  } else {
    size.cx += Control->Attr.W;
    size.cy += Control->Attr.H;
  }
}

void TControlGadget::SetBounds(const TRect& rect) {
  TGadget::SetBounds(rect);
  if (!Control->GetHandle()) return;
  // Centred across the gadget, at its own height.
  const TRect inner = GetInnerRect();
  const TRect now = Control->GetWindowRect();
  // Half the spare height goes above: inner top 2, inner height 30 and control height 22 give 2 +
  // (30 - 22) / 2 = 6.
  const int top = inner.top + (inner.Height() - now.Height()) / 2;
  Control->MoveWindow(inner.left, top, inner.Width(), now.Height(), true);
}

void TControlGadget::Paint(TDC& dc) { PaintBorder(dc); }

void TControlGadget::Inserted() {
  if (Control->GetParent() != Window) Control->SetParent(Window);
  Control->Attr.Style |= WS_CHILD | WS_VISIBLE;
  if (Window->GetHandle()) {
    if (!Control->GetHandle()) Control->Create();
    Control->ShowWindow(SW_SHOWNA);
  }
}

void TControlGadget::Removed() {
  if (Control->GetHandle()) Control->ShowWindow(SW_HIDE);
}
