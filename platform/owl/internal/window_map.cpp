/*
 * Keeps a process-wide table from window handles to objects, guarded by one mutex, and a separate
 * per-thread slot for the object whose window is being made.
 */
#include "platform/owl/internal/window_map.h"

#include <mutex>
#include <unordered_map>

namespace owl::internal {
namespace {

std::mutex map_mutex;
std::unordered_map<HWND, TWindow*>& Map() {
  static auto* map = new std::unordered_map<HWND, TWindow*>;  // lives until exit
  return *map;
}

// One slot per thread, so it needs no lock.
thread_local TWindow* creating = nullptr;

}  // namespace

void MapWindow(HWND hwnd, TWindow* window) {
  std::lock_guard lock(map_mutex);
  Map()[hwnd] = window;
}

void UnmapWindow(HWND hwnd) {
  std::lock_guard lock(map_mutex);
  Map().erase(hwnd);
}

// The lock covers the lookup alone and does not keep the returned object alive.
TWindow* WindowOf(HWND hwnd) {
  std::lock_guard lock(map_mutex);
  const auto found = Map().find(hwnd);
  return found == Map().end() ? nullptr : found->second;
}

void SetCreating(TWindow* window) { creating = window; }
TWindow* Creating() { return creating; }

}  // namespace owl::internal
