#include "platform/win/message_hook.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/win/internal/dispatch.h"

namespace winlayer {
namespace {

struct Hooks {
  // Held while hooks run, so a hook is never removed in the middle of a call;
  // recursive because a hook's thread may deliver another message meanwhile.
  std::recursive_mutex mutex;
  std::vector<MessageHook*> hooks;
  std::atomic<int> count{0};
};

Hooks& AllHooks() {
  static Hooks* hooks = new Hooks;  // lives until exit: threads may still post then
  return *hooks;
}

}  // namespace

void AddMessageHook(MessageHook* hook) {
  Hooks& hooks = AllHooks();
  std::lock_guard lock(hooks.mutex);
  hooks.hooks.push_back(hook);
  hooks.count.store(static_cast<int>(hooks.hooks.size()), std::memory_order_release);
}

void RemoveMessageHook(MessageHook* hook) {
  Hooks& hooks = AllHooks();
  std::lock_guard lock(hooks.mutex);
  std::erase(hooks.hooks, hook);
  hooks.count.store(static_cast<int>(hooks.hooks.size()), std::memory_order_release);
}

namespace internal {

void NotifyHooks(MessageEvent event, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Hooks& hooks = AllHooks();
  if (hooks.count.load(std::memory_order_acquire) == 0) return;
  std::lock_guard lock(hooks.mutex);
  for (MessageHook* hook : hooks.hooks) hook->OnMessage(event, hwnd, message, wParam, lParam);
}

}  // namespace internal
}  // namespace winlayer
