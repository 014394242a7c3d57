/*
 * Each change of the time goes through SetTimeValue, which limits it, writes it as text and reads
 * that text back, so value_ and last_ hold what the text says and not the finer value passed in.
 * last_ is also the fallback for unreadable text and the mark by which leaving the edit decides on
 * OnReturn. A step finds the field with SetSelect, changes the time, marks the field again with
 * Select and ends with DoClick, which records what is shown.
 */
#include "components/shared/spin_edits/t_spin_edit.h"

#include <algorithm>

#include "platform/ui/edit.h"
#include "platform/ui/message_box.h"
#include "platform/vcl/exceptions.h"
#include "platform/vcl/sys_utils.h"
#include "platform/win/send.h"

namespace components::shared {

TTSpinEdit::TTSpinEdit(vcl::TComponent* AOwner) : TCustomSpinEdit(AOwner, &MakePair<TTSpinButton>) {
  ReturnAll = false;
  value_ = {FormatTimeText(0, format_), 0};
  min_ = value_;
  max_ = value_;
  increment_ = {FormatTimeText(0, format_), 0};
  Apply(increment_, "00:01");
  SetText(value_.text);
}

void TTSpinEdit::Apply(TimeText& target, const std::string& text) {
  try {
    // A throw leaves target.time untouched, so the last line writes the old time out again.
    target.time = ParseTimeText(text, format_);
  } catch (const vcl::EConvertError& e) {
    MessageBox(nullptr, e.Message.c_str(), "Error", MB_OK | MB_ICONERROR);
  }
  target.text = FormatTimeText(target.time, format_);
}

bool TTSpinEdit::Outside(vcl::TDateTime value) const { return CheckValue(value) != value; }

vcl::TDateTime TTSpinEdit::CheckValue(vcl::TDateTime value) const {
  if (max_.time == min_.time) return value;
  if (value < min_.time) return min_.time;
  if (value > max_.time) return max_.time;
  return value;
}

void TTSpinEdit::SetHint() { Hint = "Min:   " + min_.text + "\n" + "Max:  " + max_.text; }

void TTSpinEdit::SetValue(const std::string& text) {
  Apply(value_, text);
  if (Outside(GetTimeValue())) SetTimeValue(GetTimeValue());
}

void TTSpinEdit::SetMinValue(const std::string& text) {
  Apply(min_, text);
  SetHint();
}

void TTSpinEdit::SetMaxValue(const std::string& text) {
  Apply(max_, text);
  if (Outside(GetTimeValue())) SetTimeValue(GetTimeValue());
  SetHint();
}

void TTSpinEdit::SetIncrement(const std::string& text) { Apply(increment_, text); }

void TTSpinEdit::SetTimeFormat(TTimeFormat format) {
  format_ = format;
  // Each text keeps its digits and takes the new meaning.
  const std::string value = value_.text, min = min_.text, max = max_.text, increment = increment_.text;
  // The limits go first because SetValue checks against them. A day count above 23 is no hour, so
  // with one a change to tfHHMMSS brings up Apply's message box.
  Apply(min_, min);
  Apply(max_, max);
  Apply(increment_, increment);
  SetValue(value);
  SetHint();
}

vcl::TDateTime TTSpinEdit::GetTimeValue() {
  try {
    return ParseTimeText(Text(), format_);
  } catch (const vcl::EConvertError&) {
    // Text that is no time keeps the field.
    SetText(FormatTimeText(last_, format_));
    return last_;
  }
}

void TTSpinEdit::SetTimeValue(vcl::TDateTime value) {
  // The text must be set first, as the next two lines read it back: without limits, 1.5 under
  // tfHHMMSS shows 12:00:00 and leaves last_ at 0.5.
  SetText(FormatTimeText(CheckValue(value), format_));
  Apply(value_, Text());
  last_ = GetTimeValue();
}

bool TTSpinEdit::IsValidChar(char Key) const {
  // The fields' separator too, or no time could be typed.
  if (Key == vcl::FormatSettings.TimeSeparator) return true;
  return TCustomSpinEdit::IsValidChar(Key);
}

void TTSpinEdit::SetSelect() {
  const std::string text = Text();
  const int start = SelStart();
  if (start == 0 && SelLength() == static_cast<int>(text.size()) && !text.empty()) {
    field_ = 0;
    return;
  }
  const char sep = vcl::FormatSettings.TimeSeparator;
  // In 1:02:03 the separators are at 1 and 4, so carets 0 to 1 give field 1, 2 to 4 field 2, and 5
  // to 7 field 3. Text without a separator gives 3.
  const std::size_t first = text.find(sep), last = text.rfind(sep);
  const auto caret = static_cast<std::size_t>(start);
  if (first != std::string::npos && caret <= first) {
    field_ = 1;
  } else if (last != std::string::npos && caret <= last) {
    field_ = 2;
  } else {
    field_ = 3;
  }
}

void TTSpinEdit::Select() {
  if (!HandleAllocated()) return;
  const std::string text = Text();
  const char sep = vcl::FormatSettings.TimeSeparator;
  const std::size_t first = text.find(sep), last = text.rfind(sep);
  int start = 0, end = static_cast<int>(text.size());
  if (field_ == 1 && first != std::string::npos) {
    end = static_cast<int>(first);
  } else if (field_ == 2 && first != std::string::npos) {
    start = static_cast<int>(first) + 1;
    end = start + 2;
  } else if (field_ == 3 && last != std::string::npos) {
    start = static_cast<int>(last) + 1;
    end = start + 2;
  }
  // A one-digit last field, as in a typed 0:5, would put the end past the text.
  end = std::min<int>(end, static_cast<int>(text.size()));
  SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(start), end);
}

