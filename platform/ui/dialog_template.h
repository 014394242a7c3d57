// Dialog templates written as C++ tables, as a resource script would give
// them: the dialog's caption, style, place and size in dialog units, font,
// and its controls in creation (and so tab) order, each with id, class, text,
// style and place.
//
//   constexpr ui::DialogItem kItems[] = {
//       {-1, WC_STATIC, "&Name:", SS_LEFT, 7, 9, 30, 8},
//       {101, WC_EDIT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 40, 7, 100, 12},
//       {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 36, 26, 50, 14},
//       {IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 92, 26, 50, 14},
//   };
//   constexpr ui::DialogTemplate kNameDialog{"Name", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
//                                           0, 0, 150, 47, kItems};
//   ui::RegisterDialogTemplate(nullptr, 20000, kNameDialog);
//
// Every control gets WS_CHILD and WS_VISIBLE, as a resource script's control
// statements do; hide one in WM_INITDIALOG. A dialog unit is a quarter of the
// font's average character width across and an eighth of its height down.
#pragma once

#include <span>

#include "platform/ui/resources.h"

namespace ui {

struct DialogItem {
  int id;
  LPCSTR class_name;  // a class name: WC_BUTTON, WC_EDIT, ... or any registered class
  LPCSTR text;
  DWORD style;         // the class's styles and WS_TABSTOP, WS_GROUP, WS_BORDER, WS_DISABLED...
  short x, y, cx, cy;  // dialog units
  DWORD ex_style = 0;
};

struct DialogTemplate {
  LPCSTR caption;
  DWORD style;         // DS_* and WS_* styles of the dialog window
  short x, y, cx, cy;  // dialog units; (x, y) from the owner's client corner unless DS_CENTER or DS_ABSALIGN
  std::span<const DialogItem> items;
  LPCSTR font_face = "MS Sans Serif";
  WORD point_size = 8;
  DWORD ex_style = 0;
  LPCSTR class_name = nullptr;  // null: the dialog class
};

// Registers `dialog` as the module's dialog `name` (a number by
// MAKEINTRESOURCE, or a name); the tables must live as long as the module.
void RegisterDialogTemplate(HINSTANCE module, LPCSTR name, const DialogTemplate& dialog);
inline void RegisterDialogTemplate(HINSTANCE module, WORD id, const DialogTemplate& dialog) {
  RegisterDialogTemplate(module, MAKEINTRESOURCE(id), dialog);
}

// The template registered under `name` for `module` (null: the program);
// null when there is none.
const DialogTemplate* FindDialogTemplate(HINSTANCE module, LPCSTR name);

}  // namespace ui
