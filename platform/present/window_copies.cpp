/*
 * Keeps a second copy of the pixels of chosen top-level windows, so that they can be read without
 * touching the surface their own thread draws on. Refresh queues RunRefresh on the window's
 * thread; drawing is reported through NoteDamage, and both end in CopyLocked and then ask the GUI
 * thread to pump, after which TakeDamage and WithCopy give out the results. One mutex guards the
 * copies, the damage, the pending refreshes and the warp point. It is released before painting,
 * because painting comes back into NoteDamage, which takes it again.
 */
#include "platform/present/internal/window_copies.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gdi/window_dc.h"
#include "platform/win/pump_hook.h"
#include "platform/win/rect.h"
#include "platform/win/window.h"

namespace present::internal {
namespace {

// UnionRect ignores an empty rectangle, so a new all-zero damage entry joined with {10,10,20,20}
// gives just that, not {0,0,20,20}.
RECT Joined(const RECT& a, const RECT& b) {
  RECT joined{};
  UnionRect(&joined, &a, &b);
  return joined;
}

}  // namespace

bool WindowCopies::IsForeign(HWND top) const {
  const DWORD owner = GetWindowThreadProcessId(top, nullptr);
  // Owner 0 means that the window no longer exists; it then counts as not foreign.
  return owner != 0 && owner != gui_thread_;
}

void WindowCopies::Keep(HWND top) {
  {
    std::lock_guard lock(mutex_);
    // The empty entry must come first: Refresh turns away windows that have none.
    copies_.try_emplace(top);
  }
  Refresh(top, true);
}

void WindowCopies::Forget(HWND top) {
  std::lock_guard lock(mutex_);
  copies_.erase(top);
  damage_.erase(top);
}

void WindowCopies::Refresh(HWND top, bool whole) {
  {
    std::lock_guard lock(mutex_);
    if (!copies_.count(top)) return;
    auto [it, fresh] = refreshes_.try_emplace(top, whole);
    // Requests that are still waiting merge into one, and a single whole request makes the merged
    // run whole.
    it->second = it->second || whole;
    if (!fresh) return;  // its thread has one to run already
  }
  const DWORD owner = GetWindowThreadProcessId(top, nullptr);
  if (!winlayer::RunOnThread(owner, [self = shared_from_this(), top] { self->RunRefresh(top); })) {
    std::lock_guard lock(mutex_);
    refreshes_.erase(top);  // the thread is gone, and its windows with it
  }
}

void WindowCopies::RunRefresh(HWND top) {
  bool whole;
  {
    std::lock_guard lock(mutex_);
    auto it = refreshes_.find(top);
    if (it == refreshes_.end()) return;
    whole = it->second;
    // Taken out before painting, so that a request made meanwhile queues a new run instead of
    // being lost in this one.
    refreshes_.erase(it);
  }
  if (!IsWindow(top)) return;
  gdi::PaintFrames(top);  // what it draws comes back through NoteDamage
  if (!whole) return;
  std::shared_ptr<gdi::Surface32> surface = gdi::WindowSurface(top);
  if (!surface) return;
  {
    std::lock_guard lock(mutex_);
    // Forget may have run while the lock was free, and CopyLocked would create the entry anew.
    if (!copies_.count(top)) return;
    CopyLocked(top, *surface, RECT{0, 0, surface->width(), surface->height()});
  }
  winlayer::RequestPump(gui_thread_);
}

void WindowCopies::NoteDamage(HWND top, const RECT& area) {
  bool kept;
  {
    std::lock_guard lock(mutex_);
    kept = copies_.count(top) > 0;
  }
  // Read on the thread that drew, which is done with the area now.
  std::shared_ptr<gdi::Surface32> surface = kept ? gdi::WindowSurface(top) : nullptr;
  {
    std::lock_guard lock(mutex_);
    if (surface && copies_.count(top)) {
      CopyLocked(top, *surface, area);
    } else {
      damage_[top] = Joined(damage_[top], area);
    }
  }
  winlayer::RequestPump(gui_thread_);
}

void WindowCopies::CopyLocked(HWND top, const gdi::Surface32& surface, const RECT& area) {
  std::shared_ptr<gdi::Surface32>& copy = copies_[top];
  if (!copy || copy->width() != surface.width() || copy->height() != surface.height()) {
    // A new size: what the window shows is all of it again.
    copy = gdi::Surface32::Create(surface.width(), surface.height(), gdi::RowOrder::kTopDown);
    const auto bytes = static_cast<std::size_t>(surface.width()) * 4;
    for (int y = 0; y < surface.height(); ++y) std::memcpy(copy->Row(y), surface.Row(y), bytes);
    damage_[top] = RECT{0, 0, surface.width(), surface.height()};
    return;
  }
  // Clipped to the surface: {-5,10,50,300} on 200 x 100 becomes {0,10,50,100}.
  const RECT r{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, surface.width()),
               std::min<LONG>(area.bottom, surface.height())};
  if (r.right <= r.left || r.bottom <= r.top) return;
  const auto bytes = static_cast<std::size_t>(r.right - r.left) * 4;
  for (int y = r.top; y < r.bottom; ++y) std::memcpy(copy->Row(y) + r.left * 4, surface.Row(y) + r.left * 4, bytes);
  damage_[top] = Joined(damage_[top], r);
}

std::unordered_map<HWND, RECT> WindowCopies::TakeDamage() {
  std::unordered_map<HWND, RECT> damage;
  std::lock_guard lock(mutex_);
  damage.swap(damage_);
  return damage;
}

// Runs `use` under the mutex, so it must not call back into this object or keep the reference.
// False while no pixels have been copied yet.
bool WindowCopies::WithCopy(HWND top, const std::function<void(const gdi::Surface32&)>& use) {
  std::lock_guard lock(mutex_);
  auto it = copies_.find(top);
  if (it == copies_.end() || !it->second) return false;
  use(*it->second);
  return true;
}

void WindowCopies::AskWarp(POINT point) {
  {
    std::lock_guard lock(mutex_);
    warp_ = point;
  }
  winlayer::RequestPump(gui_thread_);
}

std::optional<POINT> WindowCopies::TakeWarp() {
  std::lock_guard lock(mutex_);
  return std::exchange(warp_, std::nullopt);
}

}  // namespace present::internal
