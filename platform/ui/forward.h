// Forward declarations of the user-interface layer's own types, for headers that
// only pass them along (a dialog template, a message-box or dialog request, the
// structures of the common dialogs and of the controls' notifications).
#pragma once

struct HACCEL__;
using HACCEL = HACCEL__*;

struct ACCEL;
struct BROWSEINFO;
struct DRAWITEMSTRUCT;
struct INITCOMMONCONTROLSEX;
struct ITEMIDLIST;
struct MEASUREITEMSTRUCT;
struct NMHDR;
struct NMTTDISPINFO;
struct NMUPDOWN;
struct OPENFILENAME;
struct PRINTDLG;
struct SCROLLINFO;
struct TOOLINFO;

namespace ui {
struct DialogItem;
struct DialogRequest;
struct DialogTemplate;
struct MenuItemTemplate;
struct MessageBoxRequest;
struct PrinterInfo;
struct ResourceName;
}  // namespace ui
