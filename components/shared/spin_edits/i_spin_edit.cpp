/*
 * Keeps a 32-bit integer as the edit's text and falls back on last_ when the text is no such
 * number. ShowsValue is the one place that parses; SetValue limits and formats, then reads last_
 * back. Button steps end in DoClick, and Enter fires OnReturn itself. Leaving the field also
 * applies what was typed, and fires OnReturn when that changed the value.
 */
#include "components/shared/spin_edits/i_spin_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/vcl/sys_utils.h"

namespace components::shared {

TISpinEdit::TISpinEdit(vcl::TComponent* AOwner) : TCustomSpinEdit(AOwner, &MakePair<TISpinButton>) { SetText("0"); }

bool TISpinEdit::ShowsValue(int& value) const {
  double typed = 0;
  // A number beyond 32 bits is no value of this edit either.
  if (!vcl::TryStrToFloat(Text(), typed) || !std::isfinite(typed) || std::fabs(typed) >= 2147483648.0) return false;
  value = static_cast<int>(std::trunc(typed));
  return true;
}

int TISpinEdit::GetValue() {
  int value = 0;
  if (ShowsValue(value)) return value;
  // Text that is no number keeps the field.
  SetText(vcl::FormatFloat(format_, last_));
  return last_;
}

void TISpinEdit::SetValue(int value) {
  SetText(vcl::FormatFloat(format_, CheckValue(value)));
  last_ = GetValue();
}

int TISpinEdit::CheckValue(int value) const {
  // Equal limits mean no limits, so the initial 0 and 0 hold nothing back.
  if (max_ == min_) return value;
  if (value < min_) return min_;
  if (value > max_) return max_;
  return value;
}

void TISpinEdit::LimitsChanged() {
  const int value = GetValue();
  if (CheckValue(value) != value) SetValue(value);
  Hint = "Min:   " + vcl::FormatFloat(format_, min_) + "\n" + "Max:  " + vcl::FormatFloat(format_, max_);
}

void TISpinEdit::SetMinValue(int value) {
  min_ = value;
  LimitsChanged();
}

void TISpinEdit::SetMaxValue(int value) {
  max_ = value;
  LimitsChanged();
}

void TISpinEdit::SetDisplayFormat(const std::string& format) {
  format_ = format;
  SetValue(GetValue());
}

void TISpinEdit::Step(int direction) {
  if (ReadOnly()) {
    Beep();
    return;
  }
  const int value = GetValue();
  // Rolls over from the limit itself, not past it: with limits 0 and 10 and steps of 3, Up from 9
  // is held to 10 and the next Up goes to 0.
  if (RollOver && direction > 0 && value == max_) {
    SetValue(min_);
  } else if (RollOver && direction < 0 && value == min_) {
    SetValue(max_);
  } else {
    // Held to 32 bits rather than wrapping round.
    const std::int64_t next = std::int64_t{value} + std::int64_t{direction} * Multiplier() * Increment;
    SetValue(static_cast<int>(std::clamp<std::int64_t>(next, INT32_MIN, INT32_MAX)));
  }
  DoClick();
}

void TISpinEdit::UpClick(vcl::TObject*) { Step(1); }
void TISpinEdit::DownClick(vcl::TObject*) { Step(-1); }

void TISpinEdit::EnterPressed() {
  int typed = 0;
  if (!ShowsValue(typed)) {
    GetValue();  // the field as it was; nothing to apply
    Beep();
    return;
  }
  SetValue(typed);
  vcl::Fire(OnReturn, this);
}

void TISpinEdit::FocusLost() {
  // Saved first because SetValue changes last_. With limits 0 to 100 and 5 applied, typing 250
  // shows 100, and OnReturn fires because 100 differs from 5.
  const int before = last_;
  const int value = GetValue();
  if (CheckValue(value) != value) SetValue(value);
  if (GetValue() != before) {
    last_ = GetValue();
    vcl::Fire(OnReturn, this);
  }
}

}  // namespace components::shared
