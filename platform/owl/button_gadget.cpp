/*
 * Draws a glyph button and turns mouse input into a command for the window's parent. Pressed
 * follows the mouse while the button is held, and State is the lasting up or down setting; either
 * one makes the button look sunken. A release inside the button leads to Activate, which changes
 * State by type and then posts the command. In the other direction, CommandEnable asks the parent,
 * whose answer comes back through the enabler into the gadget.
 */
#include "platform/owl/button_gadget.h"

#include "platform/owl/dc.h"
#include "platform/owl/gadget_window.h"
#include "platform/ui/bitmap_resource.h"
#include "platform/win/post.h"
#include "platform/win/send.h"
#include "platform/win/window_state.h"

TButtonGadget::TButtonGadget(TResId glyphResIdOrIndex, int id, TType type, bool enabled, TState state, bool repeat)
    : TGadget(id, None), ResId(glyphResIdOrIndex), Type(type), State(state), Repeat(repeat) {
  Enabled = enabled;
  TrackMouse = true;
}

TButtonGadget::~TButtonGadget() {
  if (Glyph) DeleteObject(reinterpret_cast<HBITMAP>(Glyph));
}

void TButtonGadget::Inserted() {
  // The module comes from the window, so loading has to wait until there is one; a glyph already
  // loaded is kept.
  if (!Glyph && Window) Glyph = LoadBitmap(Window->GetModule() ? Window->GetModule()->GetHandle() : nullptr, ResId);
}

void TButtonGadget::SetButtonState(TState state) {
  // An unchanged state causes no repaint, so repeated idle-time answers do not make the button
  // flicker.
  if (State == state) return;
  State = state;
  Invalidate();
}

void TButtonGadget::GetDesiredSize(TSize& size) {
  TGadget::GetDesiredSize(size);
  // Without a glyph the button is sized as if it had one of 16 by 15, which adds 23 by 22 to the
  // base size.
  TSize glyph(16, 15);
  if (!Glyph && Window) Inserted();
  if (Glyph) {
    BITMAP info{};
    ::GetObject(reinterpret_cast<HBITMAP>(Glyph), sizeof info, &info);
    glyph = TSize(info.bmWidth, info.bmHeight);
  }
  size.cx += glyph.cx + 7;
  size.cy += glyph.cy + 7;
}

void TButtonGadget::Paint(TDC& dc) {
  TRect r = Bounds;
  TBrush face(TColor::Sys3dFace);
  dc.FillRect(r, face);
  const bool down = Pressed || State == Down;
  dc.DrawEdge(r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  if (!Glyph) return;
  BITMAP info{};
  ::GetObject(reinterpret_cast<HBITMAP>(Glyph), sizeof info, &info);
  // Centres the glyph and moves it one pixel right and down when the button is down: 16 pixels in
  // a width of 23 start at offset 3, or 4 when down.
  const int x = Bounds.left + (Bounds.Width() - info.bmWidth) / 2 + (down ? 1 : 0);
  const int y = Bounds.top + (Bounds.Height() - info.bmHeight) / 2 + (down ? 1 : 0);
  TMemoryDC memory(dc);
  // The gadget owns the glyph and deletes it in its destructor, so this wrapper must not.
  TBitmap glyph(reinterpret_cast<HBITMAP>(Glyph), NoAutoDelete);
  memory.SelectObject(glyph);
  if (Enabled) {
    dc.BitBlt(x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    return;
  }
  // Greyed: the glyph's dark pixels embossed, white below right, grey above.
  for (int pass = 0; pass < 2; ++pass) {
    // The highlight is drawn first, one pixel off, so that the shadow of the second pass covers it
    // where they overlap.
    const COLORREF ink = pass == 0 ? TColor::Sys3dHilight.GetValue() : TColor::Sys3dShadow.GetValue();
    for (int gy = 0; gy < info.bmHeight; ++gy) {
      for (int gx = 0; gx < info.bmWidth; ++gx) {
        const COLORREF c = ::GetPixel(memory, gx, gy);
        // The weights 3, 6 and 1 add up to 10, hence the limit of 128 * 10. Pure green gives 1530
        // and is skipped as light, while pure red gives 765 and is drawn.
        if (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c) >= 128 * 10) continue;
        dc.SetPixel(x + gx + (pass == 0 ? 1 : 0), y + gy + (pass == 0 ? 1 : 0), ink);
      }
    }
  }
}

void TButtonGadget::LButtonDown(UINT modKeys, const TPoint& point) {
  TGadget::LButtonDown(modKeys, point);
  Pressed = true;
  Invalidate();
  // Paints now rather than when the queue is empty, so even a quick click shows the button going
  // down.
  Update();
}

void TButtonGadget::MouseMove(UINT modKeys, const TPoint& point) {
  TGadget::MouseMove(modKeys, point);
  if (!Window || Window->GetGadgetAtMouse() == nullptr) return;
  const bool inside = PtIn(point);
  // While the window holds the capture, dragging off the button raises it and dragging back
  // presses it again.
  if (Pressed != inside && (::GetCapture() == Window->GetHandle())) {
    Pressed = inside;
    Invalidate();
  }
}

void TButtonGadget::LButtonUp(UINT modKeys, const TPoint& point) {
  // Kept before the flag is cleared, since only a press that is still held at the release counts
  // as a click.
  const bool was_pressed = Pressed;
  Pressed = false;
  TGadget::LButtonUp(modKeys, point);
  Invalidate();
  if (was_pressed && PtIn(point)) Activate(point);
}

void TButtonGadget::Activate(const TPoint&) {
  switch (Type) {
    case NonExclusive:
      // An indeterminate button goes down as well, since it is not Down yet.
      SetButtonState(State == Down ? Up : Down);
      break;
    case Exclusive:
      // Releases the other exclusive buttons next to it.
      for (TGadget* g = Window ? Window->FirstGadget() : nullptr; g; g = Window->NextGadget(*g)) {
        auto* button = dynamic_cast<TButtonGadget*>(g);
        // Goes through all gadgets of the window, so exclusive buttons release each other even
        // with other gadgets between them.
        if (button && button != this && button->GetButtonType() == Exclusive) button->SetButtonState(Up);
      }
      SetButtonState(Down);
      break;
    default:
      break;
  }
  // The command is posted, not sent, so its handler runs after this mouse message has been dealt
  // with.
  if (Window && Window->GetParent() && Window->GetParent()->GetHandle()) {
    ::PostMessage(Window->GetParent()->GetHandle(), WM_COMMAND, static_cast<WPARAM>(Id), 0);
  }
}

void TButtonGadget::CommandEnable() {
  if (!Window || !Window->GetParent() || !Window->GetParent()->GetHandle()) return;
  // The enabler lives on the stack and its address goes out in the message, so the message has to
  // be sent: a posted one would arrive after the enabler is gone.
  TButtonGadgetEnabler enabler(Window->GetParent()->GetHandle(), this);
  ::SendMessage(Window->GetParent()->GetHandle(), WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&enabler));
}

void TButtonGadgetEnabler::Enable(bool enable) {
  TCommandEnabler::Enable(enable);
  gadget_->SetEnabled(enable);
}

void TButtonGadgetEnabler::SetCheck(int check) {
  TCommandEnabler::SetCheck(check);
  // Uses the same states as a click, but goes straight to SetButtonState, so no command is posted.
  gadget_->SetButtonState(check == Checked         ? TButtonGadget::Down
                          : check == Indeterminate ? TButtonGadget::Indeterminate
                                                   : TButtonGadget::Up);
}
