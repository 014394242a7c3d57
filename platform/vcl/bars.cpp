/*
 * Wraps the native track bar, scroll bar and progress bar windows as controls. Settings live in
 * fields, so they can be made before a window exists: CreateParams turns some into window styles,
 * and HandleCreated sends the others to the new window. Setters such as SetPageSize store the
 * value and pass it on if there is a window. What the user does comes back through Notify as
 * scroll messages; the track bar then asks its window for the position, while the scroll bar
 * computes it from the scroll code.
 */
#include "platform/vcl/bars.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/track_bar.h"
#include "platform/win/windows.h"

namespace vcl {

// TTrackBar

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
  TabStop = true;
  SetBounds(0, 0, 150, 45);
}

void TTrackBar::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WinClassName = TRACKBAR_CLASS;
  Params.Style |= Orientation == trVertical ? TBS_VERT : TBS_HORZ;
  if (TickStyle == tsNone) {
    Params.Style |= TBS_NOTICKS;
  } else if (TickStyle == tsAuto) {
    Params.Style |= TBS_AUTOTICKS;
  }
  if (TickMarks == tmBoth) {
    Params.Style |= TBS_BOTH;
  } else if (TickMarks == tmTopLeft) {
    Params.Style |= TBS_TOP;
  }
  // Without this style the native track bar ignores the selection that SetSelStart and SetSelEnd
  // send.
  Params.Style |= TBS_ENABLESELRANGE;
}

// The range goes before the position, because the native control holds the position inside its
// range. Redrawing is asked for only with the last message.
void TTrackBar::HandleCreated() {
  const HWND h = Handle();
  SendMessage(h, TBM_SETRANGEMIN, FALSE, min_);
  SendMessage(h, TBM_SETRANGEMAX, FALSE, max_);
  SendMessage(h, TBM_SETLINESIZE, 0, line_size_);
  SendMessage(h, TBM_SETPAGESIZE, 0, page_size_);
  SendMessage(h, TBM_SETTICFREQ, static_cast<WPARAM>(frequency_), 0);
  SendMessage(h, TBM_SETSELSTART, FALSE, sel_start_);
  SendMessage(h, TBM_SETSELEND, FALSE, sel_end_);
  SendMessage(h, TBM_SETPOS, TRUE, position_);
}

void TTrackBar::SetRange(int min, int max) {
  // Raising max to min turns (10, 5) into 10 to 10 and keeps std::clamp valid, which requires
  // ordered bounds.
  if (max < min) max = min;
  min_ = min;
  max_ = max;
  if (HandleAllocated()) {
    SendMessage(Handle(), TBM_SETRANGEMIN, FALSE, min_);
    SendMessage(Handle(), TBM_SETRANGEMAX, TRUE, max_);
  }
  SetPosition(std::clamp(position_, min_, max_));
}

// The window is the authority once it exists, as the user may have moved the thumb since position_
// was stored.
int TTrackBar::Position() const {
  if (HandleAllocated()) return static_cast<int>(SendMessage(const_cast<TTrackBar*>(this)->Handle(), TBM_GETPOS, 0, 0));
  return position_;
}

void TTrackBar::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  // Compared before the window is told, otherwise the old position would be gone. Changed runs
  // last, so a handler that reads Position sees the new value.
  const bool changed = position != Position();
  position_ = position;
  if (HandleAllocated()) SendMessage(Handle(), TBM_SETPOS, TRUE, position);
  if (changed) Changed();
}

void TTrackBar::SetLineSize(int v) {
  line_size_ = v;
  if (HandleAllocated()) SendMessage(Handle(), TBM_SETLINESIZE, 0, v);
}

void TTrackBar::SetPageSize(int v) {
  page_size_ = v;
  if (HandleAllocated()) SendMessage(Handle(), TBM_SETPAGESIZE, 0, v);
}

void TTrackBar::SetFrequency(int v) {
  frequency_ = v;
  if (HandleAllocated()) SendMessage(Handle(), TBM_SETTICFREQ, static_cast<WPARAM>(v), 0);
}

void TTrackBar::SetSelStart(int v) {
  sel_start_ = v;
  if (HandleAllocated()) SendMessage(Handle(), TBM_SETSELSTART, TRUE, v);
}

void TTrackBar::SetSelEnd(int v) {
  sel_end_ = v;
  if (HandleAllocated()) SendMessage(Handle(), TBM_SETSELEND, TRUE, v);
}

