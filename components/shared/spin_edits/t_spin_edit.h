// TTSpinEdit: a spin edit for durations written as time text (time_text.h).
// Value, MinValue, MaxValue and Increment are texts, each also held as a
// time in days; the limits hold only when MinValue and MaxValue differ. A
// step changes the field under the caret: the first field by a day
// (d:hh:mm) or by Increment hours (h:mm:ss), the middle one by Increment
// minutes, the last (or the whole text) by Increment.
//
//   auto* edit = new TTSpinEdit(form);
//   edit->SetTimeFormat(tfHHMMSS);
//   edit->SetTimeValue(1.5);            // shows "12:00:00"
#pragma once

#include "components/shared/spin_edits/spin_edit_base.h"
#include "components/shared/spin_edits/time_text.h"

namespace components::shared {

class TTSpinEdit : public TCustomSpinEdit {
 public:
  explicit TTSpinEdit(vcl::TComponent* AOwner);
  std::string ClassName() const override { return "TTSpinEdit"; }

  TTimeFormat TimeFormat() const { return format_; }
  void SetTimeFormat(TTimeFormat format);

  const std::string& Value() const { return value_.text; }
  void SetValue(const std::string& text);
  const std::string& MinValue() const { return min_.text; }
  void SetMinValue(const std::string& text);
  const std::string& MaxValue() const { return max_.text; }
  void SetMaxValue(const std::string& text);
  const std::string& Increment() const { return increment_.text; }
  void SetIncrement(const std::string& text);

  // The shown text as a time; text that is no time is replaced by the value
  // last applied (and Enter on it applies nothing).
  vcl::TDateTime GetTimeValue();
  void SetTimeValue(vcl::TDateTime value);
  vcl::TDateTime CheckValue(vcl::TDateTime value) const;
  vcl::TDateTime LastValue() const { return last_; }

  // The field under the caret: 0 the whole text selected, 1 before the first
  // separator, 2 before the last one, 3 after it.
  int CurrentField() const { return field_; }
  void SetSelect();
  void Select();

  void UpClick(vcl::TObject* Sender) override;
  void DownClick(vcl::TObject* Sender) override;
  bool IsValidChar(char Key) const override;
  void Dispatch(vcl::TMessage& Message) override;

 protected:
  void RecordApplied() override { last_ = GetTimeValue(); }
  void EnterPressed() override;
  void FocusGained() override;
  void FocusLost() override;

 private:
  struct TimeText {
    std::string text;
    vcl::TDateTime time = 0;
  };
  // Parses `text` into `target`; a text that is no time is shown in a
  // message box and the old time stays. Either way the text is the time
  // written anew.
  void Apply(TimeText& target, const std::string& text);
  bool Outside(vcl::TDateTime value) const;
  void SetHint();
  void Step(int direction);

  TTimeFormat format_ = tfDDHHMM;
  int field_ = 3;
  TimeText value_, min_, max_, increment_;
  vcl::TDateTime last_ = 0;
};

}  // namespace components::shared
