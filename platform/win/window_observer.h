// Watching windows change, for the layers above: the drawing layer keeps each
// top-level window's backing surface in step with its size, and the presenter
// mirrors top-level windows on a real display.
//
// Observers are told after the change is made, on the thread that made it,
// with no lock of the layer held; they may call back into the layer. They
// cost nothing while none is added. Remove an observer only when no other
// thread can be changing a window.
#pragma once

#include "platform/win/kernel/windef.h"

namespace winlayer {

enum class WindowChange {
  kCreated,    // after WM_CREATE succeeded, before the first WM_SIZE
  kDestroyed,  // after WM_NCDESTROY: the handle names nothing any more
  kShown,      // WS_VISIBLE set
  kHidden,     // WS_VISIBLE cleared
  kMoved,      // the window rectangle's corner moved
  kSized,      // the window rectangle's size changed
  kText,       // the window text changed
  kIcon,       // WM_SETICON gave the window another icon
  kStyle,      // style, extended style or parent changed (the frame may differ)
};

class WindowObserver {
 public:
  virtual ~WindowObserver() = default;
  virtual void OnWindowChange(HWND hwnd, WindowChange change) = 0;
};

void AddWindowObserver(WindowObserver* observer);
void RemoveWindowObserver(WindowObserver* observer);

}  // namespace winlayer
