// TColor: a colour as the class library passes it, an RGB value, a palette
// index or a system colour (Sys*), turned into a COLORREF where it is drawn.
#pragma once

#include "platform/gdi/colour.h"
#include "platform/gdi/window_dc.h"

class TColor {
 public:
  constexpr TColor() = default;
  constexpr TColor(COLORREF value) : value_(value) {}  // NOLINT: as OWL converts
  constexpr TColor(int r, int g, int b) : value_(RGB(r, g, b)) {}

  // The colour to draw with: a system colour looked up now.
  COLORREF GetValue() const;
  operator COLORREF() const { return GetValue(); }  // NOLINT
  bool IsSysColor() const { return (value_ & 0xFF000000u) == kSysFlag && value_ != kNone; }
  int Index() const { return static_cast<int>(value_ & 0xFF); }  // of a system colour
  bool operator==(const TColor& other) const { return value_ == other.value_; }

  BYTE Red() const { return GetRValue(GetValue()); }
  BYTE Green() const { return GetGValue(GetValue()); }
  BYTE Blue() const { return GetBValue(GetValue()); }

  static constexpr COLORREF kSysFlag = 0x80000000u;
  static constexpr COLORREF kNone = 0xFF000000u;  // "no colour": leave the background alone

  static const TColor Black, LtGray, Gray, LtRed, LtGreen, LtYellow, LtBlue, LtMagenta, LtCyan, White;
  static const TColor None, Transparent;
  static const TColor SysScrollbar, SysDesktop, SysActiveCaption, SysInactiveCaption, SysMenu, SysWindow,
      SysWindowFrame, SysMenuText, SysWindowText, SysCaptionText, SysActiveBorder, SysInactiveBorder, SysAppWorkspace,
      SysHighlight, SysHighlightText, Sys3dFace, Sys3dShadow, SysGrayText, SysBtnText, SysInactiveCaptionText,
      Sys3dHilight, Sys3dDkShadow, Sys3dLight, SysInfoText, SysInfoBk;

 private:
  COLORREF value_ = 0;
};
