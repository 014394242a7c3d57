// Response-table entries for window messages and control notifications, in
// the class library's names. Each names the handler it calls and so the
// handler's arguments (internal/message_forms.h):
//
//   DEFINE_RESPONSE_TABLE1(TBeam, TWindow)
//     EV_WM_SIZE,                        // void EvSize(uint sizeType, TSize& size)
//     EV_WM_LBUTTONDOWN,                 // void EvLButtonDown(uint modKeys, TPoint& point)
//     EV_BN_CLICKED(101, CmApply),       // void CmApply()
//     EV_UDN_DELTAPOS(12111, EvSpin),    // bool EvSpin(TNmUpDown&): true refuses the step
//   END_RESPONSE_TABLE;
//
// A handler that wants the default handling too calls its base class's
// handler (TWindow::EvSize(sizeType, size)), which does DefaultProcessing.
#pragma once

#include "platform/owl/event_handler.h"
#include "platform/owl/internal/message_forms.h"
#include "platform/ui/controls.h"
#include "platform/ui/up_down.h"

using TNmUpDown = NMUPDOWN;
using TNotify = NMHDR;

// The entry of a child notification offered to the control object itself
// (EV_NOTIFY_AT_CHILD) before its parent.
inline constexpr UINT kNotifyAtChildId = 0xFFFFFFFF;

// clang-format off
#define OWL_EV_FORM(msg, method, form) \
  {static_cast<UINT>(msg), 0, &::owl::internal::Cracked<TMyClass, &TMyClass::method, ::owl::internal::form>}

