/*
 * Builds the up and down buttons of a spin edit and turns mouse and keyboard input into OnUpClick
 * and OnDownClick. A left press marks the button, may move the focus and starts a repeat timer;
 * ticks call Click while the button is held, and the release reaches the owner as OnMouseUp. Keys
 * act on focused_, the marked button, through the same Click. Once the constructor is done,
 * focused_ points at one of the two buttons and changes through Mark.
 */
#include "components/shared/spin_edits/spin_button.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/gdi/edges.h"
#include "platform/win/rect.h"

namespace components::shared {

namespace {

constexpr unsigned kFirstRepeatMs = 400;
constexpr unsigned kRepeatMs = 100;
constexpr int kMinButtonWidth = 15;

}  // namespace

void TTimerSpeedButton::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
  vcl::TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (Button != vcl::mbLeft) return;
  held_ = true;
  Invalidate();
  if (!RepeatHeld) return;
  if (!repeat_timer_) {
    repeat_timer_ = std::make_unique<vcl::TTimer>(nullptr);
    repeat_timer_->SetEnabled(false);
    repeat_timer_->SetOnTimer([this](vcl::TObject*) { Repeat(); });
  }
  // Set on each press, since Repeat leaves the interval at the shorter one.
  repeat_timer_->SetInterval(kFirstRepeatMs);
  repeat_timer_->SetEnabled(true);
}

void TTimerSpeedButton::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
  if (Button == vcl::mbLeft) held_ = false;
  vcl::TSpeedButton::MouseUp(Button, Shift, X, Y);
  if (repeat_timer_) repeat_timer_->SetEnabled(false);
}

void TTimerSpeedButton::Repeat() {
  repeat_timer_->SetInterval(kRepeatMs);
  // Without the capture a tick clicks nothing, but the timer keeps running until MouseUp stops it.
  if (held_ && MouseCapture()) Click();
}

void TTimerSpeedButton::Paint() {
  vcl::TSpeedButton::Paint();
  if (!FocusMark) return;
  RECT r{3, 3, Width() - 3, Height() - 3};
  if (held_) OffsetRect(&r, 1, 1);
  DrawFocusRect(Canvas.Handle(), &r);
}

void MakeSpinGlyph(vcl::TBitmap& glyph, bool up) {
  glyph.SetSize(9, 6);
  vcl::TCanvas& c = glyph.Canvas();
  c.Brush.Color = vcl::clOlive;
  c.Brush.Style = vcl::bsSolid;
  c.FillRect(vcl::Rect(0, 0, 9, 6));
  for (int row = 0; row < 4; ++row) {
    const int half = row;  // widths 1, 3, 5, 7
    // The one-pixel row is the tip: y runs 1 to 4 for up and 4 to 1 for down. The widest row
    // covers x 1 to 7, centred on column 4.
    const int y = up ? 1 + row : 4 - row;
    for (int x = 4 - half; x <= 4 + half; ++x) c.SetPixel(x, y, vcl::clBlack);
  }
}

TSpinButton::TSpinButton(vcl::TComponent* AOwner) : vcl::TWinControl(AOwner) {
  up_ = new TTimerSpeedButton(this);
  down_ = new TTimerSpeedButton(this);
  for (TTimerSpeedButton* b : {up_, down_}) {
    b->RepeatHeld = true;
    b->SetParent(this);
    b->OnMouseDown = [this, b](vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int, int) {
      if (button == vcl::mbLeft) Press(b);
    };
    b->OnMouseUp = [this](vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int, int) {
      if (button == vcl::mbLeft) vcl::Fire(OnMouseUp, this);
    };
  }
  up_->OnClick = [this](vcl::TObject*) { vcl::Fire(OnUpClick, this); };
  down_->OnClick = [this](vcl::TObject*) { vcl::Fire(OnDownClick, this); };
  MakeSpinGlyph(up_->Glyph, true);
  MakeSpinGlyph(down_->Glyph, false);
  focused_ = up_;
  SetBounds(0, 0, 20, 25);
}

void TSpinButton::SetBounds(int left, int top, int width, int height) {
  vcl::TWinControl::SetBounds(left, top, width, height);
  Arrange();
}

void TSpinButton::Arrange() {
  if (!up_ || !down_) return;
  const int w = std::max(kMinButtonWidth, Width());
  const int h = Height() / 2;
  up_->SetBounds(0, 0, w, h);
  // The buttons overlap by one pixel row: at height 25, h is 12, so up covers rows 0 to 11 and
  // down starts at 11 with height 14, ending at the bottom edge.
  down_->SetBounds(0, h - 1, w, Height() - (h - 1));
}

void TSpinButton::Mark(TTimerSpeedButton* button) {
  if (button == focused_) return;
  // The new button takes over whether the mark is drawn, so moving it on a pair without the focus
  // does not make it appear.
  const bool shown = focused_->FocusMark;
  focused_->FocusMark = false;
  focused_->Invalidate();
  focused_ = button;
  focused_->FocusMark = shown;
  focused_->Invalidate();
}

void TSpinButton::Press(TTimerSpeedButton* button) {
  Mark(button);
  if (FocusControl && FocusControl->TabStop && FocusControl->Visible() && FocusControl->Enabled() &&
      !FocusControl->Focused()) {
    FocusControl->SetFocus();
  } else if (TabStop && !Focused()) {
    SetFocus();
  }
}

void TSpinButton::Dispatch(vcl::TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // Asks the dialog to leave the arrow keys to this control; otherwise they would move the
      // focus.
      Message.Result = DLGC_WANTARROWS;
      return;
    case WM_KEYDOWN:
      if (Message.WParam == VK_SPACE || Message.WParam == VK_UP || Message.WParam == VK_DOWN) {
        if (Message.WParam == VK_UP) Mark(up_);
        if (Message.WParam == VK_DOWN) Mark(down_);
        focused_->Click();
        Message.Result = 0;
        return;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      focused_->FocusMark = Message.Msg == WM_SETFOCUS;
      focused_->Invalidate();
      break;
    default:
      break;
  }
  vcl::TWinControl::Dispatch(Message);
}

}  // namespace components::shared
