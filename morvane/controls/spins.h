// The spin buttons of the number fields. The value lives in the spin, not in
// the up-down control: the control rests at position 1 of the range 0..2, a
// click on an arrow moves it to 2 or 0 and the spin steps its value by Delta
// within [Min, Max] and writes it into its buddy field; when the click ends
// the position goes back to 1 and the buddy gets an Enter, so it checks its
// text and posts kFieldEnter once. TDblSpin snaps to the grid of Delta when
// asked; TIntSpin always takes the multiple of Delta toward zero and can wrap
// round at the bounds, and without a buddy sends kFieldEnter with its own id.
// A spin whose focus flag is cleared ignores clicks.
//
//   auto* edit = new TIntEdit(bar, "", 12110, 12111, 0, 0, 60, 24, 8);
//   new TIntSpin(bar, 12111, 1, 1, 10, edit, true);   // step 1, 1..10, wraps
#pragma once

#include "platform/owl/up_down.h"

class TSpin : public TUpDown {
 public:
  TSpin(TWindow* parent, int id, TWindow* buddy, TModule* module = nullptr);

  void SetSpinMin(int min);
  void SetSpinMax(int max);
  void SetSpinValue(int value) { SetPos(value); }
  // Only stores the flag; the keyboard focus stays where it is.
  void SetFocus(bool focus) { Focus = focus; }
  using TWindow::SetFocus;
  bool GetFocusFlag() const { return Focus; }
  TWindow* GetBuddyWindow() const { return Buddy; }

  // The control's scroll notifications, routed back to the spin.
  virtual void EvVScroll(UINT scrollCode, UINT position, HWND control);

 protected:
  // Puts the control back at rest and makes `buddy` check and announce its
  // text, as if Enter had been pressed in it.
  void EndClick(TWindow& buddy);
  static void Redraw(TWindow& buddy);

  bool Focus = true;

  DECLARE_RESPONSE_TABLE(TSpin);
};

class TDblSpin : public TSpin {
 public:
  TDblSpin(TWindow* parent, int id, double delta, double min, double max, TWindow* buddy, bool snap = false,
           TModule* module = nullptr);

  void SetMin(double min) { Min = min; }
  void SetMax(double max) { Max = max; }
  void SetDelta(double delta) { Delta = delta; }
  void SetValue(double value) { Value = value; }
  double GetValue() const { return Value; }

  void EvVScroll(UINT scrollCode, UINT position, HWND control) override;

 protected:
  // The nearest multiple of Delta, halves away from zero.
  double Grid(double value) const;

  bool Snap;
  double Delta, Min, Max;
  double Value = 0.0;
};

class TIntSpin : public TSpin {
 public:
  TIntSpin(TWindow* parent, int id, int delta, int min, int max, TWindow* buddy, bool wrap = false,
           TModule* module = nullptr);

  int GetValue() const { return Value; }
  void SetValue(int value) { Value = value; }
  void SetMin(int min) { Min = min; }
  void SetMax(int max) { Max = max; }
  void SetDelta(int delta) { Delta = delta; }

  void EvVScroll(UINT scrollCode, UINT position, HWND control) override;

  // One step from `value` up or down: the multiple of `delta` toward zero,
  // then beyond a bound the bound, or the other bound with `wrap`.
  static int Step(int value, bool up, int delta, int min, int max, bool wrap);

 protected:
  bool Wrap;
  int Delta, Min, Max;
  int Value = 0;
};

// Steps a time field by one second within 0 .. 1000:40:39.
class TTimeSpin : public TSpin {
 public:
  TTimeSpin(TWindow* parent, int id, TWindow* buddy, TModule* module = nullptr);

  void SetValue(int seconds) { Value = seconds; }
  int GetValue() const { return Value; }

  void EvVScroll(UINT scrollCode, UINT position, HWND control) override;

  static constexpr int kMaxSeconds = 3602439;

 protected:
  bool Wrap = false;
  int Delta = 1, Min = 0, Max = kMaxSeconds;
  int Value = 0;
};
