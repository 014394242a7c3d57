// The edit fields and spins of the status bar: a number field (whole, with
// decimals, or a time in seconds) that tells its parent of Enter with
// kFieldEnter when its text lies in its range, and can refuse the keyboard
// focus (a display-only field); and a spin that steps such a field.
#pragma once

#include "platform/owl/edit.h"
#include "platform/owl/up_down.h"

namespace morvane {

enum class FieldKind { kWhole, kDecimal, kTime };

class TStatusField : public TEdit {
 public:
  TStatusField(TWindow* parent, int id, FieldKind kind, int w, int h, UINT textLimit, bool focus, int digits = 0,
               const char* text = "");

  // The number shown; 0 for text that is no number.
  double GetValue() const;
  int GetIntValue() const { return static_cast<int>(GetValue()); }
  // Writes the number: decimals with `digits` places, a time as hhh:mm:ss.
  void SetValue(double value);
  // The range Enter accepts; without one every number is accepted.
  void SetRange(double min, double max);
  double GetMin() const { return min_; }
  double GetMax() const { return max_; }
  void SetMax(double max) { max_ = max; }
  // Whether the field takes the keyboard focus.
  void SetFocus(bool focus) { focus_ = focus; }
  bool GetFocusFlag() const { return focus_; }
  bool InRange(double value) const { return !ranged_ || (value >= min_ && value <= max_); }

 protected:
  void EvChar(UINT key, UINT repeatCount, UINT flags);
  void EvSetFocus(HWND lost);

 private:
  FieldKind kind_;
  int digits_;
  bool focus_;
  bool ranged_ = false;
  double min_ = 0.0;
  double max_ = 0.0;

  DECLARE_RESPONSE_TABLE(TStatusField);
};

// Steps its buddy field by `delta` within [min, max], wrapping around at the
// ends when asked; the bar does the stepping when the spin tells it.
class TStatusSpin : public TUpDown {
 public:
  TStatusSpin(TWindow* parent, int id, double delta, double min, double max, TStatusField* buddy, bool wrap);
  // Sized as its field's height once the bar lays it out.
  void SetHeight(int h) { Attr.H = h; }
  TStatusField* Field() const { return field_; }
  void SetRange(double min, double max) {
    min_ = min;
    max_ = max;
  }
  void SetMax(double max) { max_ = max; }
  void SetDelta(double delta) { delta_ = delta; }
  void SetFocus(bool focus) { focus_ = focus; }
  bool GetFocusFlag() const { return focus_; }
  // The buddy's value after `steps` steps.
  double Stepped(int steps) const;

 private:
  TStatusField* field_;
  double delta_, min_, max_;
  bool wrap_;
  bool focus_ = true;
};

}  // namespace morvane
