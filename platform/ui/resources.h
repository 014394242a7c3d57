// Resources of a module: what a Windows program compiles into its executable
// (dialog templates, menus, accelerator tables, string tables) is written
// here as C++ tables and registered per module at start-up; the Load and
// create calls find them by number or name as Windows does.
//
//   ui::RegisterDialogTemplate(nullptr, 12000, kCameraDialog);   // dialog_template.h
//   ui::RegisterMenuTemplate(nullptr, 10000, kMainMenu);          // menu.h
//   ui::RegisterAcceleratorTable(nullptr, 10000, kKeys);          // accelerator.h
//   winlayer::RegisterStringTable(nullptr, kStrings);             // string_resource.h
//   DialogBox(nullptr, MAKEINTRESOURCE(12000), owner, Procedure);
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/kernel/windef.h"

// A resource number passed where a name is expected.
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF; }

namespace ui {

// How a resource is named: a number, or a name compared without regard to
// case. Built from MAKEINTRESOURCE(n), "#n" or a name.
struct ResourceName {
  WORD id = 0;       // non-zero for a number
  std::string name;  // upper-cased, for a name

  static ResourceName Of(LPCSTR name_or_id);
  bool operator==(const ResourceName&) const = default;
  bool operator<(const ResourceName& other) const { return id != other.id ? id < other.id : name < other.name; }
};

}  // namespace ui
