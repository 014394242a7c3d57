// TMenu, TPopupMenu and TMenuDescr: menus as objects, and the enabler that
// applies a command enabler's answer to a menu item.
//
// A TMenu wraps an HMENU; it destroys a menu it made or loaded unless the
// menu went into a window or another menu (Release, or an owning wrapper made
// with NoAutoDelete). A TMenuDescr names the menu resource of a frame (the
// groups of a merged menu are kept but menus are not merged here).
#pragma once

#include <string>

#include "platform/owl/command_enabler.h"
#include "platform/owl/module.h"
#include "platform/ui/menu.h"

// Window-menu items that list the MDI children start at this id.
inline constexpr UINT kFirstMdiChildId = 0xFF00;

enum TAutoDelete { NoAutoDelete, AutoDelete };

class TMenu {
 public:
  TMenu();  // an empty menu bar
  explicit TMenu(HMENU handle, TAutoDelete autoDelete = NoAutoDelete);
  TMenu(TModule& module, TResId resId);
  virtual ~TMenu();
  TMenu(const TMenu&) = delete;
  TMenu& operator=(const TMenu&) = delete;

  HMENU GetHandle() const { return Handle; }
  operator HMENU() const { return Handle; }  // NOLINT
  bool IsOK() const { return Handle != nullptr; }
  // Gives the menu away (to a window or another menu): it is no longer destroyed here.
  HMENU Release();

  int GetMenuItemCount() const { return ::GetMenuItemCount(Handle); }
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(Handle, position); }
  UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(Handle, item, flags); }
  std::string GetMenuString(UINT item, UINT flags) const;
  HMENU GetSubMenu(int position) const { return ::GetSubMenu(Handle, position); }
  bool AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
  bool InsertMenu(UINT item, UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
  bool ModifyMenu(UINT item, UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
  bool DeleteMenu(UINT item, UINT flags) { return ::DeleteMenu(Handle, item, flags) != FALSE; }
  bool RemoveMenu(UINT item, UINT flags) { return ::RemoveMenu(Handle, item, flags) != FALSE; }
  bool EnableMenuItem(UINT item, UINT enable) { return ::EnableMenuItem(Handle, item, enable) != FALSE; }
  UINT CheckMenuItem(UINT item, UINT check) { return ::CheckMenuItem(Handle, item, check); }

 protected:
  HMENU Handle = nullptr;
  bool ShouldDelete = false;
};

class TPopupMenu : public TMenu {
 public:
  TPopupMenu();
  TPopupMenu(TModule& module, TResId resId);  // the first pop-up of the menu resource
  // Opens the menu at `point` (screen) for `wnd`; with TPM_RETURNCMD the
  // chosen id, else whether it opened.
  int TrackPopupMenu(UINT flags, int x, int y, int reserved, HWND wnd, const RECT* rect = nullptr);

 private:
  HMENU bar_ = nullptr;  // the resource's bar, when the pop-up came from one
};

class TMenuDescr {
 public:
  enum TGroup { FileGroup, EditGroup, ContainerGroup, ObjectGroup, WindowGroup, HelpGroup, NumGroups };

  explicit TMenuDescr(TResId id = TResId(), int fg = -1, int eg = -1, int cg = -1, int og = -1, int wg = -1,
                      int hg = -1, TModule* module = nullptr);
  TResId GetId() const { return Id; }
  TModule* GetModule() const { return Module; }
  int GetGroupCount(int group) const { return GroupCount[group]; }

 private:
  TResId Id;
  TModule* Module;
  int GroupCount[NumGroups];
};

// Applies an answer to one menu item: enabled or greyed, checked, new text.
class TMenuItemEnabler : public TCommandEnabler {
 public:
  TMenuItemEnabler(HMENU menu, UINT id, HWND receiver, int position);
  void Enable(bool enable = true) override;
  void SetText(LPCSTR text) override;
  void SetCheck(int check) override;

  HMENU GetMenu() const { return menu_; }
  int GetPosition() const { return position_; }
  // Whether an item of some menu bar changed since the last call (the bar
  // then needs DrawMenuBar).
  static bool TakeBarChanged();

 private:
  HMENU menu_;
  int position_;
};