// Goes straight to the window; no field keeps the tick.
void TTrackBar::SetTick(int value) { SendMessage(Handle(), TBM_SETTIC, 0, value); }

TRect TTrackBar::ThumbRect() {
  RECT r{0, 0, 0, 0};
  SendMessage(Handle(), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
  return r;
}

// The track bar captures the mouse while its thumb is dragged. A control without a window simply
// answers false.
bool TTrackBar::Dragging() { return HandleAllocated() && GetCapture() == Handle(); }

void TTrackBar::Notify(TMessage& Message) {
  if (Message.Msg == WM_HSCROLL || Message.Msg == WM_VSCROLL) {
    const int now = Position();
    // position_ still holds the last reported value, so a scroll message without movement raises
    // no Changed.
    if (now != position_) {
      position_ = now;
      Changed();
    }
  }
  Message.Result = 0;
}

// TScrollBar

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 121, 17); }

void TScrollBar::SetKind(TScrollBarKind kind) {
  if (kind == kind_) return;
  kind_ = kind;
  // Swaps width and height, so the default 121 by 17 becomes 17 by 121.
  SetBounds(Left(), Top(), Height(), Width());
  if (HandleAllocated()) {
    // The direction is a style read at creation, so an existing window must be made again;
    // HandleCreated then restores range and position.
    DestroyHandle();
    HandleNeeded();
  }
}

void TScrollBar::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WinClassName = WC_SCROLLBAR;
  Params.Style |= kind_ == sbVertical ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::HandleCreated() {
  SendMessage(Handle(), SBM_SETRANGE, static_cast<WPARAM>(min_), max_);
  SendMessage(Handle(), SBM_SETPOS, static_cast<WPARAM>(position_), TRUE);
}

void TScrollBar::SetParams(int position, int min, int max) {
  if (max < min) max = min;
  position = std::clamp(position, min, max);
  // Noted before the fields are overwritten. OnChange fires only for a new position, not for a new
  // range alone, and only after fields and window agree.
  const bool changed = position != position_;
  min_ = min;
  max_ = max;
  position_ = position;
  if (HandleAllocated()) {
    SendMessage(Handle(), SBM_SETRANGE, static_cast<WPARAM>(min_), max_);
    SendMessage(Handle(), SBM_SETPOS, static_cast<WPARAM>(position_), TRUE);
  }
  if (changed) Fire(OnChange, this);
}

void TScrollBar::Notify(TMessage& Message) {
  if (Message.Msg == WM_HSCROLL || Message.Msg == WM_VSCROLL) {
    // A native scroll bar reports line and page clicks without moving its thumb, so the new
    // position is worked out here and SetPosition applies it.
    int position = position_;
    switch (LOWORD(Message.WParam)) {
      case SB_LINEUP:
        position -= SmallChange;
        break;
      case SB_LINEDOWN:
        position += SmallChange;
        break;
      case SB_PAGEUP:
        position -= LargeChange;
        break;
      case SB_PAGEDOWN:
        position += LargeChange;
        break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK:
        // The thumb's position is the high word, and the SHORT cast keeps its sign: 0xFFFB is -5.
        position = static_cast<SHORT>(HIWORD(Message.WParam));
        break;
      case SB_TOP:
        position = min_;
        break;
      case SB_BOTTOM:
        position = max_;
        break;
      default:
        // Other codes, such as SB_ENDSCROLL, leave the position as it was.
        break;
    }
    SetPosition(position);
  }
  Message.Result = 0;
}

// TProgressBar

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 150, 16); }

void TProgressBar::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WinClassName = PROGRESS_CLASS;
}

void TProgressBar::HandleCreated() {
  // Sent before the position, which the window limits to its range.
  SendMessage(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min_), max_);
  SendMessage(Handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::SetMin(int v) {
  min_ = v;
  // The message carries both ends, so the unchanged one is sent again.
  if (HandleAllocated()) SendMessage(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min_), max_);
}

void TProgressBar::SetMax(int v) {
  max_ = v;
  if (HandleAllocated()) SendMessage(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min_), max_);
}

void TProgressBar::SetPosition(int v) {
  // Out-of-range values stop at the nearer end: 130 in 0 to 100 is stored as 100.
  position_ = std::clamp(v, min_, max_);
  if (HandleAllocated()) SendMessage(Handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

}  // namespace vcl
