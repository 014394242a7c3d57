// The standard control classes and what they share: the class names, the
// WM_NOTIFY header, owner-drawing records and WM_GETDLGCODE's answers.
//
// The classes are registered by this layer the first time any window is
// asked of a class nobody registered (so CreateWindow("BUTTON", ...) just
// works), or by InitCommonControls. Each class has its own header with its
// styles, messages and notifications: button.h, static_control.h, edit.h,
// list_box.h, combo_box.h, scroll_bar.h, up_down.h, track_bar.h,
// progress_bar.h, tool_tip.h.
//
// Every control paints itself with the drawing layer in the classic look, in
// the font it was given with WM_SETFONT (the stock DEFAULT_GUI_FONT until
// then), asks its parent for colours with the WM_CTLCOLOR* message of its
// kind, and tells its parent what the user did with WM_COMMAND (the control
// id in the low word of wParam, the notification in the high word, the
// control in lParam) or, for the common controls, WM_NOTIFY.
#pragma once

#include "platform/gdi/gdi_objects.h"
#include "platform/win/message.h"

inline constexpr LPCSTR WC_BUTTON = "Button";
inline constexpr LPCSTR WC_STATIC = "Static";
inline constexpr LPCSTR WC_EDIT = "Edit";
inline constexpr LPCSTR WC_LISTBOX = "ListBox";
inline constexpr LPCSTR WC_COMBOBOX = "ComboBox";
inline constexpr LPCSTR WC_SCROLLBAR = "ScrollBar";
inline constexpr LPCSTR UPDOWN_CLASS = "msctls_updown32";
inline constexpr LPCSTR TRACKBAR_CLASS = "msctls_trackbar32";
inline constexpr LPCSTR PROGRESS_CLASS = "msctls_progress32";
inline constexpr LPCSTR TOOLTIPS_CLASS = "tooltips_class32";

// The header of every WM_NOTIFY record.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;

// Notification codes shared by the common controls.
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2);
inline constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
inline constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
inline constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);

// Common-control styles (placement against the parent's edges).
inline constexpr DWORD CCS_TOP = 0x0001;
inline constexpr DWORD CCS_BOTTOM = 0x0003;
inline constexpr DWORD CCS_NORESIZE = 0x0004;

// Messages every common control takes.
inline constexpr UINT CCM_FIRST = 0x2000;
inline constexpr UINT CCM_SETBKCOLOR = CCM_FIRST + 1;

// WM_GETDLGCODE answers: which keys a control handles itself, and what kind
// of control it is for the dialog manager.
inline constexpr UINT DLGC_WANTARROWS = 0x0001;
inline constexpr UINT DLGC_WANTTAB = 0x0002;
inline constexpr UINT DLGC_WANTALLKEYS = 0x0004;
inline constexpr UINT DLGC_WANTMESSAGE = 0x0004;
inline constexpr UINT DLGC_HASSETSEL = 0x0008;
inline constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr UINT DLGC_RADIOBUTTON = 0x0040;
inline constexpr UINT DLGC_WANTCHARS = 0x0080;
inline constexpr UINT DLGC_STATIC = 0x0100;
inline constexpr UINT DLGC_BUTTON = 0x2000;

// Owner drawing (buttons with BS_OWNERDRAW, statics with SS_OWNERDRAW).
inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_DEFAULT = 0x0020;

// lParam of WM_DRAWITEM, sent to the control's parent.
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// lParam of WM_MEASUREITEM.
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// Registers every standard and common control class (again: nothing).
void InitCommonControls();

inline constexpr DWORD ICC_WIN95_CLASSES = 0x00FF;
inline constexpr DWORD ICC_STANDARD_CLASSES = 0x4000;
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
