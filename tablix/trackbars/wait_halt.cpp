#include "tablix/trackbars/wait_halt.h"

#include <thread>

#include "platform/win/kernel/clock.h"
#include "platform/win/post.h"
#include "tablix/motion/wait_move.h"

namespace tablix {

TWaitHalt::TWaitHalt(std::function<bool()> moving, HWND window, DWORD pause_ms, std::function<void(const char*)> log)
    : vcl::TThread(true), moving_(std::move(moving)), window_(window), pause_ms_(pause_ms), log_(std::move(log)) {
  log_("TWaitHalt::TWaitHalt");
  // The log belongs to the GUI thread, so the start is told from here.
  log_("TWaitHalt::Execute");
  Resume();
}

TWaitHalt::~TWaitHalt() {
  Terminate();
  if (!Suspended() && !FreeOnTerminate) WaitFor();
}

void TWaitHalt::Execute() {
  while (!Terminated() && moving_()) std::this_thread::yield();
  if (Terminated()) return;
  Sleep(pause_ms_);
  if (!Terminated()) PostMessage(window_, kMoveFinished, 0, 0);
}

}  // namespace tablix
