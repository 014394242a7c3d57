/*
 * Defines the named colours and turns a TColor into a COLORREF. A colour holds either a fixed RGB
 * value or a system colour index marked with a flag, and GetValue tells them apart.
 */
#include "platform/owl/color.h"

// A system colour is looked up at each call, so the result follows a change of the user's colours;
// a caller that stores the COLORREF keeps the old one.
COLORREF TColor::GetValue() const { return IsSysColor() ? GetSysColor(Index()) : value_; }

namespace {
// Packs the index and the flag into one value: COLOR_WINDOW, which is 5, becomes kSysFlag | 5, and
// Index gives the 5 back to GetValue.
constexpr TColor Sys(int index) { return TColor(TColor::kSysFlag | static_cast<COLORREF>(index)); }
}  // namespace

const TColor TColor::Black(0, 0, 0);
const TColor TColor::LtGray(192, 192, 192);
const TColor TColor::Gray(128, 128, 128);
const TColor TColor::LtRed(255, 0, 0);
const TColor TColor::LtGreen(0, 255, 0);
const TColor TColor::LtYellow(255, 255, 0);
const TColor TColor::LtBlue(0, 0, 255);
const TColor TColor::LtMagenta(255, 0, 255);
const TColor TColor::LtCyan(0, 255, 255);
const TColor TColor::White(255, 255, 255);
const TColor TColor::None(TColor::kNone);
// Holds the same value as None, so code looking at the value cannot tell the two apart.
const TColor TColor::Transparent(TColor::kNone);
// From here on the constants hold indexes rather than colours, so copying one keeps it tied to the
// system setting.
const TColor TColor::SysScrollbar = Sys(COLOR_SCROLLBAR);
const TColor TColor::SysDesktop = Sys(COLOR_DESKTOP);
const TColor TColor::SysActiveCaption = Sys(COLOR_ACTIVECAPTION);
const TColor TColor::SysInactiveCaption = Sys(COLOR_INACTIVECAPTION);
const TColor TColor::SysMenu = Sys(COLOR_MENU);
const TColor TColor::SysWindow = Sys(COLOR_WINDOW);
const TColor TColor::SysWindowFrame = Sys(COLOR_WINDOWFRAME);
const TColor TColor::SysMenuText = Sys(COLOR_MENUTEXT);
const TColor TColor::SysWindowText = Sys(COLOR_WINDOWTEXT);
const TColor TColor::SysCaptionText = Sys(COLOR_CAPTIONTEXT);
const TColor TColor::SysActiveBorder = Sys(COLOR_ACTIVEBORDER);
const TColor TColor::SysInactiveBorder = Sys(COLOR_INACTIVEBORDER);
const TColor TColor::SysAppWorkspace = Sys(COLOR_APPWORKSPACE);
const TColor TColor::SysHighlight = Sys(COLOR_HIGHLIGHT);
const TColor TColor::SysHighlightText = Sys(COLOR_HIGHLIGHTTEXT);
const TColor TColor::Sys3dFace = Sys(COLOR_3DFACE);
const TColor TColor::Sys3dShadow = Sys(COLOR_3DSHADOW);
const TColor TColor::SysGrayText = Sys(COLOR_GRAYTEXT);
const TColor TColor::SysBtnText = Sys(COLOR_BTNTEXT);
const TColor TColor::SysInactiveCaptionText = Sys(COLOR_INACTIVECAPTIONTEXT);
const TColor TColor::Sys3dHilight = Sys(COLOR_3DHIGHLIGHT);
const TColor TColor::Sys3dDkShadow = Sys(COLOR_3DDKSHADOW);
const TColor TColor::Sys3dLight = Sys(COLOR_3DLIGHT);
const TColor TColor::SysInfoText = Sys(COLOR_INFOTEXT);
const TColor TColor::SysInfoBk = Sys(COLOR_INFOBK);
