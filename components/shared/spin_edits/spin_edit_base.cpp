/*
 * Gives the spin edits their common frame: a button pair inside the edit, key filtering,
 * accelerating steps and focus events. Clicks and arrow keys arrive at UpClick and DownClick; the
 * derived edit changes its value there and calls DoClick, which records it, fires OnReturn when
 * due and adjusts the multiplier for the next step. Enter and loss of focus are passed on through
 * EnterPressed and FocusLost.
 */
#include "components/shared/spin_edits/spin_edit_base.h"

#include <algorithm>

#include "platform/gdi/device_context.h"
#include "platform/ui/edit.h"
#include "platform/ui/message_box.h"
#include "platform/vcl/sys_utils.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/window_styles.h"

namespace components::shared {

namespace {

constexpr int kSystemBorderHeight = 1;  // the layer's thin borders

}  // namespace

TCustomSpinEdit::TCustomSpinEdit(vcl::TComponent* AOwner, PairMaker make_pair)
    : vcl::TCustomEdit(AOwner), button_(make_pair(this)) {
  button_->SetBounds(0, 0, 15, 17);
  button_->FocusControl = this;
  button_->OnUpClick = [this](vcl::TObject* sender) { UpClick(sender); };
  button_->OnDownClick = [this](vcl::TObject* sender) { DownClick(sender); };
  button_->OnMouseUp = [this](vcl::TObject* sender) { SpinMouseUp(sender); };
  button_->SetParent(this);
  // The base constructor cannot reach this class's SetBounds, so the minimum height and the
  // button's place are applied here.
  SetBounds(Left(), Top(), Width(), Height());
}

void TCustomSpinEdit::CreateParams(vcl::TCreateParams& Params) {
  vcl::TCustomEdit::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
}

void TCustomSpinEdit::Loaded() {
  vcl::TCustomEdit::Loaded();
  button_->SetVisible(!ReadOnly());
}

void TCustomSpinEdit::SpinMouseUp(vcl::TObject*) { release_ = true; }

bool TCustomSpinEdit::IsValidChar(char Key) const {
  // Unsigned, so that characters above 127 are not taken for control codes below 32.
  const auto c = static_cast<unsigned char>(Key);
  if (ReadOnly() && (c == 8 || c == '.')) return false;
  if (c < 32) return true;
  if (TakesDecimalSeparator() && Key == vcl::FormatSettings.DecimalSeparator) return true;
  return Key == '+' || Key == '-' || (Key >= '0' && Key <= '9');
}

void TCustomSpinEdit::DoClick() {
  RecordApplied();
  if (ReturnAll || release_) vcl::Fire(OnReturn, this);
  if (release_) {
    multiplier_ = 1;
    step_count_ = 0;
    release_ = false;
  } else if (Accelerate) {
    ++step_count_;
    // Every AccelRate-th step leaves the multiplier alone, and 0 lets it grow on each step without
    // a division by zero. With AccelRate 3, AccelIncr 2 and room below AccelMax, it goes 1, 2, 4,
    // 4, 8, 16.
    if (AccelRate == 0 || step_count_ % AccelRate != 0) {
      const long long grown = static_cast<long long>(multiplier_) * AccelIncr;
      multiplier_ = static_cast<int>(std::clamp<long long>(grown, INT32_MIN, std::min(AccelMax, INT32_MAX)));
    }
  }
}

void TCustomSpinEdit::Beep() const { MessageBeep(0); }

int TCustomSpinEdit::MinHeight() {
  HDC dc = CreateCompatibleDC(nullptr);
  vcl::TCanvas measure(dc);
  measure.Font = Font;
  const int text = measure.TextHeight("0");
  measure.Font = vcl::TFont();
  const int system = measure.TextHeight("0");
  // Detaches the canvas before the context it draws on is deleted.
  measure.SetHandle(nullptr);
  DeleteDC(dc);
  // With both text heights at 13 this gives 13 + 3 + 4 + 2 = 22.
  return text + std::min(text, system) / 4 + 4 * kSystemBorderHeight + 2;
}

void TCustomSpinEdit::SetBounds(int left, int top, int width, int height) {
  vcl::TCustomEdit::SetBounds(left, top, width, std::max(height, MinHeight()));
  Arrange();
}

void TCustomSpinEdit::Arrange() {
  if (!button_) return;
  // New-style controls: inside the sunken edge, short of the bottom.
  button_->SetBounds(Width() - button_->Width() - 5, 0, button_->Width(), Height() - 5);
  if (HandleAllocated()) {
    SetFormattingRect(vcl::Rect(0, 0, ClientWidth() - button_->Width() - 2, ClientHeight() + 1));
  }
}

void TCustomSpinEdit::Dispatch(vcl::TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
      if (Message.WParam == VK_UP) UpClick(this);
      if (Message.WParam == VK_DOWN) DownClick(this);
      break;
    case WM_CHAR: {
      const char key = static_cast<char>(Message.WParam);
      // Tested before IsValidChar, which lets control characters through and would pass Enter on
      // to the edit.
      if (key == '\r') {
        EnterPressed();
        Message.Result = 0;
        return;
      }
      if (!IsValidChar(key)) {
        Beep();
        Message.Result = 0;
        return;
      }
      break;
    }
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
      if (ReadOnly()) {
        Message.Result = 0;
        return;
      }
      break;
    case WM_SETFOCUS:
      vcl::TCustomEdit::Dispatch(Message);
      // Runs after the base has handled the focus, so a selection made there is dropped when a
      // mouse press brought the focus.
      if ((GetKeyState(VK_LBUTTON) & 0x8000) != 0 && AutoSelect) SetSelLength(0);
      vcl::Fire(OnEnter, this);
      FocusGained();
      return;
    case WM_KILLFOCUS:
      vcl::TCustomEdit::Dispatch(Message);
      vcl::Fire(OnExit, this);
      FocusLost();
      return;
    default:
      break;
  }
  vcl::TCustomEdit::Dispatch(Message);
}

}  // namespace components::shared
