// TISpinEdit: a spin edit for 32-bit integers. The text is read as a number
// and truncated toward zero ("2.7" is 2, "-2.7" is -2); the limits hold only
// when MinValue and MaxValue differ. With RollOver, Up at MaxValue goes to
// MinValue and Down at MinValue to MaxValue. Text that is no number reads as
// the value last applied; Enter on it applies nothing.
#pragma once

#include "components/shared/spin_edits/spin_edit_base.h"

namespace components::shared {

class TISpinEdit : public TCustomSpinEdit {
 public:
  explicit TISpinEdit(vcl::TComponent* AOwner);
  std::string ClassName() const override { return "TISpinEdit"; }

  int Value() { return GetValue(); }
  int GetValue();
  void SetValue(int value);
  int CheckValue(int value) const;
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  void SetMinValue(int value);
  void SetMaxValue(int value);
  const std::string& DisplayFormat() const { return format_; }
  void SetDisplayFormat(const std::string& format);
  int Increment = 1;
  bool RollOver = false;
  int LastValue() const { return last_; }

  void UpClick(vcl::TObject* Sender) override;
  void DownClick(vcl::TObject* Sender) override;

 protected:
  void RecordApplied() override { last_ = GetValue(); }
  void EnterPressed() override;
  void FocusLost() override;
  bool TakesDecimalSeparator() const override { return false; }

 private:
  void Step(int direction);
  void LimitsChanged();
  // The shown text as a value of this edit, when it is one.
  bool ShowsValue(int& value) const;

  std::string format_ = "0";
  int min_ = 0, max_ = 0, last_ = 0;
};

}  // namespace components::shared
