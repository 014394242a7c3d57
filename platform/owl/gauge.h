// TGauge: a progress gauge the library paints itself: a sunken box filled in
// the highlight colour from the left (from the bottom when vertical) as far
// as the value lies in the range, with the value written over it through
// the title format ("%d%%" by default).
#pragma once

#include <string>

#include "platform/owl/control.h"

class TGauge : public TControl {
 public:
  TGauge(TWindow* parent, const char* title = "%d%%", int id = 0, int x = 0, int y = 0, int w = 0, int h = 0,
         bool isHorizontal = true, int margin = 1, TModule* module = nullptr);
  TGauge(TWindow* parent, int resourceId, TModule* module = nullptr);

  void SetRange(int min, int max);
  void GetRange(int& min, int& max) const {
    min = Min;
    max = Max;
  }
  void SetValue(int value);
  int GetValue() const { return Value; }
  void DeltaValue(int delta) { SetValue(Value + delta); }
  void SetStep(int step) { Step = step; }
  void StepIt() { SetValue(Value + Step); }
  void SetColor(const TColor& color);
  void SetBkgndColor(const TColor& color) { BkgndColor = color; }

  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LPCSTR GetClassName() override { return "OwlGauge"; }
  void GetWindowClass(WNDCLASS& windowClass) override;

 protected:
  void EvPaint() { TWindow::EvPaint(); }
  bool EvEraseBkgnd(HDC) { return true; }

  int Min = 0, Max = 100, Value = 0, Step = 10;
  bool IsHorizontal;
  int Margin;
  TColor BarColor = TColor::SysHighlight;

  DECLARE_RESPONSE_TABLE(TGauge);
};
