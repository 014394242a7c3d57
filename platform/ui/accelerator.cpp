/*
 * Keeps two process-wide stores: accelerator tables behind handles, and entry lists registered by
 * module and name, from which LoadAccelerators makes such tables. TranslateAccelerator looks up
 * the handle, tries the entries in order with Matches and sends the command of the first that
 * fits. Registration has to come before loading, and a nonzero result tells the message loop that
 * the message is used up.
 */
#include "platform/ui/accelerator.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <vector>

#include "platform/ui/menu.h"
#include "platform/win/kernel/handle_registry.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"
#include "platform/win/send.h"
#include "platform/win/user_defaults.h"

namespace {

struct Table {
  std::vector<ACCEL> entries;
};

winlayer::HandleRegistry<Table>& Tables() {
  static auto* tables = new winlayer::HandleRegistry<Table>(0x71000000);  // lives until exit
  return *tables;
}

struct Registered {
  std::mutex mutex;
  // The spans point into the registrant's arrays, which are not copied here and so must outlive
  // every later load.
  std::map<std::pair<HINSTANCE, ui::ResourceName>, std::span<const ACCEL>> by_name;
};

Registered& AllRegistered() {
  static auto* registered = new Registered;  // lives until exit
  return *registered;
}

// Makes null and the main module's own handle the same key, for registering and loading alike.
HINSTANCE Normalise(HINSTANCE module) { return module ? module : GetModuleHandle(nullptr); }

bool Matches(const ACCEL& entry, const MSG& msg) {
  const bool virtual_key = entry.fVirt & FVIRTKEY;
  const bool key_message = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  const bool char_message = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
  if (virtual_key) {
    if (!key_message || msg.wParam != entry.key) return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0 || msg.message == WM_SYSKEYDOWN;
    // Modifiers must match exactly: an entry of FCONTROL and 'O' does not answer to Ctrl+Shift+O.
    return shift == ((entry.fVirt & FSHIFT) != 0) && control == ((entry.fVirt & FCONTROL) != 0) &&
           alt == ((entry.fVirt & FALT) != 0);
  }
  if (!char_message || msg.wParam != entry.key) return false;
  // For a character only Alt is compared, told by WM_SYSCHAR; FSHIFT and FCONTROL in the entry
  // have no effect.
  return ((entry.fVirt & FALT) != 0) == (msg.message == WM_SYSCHAR);
}

}  // namespace

HACCEL CreateAcceleratorTable(LPACCEL entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto table = std::make_shared<Table>();
  table->entries.assign(entries, entries + count);
  return reinterpret_cast<HACCEL>(Tables().Insert(std::move(table)));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  if (!Tables().Erase(reinterpret_cast<std::uintptr_t>(table))) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  std::span<const ACCEL> entries;
  {
    Registered& registered = AllRegistered();
    std::lock_guard lock(registered.mutex);
    auto it = registered.by_name.find({Normalise(instance), ui::ResourceName::Of(name)});
    if (it == registered.by_name.end()) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    entries = it->second;
  }
  // Each load makes a table of its own, which the caller destroys. An empty registered list fails
  // in CreateAcceleratorTable with ERROR_INVALID_PARAMETER.
  std::vector<ACCEL> copy(entries.begin(), entries.end());
  return CreateAcceleratorTable(copy.data(), static_cast<int>(copy.size()));
}

int CopyAcceleratorTable(HACCEL table, LPACCEL entries, int count) {
  std::shared_ptr<Table> object = Tables().Find(reinterpret_cast<std::uintptr_t>(table));
  if (!object) return 0;
  if (!entries) return static_cast<int>(object->entries.size());
  // Asking for 2 of 5 entries copies 2; a negative count copies none and returns 0.
  const int copied = std::min(count, static_cast<int>(object->entries.size()));
  std::copy_n(object->entries.begin(), std::max(copied, 0), entries);
  return std::max(copied, 0);
}

int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg) {
  // Holding the shared pointer keeps the entries alive should a handler destroy the table during
  // the SendMessage calls below.
  std::shared_ptr<Table> object = Tables().Find(reinterpret_cast<std::uintptr_t>(table));
  if (!object || !msg || !hwnd) return 0;
  for (const ACCEL& entry : object->entries) {
    if (!Matches(entry, *msg)) continue;
    // A command of the window's menu is sent only while its item is enabled,
    // as the owner's WM_INITMENU leaves it.
    if (const HMENU menu = GetMenu(hwnd)) {
      const UINT state = GetMenuState(menu, entry.cmd, MF_BYCOMMAND);
      // 0xFFFFFFFF means that the menu has no such command: WM_INITMENU is skipped and the command
      // goes out. The state is read again afterwards because the owner may have changed it.
      if (state != 0xFFFFFFFF) {
        SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        const UINT now = GetMenuState(menu, entry.cmd, MF_BYCOMMAND);
        if (now != 0xFFFFFFFF && (now & (MF_GRAYED | MF_DISABLED))) return 1;
      }
    }
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
    return 1;
  }
  return 0;
}

namespace ui {

void RegisterAcceleratorTable(HINSTANCE module, LPCSTR name, std::span<const ACCEL> entries) {
  Registered& registered = AllRegistered();
  std::lock_guard lock(registered.mutex);
  registered.by_name[{Normalise(module), ResourceName::Of(name)}] = entries;
}

}  // namespace ui
