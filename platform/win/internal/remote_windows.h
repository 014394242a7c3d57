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
// With `action`, the thread runs it instead of the window's procedure and
// hands back its answer.
bool SendLocalAsync(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::function<void(LRESULT)> on_reply,
                    std::function<LRESULT()> action = {});

// FindWindow among this process's windows only.
HWND FindLocal(LPCSTR class_name, LPCSTR window_name);

bool IsLocalWindow(HWND hwnd);

// --- Window calls on a window of another process (ShowWindow, IsIconic,
// IsWindowVisible, SetForegroundWindow, BringWindowToTop, GetLastActivePopup,
// and GetWindowText, which reads another process's window's stored text as
// Windows does, without WM_GETTEXT). The caller
// sends one of these numbers over the transport; the window's process runs
// the call on the window's thread instead of the window's procedure, as if
// that thread had made it. They sit in the system's range, unused by
// programs.
inline constexpr UINT kCallShowWindow = 0x03F0;  // wParam: the show command
inline constexpr UINT kCallIsIconic = 0x03F1;
inline constexpr UINT kCallSetForeground = 0x03F2;
inline constexpr UINT kCallBringToTop = 0x03F3;
inline constexpr UINT kCallLastActivePopup = 0x03F4;  // answers the handle's value
inline constexpr UINT kCallIsVisible = 0x03F5;
// wParam: an offset into the text; answers up to 7 of its bytes from there,
// the first in the low byte, with their count in the top byte (0: the end).
inline constexpr UINT kCallGetText = 0x03F6;
bool IsWindowCall(UINT message);
// Runs the call on the calling thread, which owns `hwnd`.
LRESULT RunWindowCall(HWND hwnd, UINT message, WPARAM wParam);
// The caller's side: none when no other process has the window.
std::optional<LRESULT> CallRemoteWindow(HWND hwnd, UINT message, WPARAM wParam);
// GetWindowText of another process's window (max_count > 0).
int RemoteWindowText(HWND hwnd, LPSTR text, int max_count);

}  // namespace winlayer::internal
