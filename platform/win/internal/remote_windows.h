// The seam for windows of other processes. Handles are unique on the machine
// (hwnd_allocator.h), so a handle that names no window here may name one in a
// process that shares the layer home. The cross-process transport
// (socket_transport.h) is the RemoteWindows that Remote() hands out unless a
// test installs another; PostMessage, SendMessage, IsWindow and FindWindow ask
// it when the handle is not local (FindWindow: when no local window matches),
// and CreateWindowEx tells it that the process now has windows to reach.
//
// An implementation of Send must wait through WaitDeliveringSent (dispatch.h),
// so that a process it sends to can send back meanwhile. Messages arriving
// from other processes are delivered with the local-only calls below, from
// the transport's own thread, so they never travel back out.
#pragma once

#include <functional>
#include <optional>

#include "platform/win/message.h"

namespace winlayer::internal {

class RemoteWindows {
 public:
  virtual ~RemoteWindows() = default;
  // None when no process has the window; otherwise the owner's answer, with
  // the last error set when it is FALSE.
  virtual std::optional<BOOL> Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // None when no process has the window (or it went away before answering);
  // otherwise the result, with the last error set when the message was refused.
  virtual std::optional<LRESULT> Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual bool Exists(HWND hwnd) = 0;
  virtual HWND Find(LPCSTR class_name, LPCSTR window_name) = 0;
  // The process has windows: make them reachable from other processes.
  virtual void ServeWindows() {}
};

// Installs a transport (null: the default one again); not owned.
void SetRemoteWindows(RemoteWindows* remote);
// The installed transport, else the socket transport (started on first use).
RemoteWindows* Remote();

// --- Delivery into this process, for the transport. None of these asks Remote().

// PostMessage to a window of this process; FALSE with the last error set
// (ERROR_INVALID_WINDOW_HANDLE when the window is not here).
BOOL PostLocal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Queues a sent message for the thread of a window of this process and
// returns at once; `on_reply` gets the procedure's result, or 0 when the
// window's thread ends first. It runs on the window's thread, or on the thread
// that ends the queue. False (and `on_reply` dropped) when the window is not
// here.
bool SendLocalAsync(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::function<void(LRESULT)> on_reply);

// FindWindow among this process's windows only.
HWND FindLocal(LPCSTR class_name, LPCSTR window_name);

bool IsLocalWindow(HWND hwnd);

}  // namespace winlayer::internal