void TTSpinEdit::Step(int direction) {
  if (ReadOnly()) {
    Beep();
    return;
  }
  if (HandleAllocated()) SetSelect();
  const vcl::TDateTime now = GetTimeValue();
  const double m = Multiplier();
  double change = increment_.time * m;
  // Under tfDDHHMM an Increment of one minute makes field 2 step by 60/1440 of a day, one hour;
  // under tfHHMMSS one second makes field 1 step by 3600/86400, also one hour.
  if (field_ == 1) change = format_ == tfDDHHMM ? m : increment_.time * 3600 * m;
  if (field_ == 2) change = increment_.time * 60 * m;
  SetTimeValue(now + direction * change);
  Select();
  DoClick();
}

void TTSpinEdit::UpClick(vcl::TObject*) { Step(1); }
void TTSpinEdit::DownClick(vcl::TObject*) { Step(-1); }

void TTSpinEdit::EnterPressed() {
  try {
    // Parsed here first because GetTimeValue swallows the error, and unreadable text must not lead
    // to OnReturn.
    ParseTimeText(Text(), format_);
  } catch (const vcl::EConvertError&) {
    GetTimeValue();  // the field as it was; nothing to apply
    Beep();
    Select();
    return;
  }
  SetTimeValue(GetTimeValue());
  vcl::Fire(OnReturn, this);
  Select();
}

void TTSpinEdit::FocusGained() {
  last_ = GetTimeValue();
  Select();
}

void TTSpinEdit::FocusLost() {
  // SetTimeValue overwrites last_, so the old one is kept to compare with. Steps and Enter update
  // last_ themselves, so leaving right after them fires nothing more.
  const vcl::TDateTime before = last_;
  SetTimeValue(GetTimeValue());
  if (last_ != before) vcl::Fire(OnReturn, this);
}

void TTSpinEdit::Dispatch(vcl::TMessage& Message) {
  // The base goes first, so the click has been handled before the field under the caret is looked
  // up.
  TCustomSpinEdit::Dispatch(Message);
  if (Message.Msg == WM_LBUTTONUP) {
    SetSelect();
    Select();
  }
}

}  // namespace components::shared
