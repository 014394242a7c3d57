// The button pair of the spin edits: an up button above a down button, each
// repeating while held (TTimerSpeedButton: one step at once, the next after
// 400 ms, then every 100 ms), one of them marked for the keyboard.
//
//   pair->FocusControl = edit;                 // takes the focus on a press
//   pair->OnUpClick = [&](TObject*) { Step(+1); };
//   pair->OnMouseUp = [&](TObject*) { released = true; };
//
// On the focused pair Space clicks the marked button and the arrow keys mark
// and click theirs.
#pragma once

#include <memory>

#include "platform/vcl/buttons.h"
#include "platform/vcl/timer.h"

namespace components::shared {

class TTimerSpeedButton : public vcl::TSpeedButton {
 public:
  explicit TTimerSpeedButton(vcl::TComponent* AOwner) : vcl::TSpeedButton(AOwner) {}
  std::string ClassName() const override { return "TTimerSpeedButton"; }

  bool FocusMark = false;   // draws the dotted focus rectangle
  bool RepeatHeld = false;  // clicks again while held
  bool Held() const { return held_; }

 protected:
  void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
  void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
  void Paint() override;

 private:
  void Repeat();

  std::unique_ptr<vcl::TTimer> repeat_timer_;  // made on first use
  bool held_ = false;
};

// Draws the glyph of the "SpinUp" or "SpinDown" bitmap: a black triangle on
// olive, 9 × 6 pixels.
void MakeSpinGlyph(vcl::TBitmap& glyph, bool up);

class TSpinButton : public vcl::TWinControl {
 public:
  explicit TSpinButton(vcl::TComponent* AOwner);
  std::string ClassName() const override { return "TSpinButton"; }

  vcl::TBitmap& UpGlyph() { return up_->Glyph; }
  vcl::TBitmap& DownGlyph() { return down_->Glyph; }
  TTimerSpeedButton* UpButton() const { return up_; }
  TTimerSpeedButton* DownButton() const { return down_; }
  // The button the keyboard acts on (the up button at first).
  TTimerSpeedButton* FocusedButton() const { return focused_; }

  vcl::TWinControl* FocusControl = nullptr;
  vcl::TNotifyEvent OnUpClick;
  vcl::TNotifyEvent OnDownClick;
  vcl::TNotifyEvent OnMouseUp;

  void SetBounds(int left, int top, int width, int height) override;
  void Dispatch(vcl::TMessage& Message) override;

 private:
  void Press(TTimerSpeedButton* button);
  void Mark(TTimerSpeedButton* button);
  void Arrange();

  TTimerSpeedButton* up_;
  TTimerSpeedButton* down_;
  TTimerSpeedButton* focused_;
};

// One pair class per edit, as each edit's unit has its own.
class TDSpinButton : public TSpinButton {
 public:
  using TSpinButton::TSpinButton;
  std::string ClassName() const override { return "TDSpinButton"; }
};
class TISpinButton : public TSpinButton {
 public:
  using TSpinButton::TSpinButton;
  std::string ClassName() const override { return "TISpinButton"; }
};
class TTSpinButton : public TSpinButton {
 public:
  using TSpinButton::TSpinButton;
  std::string ClassName() const override { return "TTSpinButton"; }
};

}  // namespace components::shared
