/*
 * Turns the text of an edit control into a number and back, and works out where a spin's step
 * lands. The text itself holds the value: GetValue parses it on each call and SetValue overwrites
 * it. Enter checks that text before the parent is told, while Stepped reads the buddy field and
 * leaves the writing to its caller.
 */
#include "morvane/status/status_fields.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "morvane/records/messages.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace morvane {

DEFINE_RESPONSE_TABLE1(TStatusField, TEdit)
EV_WM_CHAR, EV_WM_SETFOCUS, END_RESPONSE_TABLE;

TStatusField::TStatusField(TWindow* parent, int id, FieldKind kind, int w, int h, UINT textLimit, bool focus,
                           int digits, const char* text)
    : TEdit(parent, id, text, 0, 0, w, h, textLimit), kind_(kind), digits_(digits), focus_(focus) {}

double TStatusField::GetValue() const {
  const std::string text = GetText();
  if (kind_ != FieldKind::kTime) return std::strtod(text.c_str(), nullptr);
  int hours = 0, minutes = 0, seconds = 0;
  // Parts that sscanf does not reach stay 0, so "1:02" is 3600 + 120 = 3720 seconds.
  std::sscanf(text.c_str(), "%d:%d:%d", &hours, &minutes, &seconds);
  return hours * 3600.0 + minutes * 60.0 + seconds;
}

void TStatusField::SetValue(double value) {
  char text[64];
  switch (kind_) {
    case FieldKind::kWhole:
      std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
      break;
    case FieldKind::kDecimal:
      std::snprintf(text, sizeof text, "%.*f", digits_, value);
      break;
    case FieldKind::kTime: {
      // A negative time shows as zero. 3723.4 rounds to 3723 and is written as 001:02:03.
      const long seconds = std::lround(std::fmax(value, 0.0));
      std::snprintf(text, sizeof text, "%.3ld:%.2ld:%.2ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
      break;
    }
  }
  SetText(text);
}

void TStatusField::SetRange(double min, double max) {
  ranged_ = true;
  min_ = min;
  max_ = max;
}

void TStatusField::EvChar(UINT key, UINT repeatCount, UINT flags) {
  if (key != VK_RETURN) {
    TEdit::EvChar(key, repeatCount, flags);
    return;
  }
  // The field tells its parent only of a number its range accepts.
  char* end = nullptr;
  const std::string text = GetText();
  const double value = std::strtod(text.c_str(), &end);
  // end still at the start of the text means that no digit was read. Time fields skip the test,
  // because strtod would stop at the first colon.
  if (kind_ != FieldKind::kTime && (end == text.c_str() || !InRange(value))) {
    MessageBeep(0xFFFFFFFF);
    return;
  }
  if (Parent != nullptr) Parent->PostMessage(kFieldEnter, static_cast<WPARAM>(Attr.Id), 0);
}

void TStatusField::EvSetFocus(HWND lost) {
  // A display-only field hands the focus back.
  if (!focus_) {
    if (lost != nullptr && ::IsWindow(lost)) ::SetFocus(lost);
    return;
  }
  DefaultProcessing();
}

TStatusSpin::TStatusSpin(TWindow* parent, int id, double delta, double min, double max, TStatusField* buddy, bool wrap)
    : TUpDown(parent, id, 0, 0, 16, 0), field_(buddy), delta_(delta), min_(min), max_(max), wrap_(wrap) {}

double TStatusSpin::Stepped(int steps) const {
  double value = field_->GetValue() + steps * delta_;
  // Wrapping lands on the opposite end and drops the surplus: in 1 to 10, both 10 + 1 and 10 + 3
  // give 1.
  if (value > max_) value = wrap_ ? min_ : max_;
  if (value < min_) value = wrap_ ? max_ : min_;
  return value;
}

}  // namespace morvane