#define EV_WM_ACTIVATE            OWL_EV_FORM(WM_ACTIVATE, EvActivate, ActivateArgs)
#define EV_WM_CHAR                OWL_EV_FORM(WM_CHAR, EvChar, KeyArgs)
#define EV_WM_CLOSE               OWL_EV_FORM(WM_CLOSE, EvClose, NoArgs)
#define EV_WM_COPYDATA            OWL_EV_FORM(WM_COPYDATA, EvCopyData, CopyDataArgs)
#define EV_WM_CREATE              OWL_EV_FORM(WM_CREATE, EvCreate, CreateArg)
#define EV_WM_DESTROY             OWL_EV_FORM(WM_DESTROY, EvDestroy, NoArgs)
#define EV_WM_ENABLE              OWL_EV_FORM(WM_ENABLE, EvEnable, FlagArg)
#define EV_WM_ENTERIDLE           OWL_EV_FORM(WM_ENTERIDLE, EvEnterIdle, EnterIdleArgs)
#define EV_WM_ERASEBKGND          OWL_EV_FORM(WM_ERASEBKGND, EvEraseBkgnd, DcArg)
#define EV_WM_HSCROLL             OWL_EV_FORM(WM_HSCROLL, EvHScroll, ScrollArgs)
#define EV_WM_INITMENU            OWL_EV_FORM(WM_INITMENU, EvInitMenu, MenuArg)
#define EV_WM_INITMENUPOPUP       OWL_EV_FORM(WM_INITMENUPOPUP, EvInitMenuPopup, InitMenuPopupArgs)
#define EV_WM_KEYDOWN             OWL_EV_FORM(WM_KEYDOWN, EvKeyDown, KeyArgs)
#define EV_WM_KEYUP               OWL_EV_FORM(WM_KEYUP, EvKeyUp, KeyArgs)
#define EV_WM_KILLFOCUS           OWL_EV_FORM(WM_KILLFOCUS, EvKillFocus, WindowArg)
#define EV_WM_LBUTTONDBLCLK       OWL_EV_FORM(WM_LBUTTONDBLCLK, EvLButtonDblClk, KeysAndPoint)
#define EV_WM_LBUTTONDOWN         OWL_EV_FORM(WM_LBUTTONDOWN, EvLButtonDown, KeysAndPoint)
#define EV_WM_LBUTTONUP           OWL_EV_FORM(WM_LBUTTONUP, EvLButtonUp, KeysAndPoint)
#define EV_WM_MDIACTIVATE         OWL_EV_FORM(WM_MDIACTIVATE, EvMDIActivate, MdiActivateArgs)
#define EV_WM_MENUSELECT          OWL_EV_FORM(WM_MENUSELECT, EvMenuSelect, MenuSelectArgs)
#define EV_WM_MOUSEMOVE           OWL_EV_FORM(WM_MOUSEMOVE, EvMouseMove, KeysAndPoint)
#define EV_WM_MOVE                OWL_EV_FORM(WM_MOVE, EvMove, PointArg)
#define EV_WM_NCACTIVATE          OWL_EV_FORM(WM_NCACTIVATE, EvNCActivate, FlagArg)
#define EV_WM_NCLBUTTONDBLCLK     OWL_EV_FORM(WM_NCLBUTTONDBLCLK, EvNCLButtonDblClk, KeysAndPoint)
#define EV_WM_NCLBUTTONDOWN       OWL_EV_FORM(WM_NCLBUTTONDOWN, EvNCLButtonDown, KeysAndPoint)
#define EV_WM_NCMOUSEMOVE         OWL_EV_FORM(WM_NCMOUSEMOVE, EvNCMouseMove, KeysAndPoint)
#define EV_WM_NCRBUTTONDOWN       OWL_EV_FORM(WM_NCRBUTTONDOWN, EvNCRButtonDown, KeysAndPoint)
#define EV_WM_PAINT               OWL_EV_FORM(WM_PAINT, EvPaint, NoArgs)
#define EV_WM_PALETTECHANGED      OWL_EV_FORM(WM_PALETTECHANGED, EvPaletteChanged, WindowArg)
#define EV_WM_PARENTNOTIFY        OWL_EV_FORM(WM_PARENTNOTIFY, EvParentNotify, ParentNotifyArgs)
#define EV_WM_QUERYNEWPALETTE     OWL_EV_FORM(WM_QUERYNEWPALETTE, EvQueryNewPalette, ResultOnly)
#define EV_WM_RBUTTONDBLCLK       OWL_EV_FORM(WM_RBUTTONDBLCLK, EvRButtonDblClk, KeysAndPoint)
#define EV_WM_RBUTTONDOWN         OWL_EV_FORM(WM_RBUTTONDOWN, EvRButtonDown, KeysAndPoint)
#define EV_WM_RBUTTONUP           OWL_EV_FORM(WM_RBUTTONUP, EvRButtonUp, KeysAndPoint)
#define EV_WM_SETCURSOR           OWL_EV_FORM(WM_SETCURSOR, EvSetCursor, SetCursorArgs)
#define EV_WM_SETFOCUS            OWL_EV_FORM(WM_SETFOCUS, EvSetFocus, WindowArg)
#define EV_WM_SHOWWINDOW          OWL_EV_FORM(WM_SHOWWINDOW, EvShowWindow, ShowWindowArgs)
#define EV_WM_SIZE                OWL_EV_FORM(WM_SIZE, EvSize, SizeArgs)
#define EV_WM_SYSCOLORCHANGE      OWL_EV_FORM(WM_SYSCOLORCHANGE, EvSysColorChange, NoArgs)
#define EV_WM_SYSCOMMAND          OWL_EV_FORM(WM_SYSCOMMAND, EvSysCommand, SysCommandArgs)
#define EV_WM_TIMER               OWL_EV_FORM(WM_TIMER, EvTimer, WordArg)
#define EV_WM_VSCROLL             OWL_EV_FORM(WM_VSCROLL, EvVScroll, ScrollArgs)
#define EV_WM_WININICHANGE        OWL_EV_FORM(WM_WININICHANGE, EvWinIniChange, TextArg)

// Every WM_CTLCOLOR* message to HBRUSH EvCtlColor(HDC, HWND child, uint ctlType).
#define OWL_EV_CTLCOLOR(msg) \
  {msg, 0, &::owl::internal::Cracked<TMyClass, &TMyClass::EvCtlColor, ::owl::internal::CtlColorArgs<msg>>}
