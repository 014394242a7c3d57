/*
 * Keeps a floating-point value as the edit's text, with last_ as the value to fall back on.
 * SetValue limits and formats the number, then takes last_ from the shown text; button steps and
 * Enter both go through it. A step ends in DoClick, which records the value and may fire OnReturn,
 * while Enter fires it directly.
 */
#include "components/shared/spin_edits/d_spin_edit.h"

#include "platform/vcl/sys_utils.h"

namespace components::shared {

TDSpinEdit::TDSpinEdit(vcl::TComponent* AOwner) : TCustomSpinEdit(AOwner, &MakePair<TDSpinButton>) { SetText("0"); }

double TDSpinEdit::GetValue() {
  double value = 0;
  if (vcl::TryStrToFloat(Text(), value)) return value;
  // Text that is no number keeps the field: a stray character must not
  // send a stage to its limit.
  SetText(vcl::FormatFloat(format_, last_));
  return last_;
}

void TDSpinEdit::SetValue(double value) {
  SetText(vcl::FormatFloat(format_, CheckValue(value)));
  // Read back from the text, so last_ has the shown precision: with "0.00", 1.239 becomes 1.24.
  last_ = GetValue();
}

double TDSpinEdit::CheckValue(double value) const {
  if (value < min_) return min_;
  // With both limits at their initial 0 there is no upper limit, yet a negative value is raised to
  // 0.
  if (max_ > min_ && value > max_) return max_;
  return value;
}

void TDSpinEdit::LimitsChanged() {
  const double value = GetValue();
  if (CheckValue(value) != value) SetValue(value);
  Hint = "Min:   " + vcl::FormatFloat(format_, min_) + "\n" + "Max:  " + vcl::FormatFloat(format_, max_);
}

void TDSpinEdit::SetMinValue(double value) {
  min_ = value;
  LimitsChanged();
}

void TDSpinEdit::SetMaxValue(double value) {
  max_ = value;
  LimitsChanged();
}

void TDSpinEdit::SetDisplayFormat(const std::string& format) {
  format_ = format;
  SetValue(GetValue());
}

void TDSpinEdit::Step(double direction) {
  if (ReadOnly()) {
    Beep();
    return;
  }
  SetValue(GetValue() + direction * Multiplier() * Increment);
  DoClick();
}

void TDSpinEdit::UpClick(vcl::TObject*) { Step(1); }
void TDSpinEdit::DownClick(vcl::TObject*) { Step(-1); }

void TDSpinEdit::EnterPressed() {
  double typed = 0;
  if (!vcl::TryStrToFloat(Text(), typed)) {
    GetValue();  // the field as it was; nothing to apply
    Beep();
    return;
  }
  SetValue(typed);
  vcl::Fire(OnReturn, this);
}

}  // namespace components::shared
