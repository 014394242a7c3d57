/*
 * Keeps a value within a range and paints it as a bar with text. Changes of value, StepIt and
 * DeltaValue included, pass through SetValue, which clamps and asks for a repaint when the value
 * differs. Paint covers the whole client area itself, so repaints are requested without erasing.
 */
#include "platform/owl/gauge.h"

#include <algorithm>
#include <cstdio>

#include "platform/owl/dc.h"

TGauge::TGauge(TWindow* parent, const char* title, int id, int x, int y, int w, int h, bool isHorizontal, int margin,
               TModule* module)
    : TControl(parent, id, title, x, y, w, h, module), IsHorizontal(isHorizontal), Margin(margin) {
  Attr.Style &= ~WS_TABSTOP;
  BkgndColor = TColor::Sys3dFace;
}

TGauge::TGauge(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module), IsHorizontal(true), Margin(1) {
  Title = "%d%%";
  BkgndColor = TColor::Sys3dFace;
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TGauge, TControl)
  EV_WM_PAINT,
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;
// clang-format on

void TGauge::GetWindowClass(WNDCLASS& windowClass) {
  TControl::GetWindowClass(windowClass);
  // With no class brush, and EvEraseBkgnd reporting the job done, nothing blanks the window before
  // Paint, which avoids flicker.
  windowClass.hbrBackground = nullptr;
}

void TGauge::SetRange(int min, int max) {
  Min = min;
  // Max stays above Min, so SetRange(5, 5) gives 5 to 6; clamp needs ordered bounds. SetValue then
  // pulls the old value into the new range.
  Max = max > min ? max : min + 1;
  SetValue(Value);
}

void TGauge::SetValue(int value) {
  value = std::clamp(value, Min, Max);
  if (value == Value) return;
  Value = value;
  if (HWindow) Invalidate(false);
}

void TGauge::SetColor(const TColor& color) {
  BarColor = color;
  if (HWindow) Invalidate(false);
}

void TGauge::Paint(TDC& dc, bool, TRect&) {
  TRect box = GetClientRect();
  TBrush back(BkgndColor);
  dc.FillRect(box, back);
  dc.DrawEdge(box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  box.Inflate(-Margin, -Margin);
  const double share = Max > Min ? static_cast<double>(Value - Min) / (Max - Min) : 0.0;
  TRect bar = box;
  if (IsHorizontal) {
    // Adding 0.5 rounds to the nearest pixel: a value of 25 in 0 to 100 fills 50 of 200.
    bar.right = box.left + static_cast<int>(box.Width() * share + 0.5);
  } else {
    bar.top = box.bottom - static_cast<int>(box.Height() * share + 0.5);
  }
  TBrush fill(BarColor);
  dc.FillRect(bar, fill);
  if (Title.empty()) return;
  char text[64];
  // The title is the format itself and gets one int, so it may hold at most one integer
  // conversion; "%d%%" with 25 gives "25%".
  std::snprintf(text, sizeof text, Title.c_str(), Value);
  dc.SetBkMode(TRANSPARENT);
  // The text in the window's colours over the empty part, inverted over the bar.
  TRect rest = box;
  if (IsHorizontal) {
    rest.left = bar.right;
  } else {
    rest.bottom = bar.top;
  }
  const auto draw = [&](const TRect& part, const TColor& colour) {
    if (part.IsEmpty()) return;
    dc.IntersectClipRect(part);
    dc.SetTextColor(colour);
    // Both passes centre the text in the whole box and differ only in clip and colour, so a letter
    // crossed by the bar's edge joins up exactly.
    dc.DrawText(text, -1, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.RemoveClipRgn();
  };
  draw(rest, TColor::SysWindowText);
  draw(bar, TColor::SysHighlightText);
}