#define EV_WM_CTLCOLOR                                                                                   \
  OWL_EV_CTLCOLOR(WM_CTLCOLORMSGBOX), OWL_EV_CTLCOLOR(WM_CTLCOLOREDIT), OWL_EV_CTLCOLOR(WM_CTLCOLORLISTBOX), \
  OWL_EV_CTLCOLOR(WM_CTLCOLORBTN), OWL_EV_CTLCOLOR(WM_CTLCOLORDLG), OWL_EV_CTLCOLOR(WM_CTLCOLORSCROLLBAR),   \
  OWL_EV_CTLCOLOR(WM_CTLCOLORSTATIC)

// A command that wants its id: void Method(uint id).
#define EV_COMMAND_AND_ID(id, method) \
  {0, static_cast<UINT>(id), &::owl::internal::Cracked<TMyClass, &TMyClass::method, ::owl::internal::WordArg>}

// Notifications from the child control `id`, at the parent: void Method(),
// or void Method(uint notifyCode).
#define EV_CHILD_NOTIFY(id, code, method) \
  {static_cast<UINT>(code), static_cast<UINT>(id), &::owl::internal::Cracked<TMyClass, &TMyClass::method, ::owl::internal::NoArgs>}
#define EV_CHILD_NOTIFY_AND_CODE(id, code, method) \
  {static_cast<UINT>(code), static_cast<UINT>(id), &::owl::internal::Cracked<TMyClass, &TMyClass::method, ::owl::internal::NotifyCodeArg>}
// A notification at the control object itself: void Method().
#define EV_NOTIFY_AT_CHILD(code, method) \
  {static_cast<UINT>(code), kNotifyAtChildId, &::owl::internal::Cracked<TMyClass, &TMyClass::method, ::owl::internal::NoArgs>}

#define EV_BN_CLICKED(id, method)    EV_CHILD_NOTIFY(id, BN_CLICKED, method)
#define EV_EN_CHANGE(id, method)     EV_CHILD_NOTIFY(id, EN_CHANGE, method)
#define EV_EN_UPDATE(id, method)     EV_CHILD_NOTIFY(id, EN_UPDATE, method)
#define EV_EN_KILLFOCUS(id, method)  EV_CHILD_NOTIFY(id, EN_KILLFOCUS, method)
#define EV_EN_SETFOCUS(id, method)   EV_CHILD_NOTIFY(id, EN_SETFOCUS, method)
#define EV_CBN_SELCHANGE(id, method) EV_CHILD_NOTIFY(id, CBN_SELCHANGE, method)
#define EV_CBN_EDITUPDATE(id, method) EV_CHILD_NOTIFY(id, CBN_EDITUPDATE, method)
#define EV_CBN_EDITCHANGE(id, method) EV_CHILD_NOTIFY(id, CBN_EDITCHANGE, method)
#define EV_CBN_KILLFOCUS(id, method) EV_CHILD_NOTIFY(id, CBN_KILLFOCUS, method)
#define EV_CBN_DROPDOWN(id, method)  EV_CHILD_NOTIFY(id, CBN_DROPDOWN, method)
#define EV_LBN_SELCHANGE(id, method) EV_CHILD_NOTIFY(id, LBN_SELCHANGE, method)
#define EV_LBN_DBLCLK(id, method)    EV_CHILD_NOTIFY(id, LBN_DBLCLK, method)

// WM_NOTIFY from child `id`: R Method(TRecord&); the answer is the message's
// result (for UDN_DELTAPOS a true answer refuses the step).
#define EV_NOTIFY(id, code, record, method) \
  {static_cast<UINT>(code), static_cast<UINT>(id), &::owl::internal::Cracked<TMyClass, &TMyClass::method, ::owl::internal::NotifyRecord<record>>}
#define EV_UDN_DELTAPOS(id, method)  EV_NOTIFY(id, UDN_DELTAPOS, TNmUpDown, method)
// clang-format on
