// The seam for windows of other processes. Handles are unique on the machine
// (hwnd_allocator.h), so a handle that names no window here may name one in a
// process that shares the layer home. The cross-process transport installs
// one RemoteWindows; PostMessage, SendMessage, IsWindow and FindWindow ask it
// when the handle is not local (FindWindow: when no local window matches).
//
// An implementation of Send must wait through WaitDeliveringSent (dispatch.h),
// so that a process it sends to can send back meanwhile. Messages arriving from
// other processes are delivered with the ordinary local PostMessage and
// SendMessage from the transport's own thread.
#pragma once

#include <optional>

#include "platform/win/message.h"

namespace winlayer::internal {

class RemoteWindows {
 public:
  virtual ~RemoteWindows() = default;
  // False when no process has the window.
  virtual bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // None when no process has the window.
  virtual std::optional<LRESULT> Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual bool Exists(HWND hwnd) = 0;
  virtual HWND Find(LPCSTR class_name, LPCSTR window_name) = 0;
};

// Installs the transport (null: none); not owned.
void SetRemoteWindows(RemoteWindows* remote);
RemoteWindows* Remote();

}  // namespace winlayer::internal
