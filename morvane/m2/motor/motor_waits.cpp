/*
 * Provides the GUI thread's polling wait and the background watch of a move. MoveWatcher runs a
 * supplied function on one thread at a time and shares the stop event and param.Done with it; if
 * Stop sets Done first, the end message is not posted. The param given to Start must stay alive
 * until the thread has been joined.
 */
#include "morvane/m2/motor/motor_waits.h"

#include <algorithm>
#include <system_error>

#include "platform/win/cursor.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/post.h"
#include "platform/win/waiting_messages.h"

namespace morvane::m2 {

WaitEnd PumpWhile(const std::function<bool()>& busy, DWORD limit_ms, const std::atomic<bool>* cancel, LPCSTR cursor) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (cursor) SetCursor(LoadCursor(nullptr, cursor));
    winlayer::PumpWaitingMessages();
    // Looked at before busy, so a cancel wins even when the move has just ended.
    if (cancel && cancel->load(std::memory_order_acquire)) return WaitEnd::kCancelled;
    if (!busy()) return WaitEnd::kDone;
    // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    const DWORD waited = GetTickCount() - start;
    if (waited >= limit_ms) return WaitEnd::kTimedOut;
    // With a limit of 10000 and 9996 waited, this sleeps 4 ms, not 10. waited is below the limit
    // here, so the difference cannot wrap.
    Sleep(std::min(kLookEveryMs, limit_ms - waited));
  }
}

CursorShown::CursorShown(LPCSTR standard) : before_(SetCursor(LoadCursor(nullptr, standard))) {}

CursorShown::~CursorShown() { SetCursor(before_); }

MoveWatcher::~MoveWatcher() {
  Stop();
  if (stop_) CloseHandle(stop_);
}

bool MoveWatcher::Start(WaitMoveThreadParamStruct& param, HWND post_to, Watch watch) {
  // The old thread must be joined before param_ and the event are reused; assigning to a joinable
  // std::thread would end the program.
  Stop();
  if (!stop_) stop_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!stop_) return false;
  // The event is manual-reset and stays set after a Stop, which would end the new watch at once.
  ResetEvent(stop_);
  param_ = &param;
  param.Done.store(false, std::memory_order_release);
  finished_.store(false, std::memory_order_release);
  // Told to the clock, so that a test's virtual time cannot run past the
  // move while the system has yet to start the watcher.
  winlayer::Clock& clock = winlayer::CurrentClock();
  clock.ThreadStarting();
  try {
    thread_ = std::thread([this, &param, post_to, watch = std::move(watch), stop = stop_, &clock] {
      clock.ThreadBegan();
      RunWatch(param, post_to, watch, stop);
    });
  } catch (const std::system_error&) {
    clock.ThreadNotStarted();
    param.Done.store(true, std::memory_order_release);
    finished_.store(true, std::memory_order_release);
    return false;
  }
  return true;
}

void MoveWatcher::RunWatch(WaitMoveThreadParamStruct& param, HWND post_to, const Watch& watch, HANDLE stop) {
  const bool ended = watch(stop);
  // Done before the post: whoever reads the end message finds the move
  // done, and an abort between the two cannot slip in.
  const bool told_to_stop = param.Done.exchange(true, std::memory_order_acq_rel);
  if (ended && !told_to_stop && post_to) PostMessage(post_to, kReturnMessage, kMoveEnded, 0);
  finished_.store(true, std::memory_order_release);
}

void MoveWatcher::Stop() {
  // A watcher that ended by itself is still joinable, so it goes on to the join below.
  if (!thread_.joinable()) return;
  param_->Done.store(true, std::memory_order_release);
  SetEvent(stop_);
  thread_.join();
}

}  // namespace morvane::m2
