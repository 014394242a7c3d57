// TDSpinEdit: a spin edit for floating-point values, shown with
// DisplayFormat ("0.00"), kept at or above MinValue and, when MaxValue is the
// greater, at or below MaxValue. Text that is no number (a lone sign, an
// empty field, trailing marks) reads as the value last applied and is
// replaced by it; Enter on it applies nothing.
//
//   auto* edit = new TDSpinEdit(form);
//   edit->SetMaxValue(100);
//   edit->Increment = 0.5;
//   edit->OnReturn = [&](TObject*) { Move(edit->Value()); };
#pragma once

#include "components/shared/spin_edits/spin_edit_base.h"

namespace components::shared {

class TDSpinEdit : public TCustomSpinEdit {
 public:
  explicit TDSpinEdit(vcl::TComponent* AOwner);
  std::string ClassName() const override { return "TDSpinEdit"; }

  double Value() { return GetValue(); }
  double GetValue();
  void SetValue(double value);
  double CheckValue(double value) const;
  double MinValue() const { return min_; }
  double MaxValue() const { return max_; }
  void SetMinValue(double value);
  void SetMaxValue(double value);
  const std::string& DisplayFormat() const { return format_; }
  void SetDisplayFormat(const std::string& format);
  double Increment = 1.0;
  // The value OnReturn last told of.
  double LastValue() const { return last_; }

  void UpClick(vcl::TObject* Sender) override;
  void DownClick(vcl::TObject* Sender) override;

 protected:
  void RecordApplied() override { last_ = GetValue(); }
  void EnterPressed() override;

 private:
  void Step(double direction);
  void LimitsChanged();

  std::string format_ = "0.00";
  double min_ = 0, max_ = 0, last_ = 0;
};

}  // namespace components::shared
