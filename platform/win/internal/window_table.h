// The process's windows and window classes, guarded by one lock (the user
// lock). Callers copy what they need under the lock and release it before
// calling any window procedure.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/internal/thread_queue.h"
#include "platform/win/window_class.h"

namespace winlayer::internal {

struct WindowClass {
  std::string name;
  std::string menu_name;
  ATOM atom;
  WNDCLASS registration;  // lpszClassName and lpszMenuName point into the strings above
  int window_count = 0;
};

struct WindowObject {
  HWND hwnd;
  std::shared_ptr<WindowClass> window_class;
  std::shared_ptr<ThreadQueue> queue;  // of the owning thread
  DWORD thread_id;
  WNDPROC proc;
  HINSTANCE instance;
  HWND parent = nullptr;             // set for WS_CHILD windows
  HWND owner = nullptr;              // set for owned top-level windows
  HWND last_active_popup = nullptr;  // the owned window last activated (GetLastActivePopup)
  std::vector<HWND> children;        // z-order, top first
  std::string text;                  // code page 1252 bytes
  DWORD style;
  DWORD ex_style;
  LONG_PTR id = 0;       // control id of a child
  HMENU menu = nullptr;  // menu bar of a top-level window
  LONG_PTR user_data = 0;
  HICON icons[2] = {};               // WM_SETICON's small and big icon
  std::vector<unsigned char> extra;  // cbWndExtra bytes

  RECT rect{};                     // window rectangle: screen for top-level, parent client for children
  RECT frame{};                    // non-client insets (left, top, right, bottom)
  RECT normal_rect{};              // rectangle to restore from minimised or maximised
  bool restore_maximized = false;  // minimised from maximised: restoring maximises

  bool invalid = false;  // update region present
  RECT update{};         // bounding rectangle of the update region, client coordinates
  bool erase = false;
  std::uint32_t update_generation = 0;  // counts changes of the update region

  bool destroying = false;
};

struct UserState {
  std::mutex mutex;  // the user lock
  std::unordered_map<std::uintptr_t, std::shared_ptr<WindowObject>> windows;
  std::vector<HWND> top_level;  // z-order, top first
  std::vector<std::shared_ptr<WindowClass>> classes;
  ATOM next_atom = 0xC000;
};

UserState& User();

// With the user lock held: the window, or null.
WindowObject* FindWindowLocked(HWND hwnd);
// Takes the user lock; the window or null (ERROR_INVALID_WINDOW_HANDLE set).
std::shared_ptr<WindowObject> LookupWindow(HWND hwnd);

// The prologue of the window calls: takes the user lock and finds the window,
// holding the lock while the object lives. Without the window the object is
// false and ERROR_INVALID_WINDOW_HANDLE is the last error.
//
//   internal::LockedWindow window(hwnd);
//   if (!window) return FALSE;
//   window->style |= WS_VISIBLE;
class LockedWindow {
 public:
  explicit LockedWindow(HWND hwnd);
  LockedWindow(const LockedWindow&) = delete;
  LockedWindow& operator=(const LockedWindow&) = delete;

  explicit operator bool() const { return window_ != nullptr; }
  WindowObject* operator->() const { return window_; }
  WindowObject& operator*() const { return *window_; }

 private:
  std::unique_lock<std::mutex> lock_;
  WindowObject* window_;
};

// With the user lock held: the class a name or MAKEINTATOM(atom) names.
std::shared_ptr<WindowClass> FindClassLocked(LPCSTR name_or_atom);

// With the user lock held: the sibling list a window sits in.
std::vector<HWND>& SiblingsLocked(const WindowObject& window);
// With the user lock held: visible with all its ancestors.
bool IsVisibleLocked(const WindowObject& window);

// Called by a thread's queue when the thread ends: its windows are dropped
// without messages (no procedure can run on a finished thread).
void RemoveThreadWindows(DWORD thread_id);

}  // namespace winlayer::internal
