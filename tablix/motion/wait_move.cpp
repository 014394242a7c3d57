/*
 * Watches a serial port on a thread of its own until the controller's move ends, then reports to a
 * window, a flag or both. AwaitMoveEnd does the waiting and Execute the reporting, which is
 * skipped when the wait failed or the thread was told to stop.
 */
#include "tablix/motion/wait_move.h"

#include "platform/ui/message_box.h"
#include "platform/vcl/registry.h"
#include "platform/win/files.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/wait.h"
#include "platform/win/post.h"
#include "platform/win/serial_port.h"
#include "tablix/motion/transport_report.h"

namespace tablix {
namespace {

DWORD PauseFromRegistry() {
  try {
    vcl::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (registry.OpenKeyReadOnly("SOFTWARE\\Quorveld\\Debug\\ZTrackBar") && registry.ValueExists("PAUSE_A")) {
      const int pause = registry.ReadInteger("PAUSE_A");
      // A negative value keeps the default; 0 is accepted and means no pause.
      if (pause >= 0) return static_cast<DWORD>(pause);
    }
  } catch (const vcl::Exception&) {
    // Registry errors keep the default.
  }
  return TWaitMove::kDefaultPauseMs;
}

}  // namespace

TWaitMove::TWaitMove(HANDLE port, bool run_at_once, std::atomic<bool>* done, HWND window)
    : vcl::TThread(true), port_(port), done_(done), window_(window), pause_(PauseFromRegistry()) {
  Priority = vcl::tpHigher;
  if (run_at_once) Resume();
}

TWaitMove::~TWaitMove() {
  Terminate();
  // A thread that frees itself runs this destructor on its own thread, where waiting for its end
  // would never return.
  if (!Suspended() && !FreeOnTerminate) WaitFor();
}

bool TWaitMove::AwaitMoveEnd() {
  DWORD lines = 0;
  // With the ring line off there is no move to wait for, so it counts as ended; so does a port
  // whose lines cannot be read.
  if (!GetCommModemStatus(port_, &lines) || !(lines & MS_RING_ON)) return true;
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!overlapped.hEvent) return false;
  SetCommMask(port_, EV_CTS);
  bool ended = false;
  DWORD mask = 0;
  if (WaitCommEvent(port_, &mask, &overlapped)) {
    ended = true;
  } else if (GetLastError() == ERROR_IO_PENDING) {
    DWORD unused = 0;
    for (;;) {
      if (WaitForSingleObject(overlapped.hEvent, kLookEveryMs) == WAIT_OBJECT_0) {
        if (GetOverlappedResult(port_, &overlapped, &unused, FALSE)) {
          ended = true;
        } else {
          const std::string text = "TWaitMove::Execute(0):  " + SystemErrorText(GetLastError());
          DWORD errors = 0;
          ClearCommError(port_, &errors, nullptr);
          // The box belongs on the GUI thread.
          Synchronize([text] { ShowBox(text, nullptr, MB_OK); });
        }
        break;
      }
      if (Terminated()) {
        CancelIo(port_);
        // The cancelled wait still writes to mask and overlapped, so it must finish before these
        // locals go.
        GetOverlappedResult(port_, &overlapped, &unused, TRUE);
        break;
      }
    }
  }
  SetCommMask(port_, 0);
  CloseHandle(overlapped.hEvent);
  DWORD errors = 0;
  ClearCommError(port_, &errors, nullptr);
  return ended;
}

void TWaitMove::Execute() {
  if (!AwaitMoveEnd() || Terminated()) return;
  if (window_) {
    Sleep(pause_);
    PostMessage(window_, kMoveFinished, 0, 0);
  }
  // With a window given as well, the flag is set only after the pause and the post. The release
  // order lets a thread that loads the flag with acquire see what was written before it.
  if (done_) done_->store(true, std::memory_order_release);
}

}  // namespace tablix
