// Windows of other threads on the presenter's display. A window's surface is
// drawn by its own thread, so the presenter's thread never reads it: the
// thread that draws copies what it drew (the damage) into the presenter's copy
// of the window, under the copies' lock, and the window's own thread paints
// its frames and copies the whole surface when the presenter asks (a window
// newly shown, resized or restored). The presenter's thread shows the copies.
//
// Lives in a shared_ptr: the tasks handed to other threads and the damage
// listener keep it as long as they may run, the presenter or not.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/gdi/surface32.h"
#include "platform/win/kernel/windef.h"

namespace present::internal {

class WindowCopies : public std::enable_shared_from_this<WindowCopies> {
 public:
  explicit WindowCopies(DWORD gui_thread) : gui_thread_(gui_thread) {}

  DWORD gui_thread() const { return gui_thread_; }
  // Whether the top-level window belongs to a thread other than the
  // presenter's (its pixels then come through a copy).
  bool IsForeign(HWND top) const;

  // Presenter's thread: start keeping a copy of a shown window of another
  // thread (asking its thread for the whole of it), or stop.
  void Keep(HWND top);
  void Forget(HWND top);

  // Any thread: hands the window's thread a task that paints the frames that
  // need it and, when `whole`, copies the whole surface. Requests for a kept
  // window are joined until its thread runs them; others are ignored.
  void Refresh(HWND top, bool whole);

  // The damage listener (any thread, the one that drew): a kept window's
  // damaged area is copied, and every window's damage noted for the
  // presenter's thread, which is asked to pump.
  void NoteDamage(HWND top, const RECT& area);
  // Presenter's thread: the damage noted since the last call.
  std::unordered_map<HWND, RECT> TakeDamage();
  // Presenter's thread: shows the kept window's copy to `use`, under the
  // lock; false when there is none yet.
  bool WithCopy(HWND top, const std::function<void(const gdi::Surface32&)>& use);

  // Any thread: where the pointer should be moved (SetCursorPos); the
  // presenter's thread takes it.
  void AskWarp(POINT point);
  std::optional<POINT> TakeWarp();

 private:
  // On the window's thread: the refresh handed to it.
  void RunRefresh(HWND top);
  // With the lock held: copies an area of `surface` into the window's copy.
  void CopyLocked(HWND top, const gdi::Surface32& surface, const RECT& area);

  const DWORD gui_thread_;
  std::mutex mutex_;
  std::unordered_map<HWND, std::shared_ptr<gdi::Surface32>> copies_;  // kept windows; null until the first copy
  std::unordered_map<HWND, bool> refreshes_;                          // handed, not yet run: whether whole
  std::unordered_map<HWND, RECT> damage_;
  std::optional<POINT> warp_;
};

}  // namespace present::internal
