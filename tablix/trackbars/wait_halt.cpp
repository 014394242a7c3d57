#include "tablix/trackbars/wait_halt.h"

#include "platform/vcl/exceptions.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/handle_table.h"  // CloseHandle
#include "platform/win/kernel/wait.h"
#include "platform/win/post.h"
#include "tablix/motion/wait_move.h"

namespace tablix {

TWaitHalt::TWaitHalt(std::function<bool()> moving, HWND window, DWORD pause_ms, std::function<void(const char*)> log)
    : vcl::TThread(true), moving_(std::move(moving)), window_(window), pause_ms_(pause_ms), log_(std::move(log)) {
  stop_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!stop_) vcl::RaiseLastWin32Error();
  log_("TWaitHalt::TWaitHalt");
  // The log belongs to the GUI thread, so the start is told from here.
  log_("TWaitHalt::Execute");
  Resume();
}

TWaitHalt::~TWaitHalt() {
  Terminate();
  SetEvent(stop_);
  if (!Suspended() && !FreeOnTerminate) WaitFor();
  CloseHandle(stop_);
}

void TWaitHalt::Execute() {
  // Each look a short wait on the clock, which ends at once when told to stop.
  while (moving_()) {
    if (WaitForSingleObject(stop_, kPollMs) == WAIT_OBJECT_0) return;
  }
  if (WaitForSingleObject(stop_, pause_ms_) == WAIT_OBJECT_0) return;
  PostMessage(window_, kMoveFinished, 0, 0);
}

}  // namespace tablix
