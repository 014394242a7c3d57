/*
 * Puts hooks in front of a window's procedure by replacing that procedure once with `MasterProc`
 * and keeping the hooks in a chain per window. A message enters at the newest hook, and each
 * `DefSubclassProc` call goes one step older until the original procedure is reached. The chains
 * are shared by all threads under one mutex, while the stack of running hooks belongs to each
 * thread and tells `DefSubclassProc` where it is. A chain goes when its last hook is removed, or
 * with WM_NCDESTROY.
 */
#include "platform/ui/subclass.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/win/window.h"

namespace {

struct Hook {
  SUBCLASSPROC procedure;
  UINT_PTR id;
  DWORD_PTR reference;
};

struct Chain {
  WNDPROC original = nullptr;
  std::vector<Hook> hooks;  // oldest first; the newest runs first
};

struct Chains {
  std::mutex mutex;
  std::map<HWND, Chain> by_window;
};

Chains& AllChains() {
  static auto* chains = new Chains;  // lives until exit
  return *chains;
}

// The hooks running on this thread: which window, and which hook in its chain.
struct Frame {
  HWND hwnd;
  int index;
};
thread_local std::vector<Frame> running;

LRESULT MasterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Calls hook `index` of the chain (or the original procedure below 0).
LRESULT CallAt(HWND hwnd, int index, UINT message, WPARAM wParam, LPARAM lParam) {
  // The hook is copied under the lock and called after the lock is released. It may call
  // `DefSubclassProc` or add and remove hooks, and these take the same mutex, which is not
  // recursive.
  Hook hook{};
  WNDPROC original = nullptr;
  {
    Chains& chains = AllChains();
    std::lock_guard lock(chains.mutex);
    auto it = chains.by_window.find(hwnd);
    if (it == chains.by_window.end()) return DefWindowProc(hwnd, message, wParam, lParam);
    original = it->second.original;
    // Too high an index means the newest hook: with three hooks, 1 << 30 becomes 2. With none left
    // it becomes -1, the original procedure.
    if (index >= static_cast<int>(it->second.hooks.size())) index = static_cast<int>(it->second.hooks.size()) - 1;
    if (index >= 0) hook = it->second.hooks[static_cast<std::size_t>(index)];
  }
  if (index < 0) return CallWindowProc(original, hwnd, message, wParam, lParam);
  running.push_back(Frame{hwnd, index});
  const LRESULT result = hook.procedure(hwnd, message, wParam, lParam, hook.id, hook.reference);
  running.pop_back();
  return result;
}

// Puts the window's own procedure back when no hook is left.
void DropChainIfEmpty(HWND hwnd, bool force) {
  WNDPROC original = nullptr;
  {
    Chains& chains = AllChains();
    std::lock_guard lock(chains.mutex);
    auto it = chains.by_window.find(hwnd);
    if (it == chains.by_window.end() || (!force && !it->second.hooks.empty())) return;
    // Must be read before the erase, which destroys the chain.
    original = it->second.original;
    chains.by_window.erase(it);
  }
  // If another procedure has since been put over `MasterProc`, it is left in place.
  if (IsWindow(hwnd) && reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC)) == &MasterProc) {
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  }
}

LRESULT MasterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallAt(hwnd, 1 << 30, message, wParam, lParam);
  // WM_NCDESTROY is a window's last message. The chain is dropped after the hooks have seen it,
  // even if they are still in it, so that a later window with the same handle value doesn't
  // inherit them.
  if (message == WM_NCDESTROY) DropChainIfEmpty(hwnd, true);
  return result;
}

}  // namespace

BOOL SetWindowSubclass(HWND hwnd, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR reference) {
  if (!IsWindow(hwnd) || !procedure) return FALSE;
  bool install = false;
  {
    Chains& chains = AllChains();
    std::lock_guard lock(chains.mutex);
    auto [it, added] = chains.by_window.try_emplace(hwnd);
    // An entry that already exists means `MasterProc` was installed before; installing it again
    // would make it its own original and loop.
    install = added;
    for (Hook& hook : it->second.hooks) {
      if (hook.procedure == procedure && hook.id == id) {
        hook.reference = reference;
        return TRUE;
      }
    }
    it->second.hooks.push_back(Hook{procedure, id, reference});
  }
  if (install) {
    const auto original =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MasterProc)));
    Chains& chains = AllChains();
    std::lock_guard lock(chains.mutex);
    chains.by_window[hwnd].original = original;
  }
  return TRUE;
}

BOOL GetWindowSubclass(HWND hwnd, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR* reference) {
  Chains& chains = AllChains();
  std::lock_guard lock(chains.mutex);
  auto it = chains.by_window.find(hwnd);
  if (it == chains.by_window.end()) return FALSE;
  for (const Hook& hook : it->second.hooks) {
    if (hook.procedure == procedure && hook.id == id) {
      if (reference) *reference = hook.reference;
      return TRUE;
    }
  }
  return FALSE;
}

BOOL RemoveWindowSubclass(HWND hwnd, SUBCLASSPROC procedure, UINT_PTR id) {
  {
    Chains& chains = AllChains();
    std::lock_guard lock(chains.mutex);
    auto it = chains.by_window.find(hwnd);
    if (it == chains.by_window.end()) return FALSE;
    std::vector<Hook>& hooks = it->second.hooks;
    const auto before = hooks.size();
    std::erase_if(hooks, [&](const Hook& h) { return h.procedure == procedure && h.id == id; });
    if (hooks.size() == before) return FALSE;
  }
  // While a hook of this window runs, its chain stays until the call ends.
  for (const Frame& frame : running) {
    if (frame.hwnd == hwnd) return TRUE;
  }
  DropChainIfEmpty(hwnd, false);
  return TRUE;
}

LRESULT DefSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Searched from the innermost call, since a hook may have sent a message to another window
  // meanwhile. From hook 2 this goes to hook 1, and from hook 0 to the original procedure.
  for (auto frame = running.rbegin(); frame != running.rend(); ++frame) {
    if (frame->hwnd == hwnd) return CallAt(hwnd, frame->index - 1, message, wParam, lParam);
  }
  return CallAt(hwnd, -1, message, wParam, lParam);
}
