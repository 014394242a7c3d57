#include "platform/win/window_observer.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/win/internal/observers.h"

namespace winlayer {
namespace {

struct Observers {
  std::mutex mutex;
  std::vector<WindowObserver*> list;
  std::atomic<int> count{0};
};

Observers& AllObservers() {
  static Observers* observers = new Observers;  // lives until exit: threads may still change windows
  return *observers;
}

}  // namespace

void AddWindowObserver(WindowObserver* observer) {
  Observers& o = AllObservers();
  std::lock_guard lock(o.mutex);
  o.list.push_back(observer);
  o.count.store(static_cast<int>(o.list.size()), std::memory_order_release);
}

void RemoveWindowObserver(WindowObserver* observer) {
  Observers& o = AllObservers();
  std::lock_guard lock(o.mutex);
  std::erase(o.list, observer);
  o.count.store(static_cast<int>(o.list.size()), std::memory_order_release);
}

namespace internal {

void NotifyWindowChange(HWND hwnd, WindowChange change) {
  Observers& o = AllObservers();
  if (o.count.load(std::memory_order_acquire) == 0) return;
  std::vector<WindowObserver*> list;
  {
    std::lock_guard lock(o.mutex);
    list = o.list;
  }
  // Called unlocked: an observer may send to another thread that is changing
  // a window of its own at the same moment.
  for (WindowObserver* observer : list) observer->OnWindowChange(hwnd, change);
}

}  // namespace internal
}  // namespace winlayer
