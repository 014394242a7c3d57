// The message queue of one thread: posted messages, messages sent by other
// threads, the quit flag, timers, the windows waiting for WM_PAINT, and the
// thread's focus and capture windows.
//
// Any thread may post or send into a queue; only the owning thread takes from
// it. Lock order: the user lock (window_table.h) before a queue's mutex; no
// lock is held while a window procedure runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/win/kernel/internal/parker.h"
#include "platform/win/message.h"
#include "platform/win/timer.h"

namespace winlayer {
class PumpHook;
}

namespace winlayer::internal {

// A message that another thread sends and waits for, or that another process
// sent (then `on_complete` carries the result back and no thread waits here).
struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::shared_ptr<Parker> sender;  // null for a message of another process
  std::function<void(LRESULT)> on_complete;
  // Run on the window's thread instead of its procedure (a window call of
  // another process, remote_windows.h).
  std::function<LRESULT()> action;
  std::mutex mutex;
  bool done = false;  // under `mutex`
  LRESULT result = 0;

  // Called once, by the receiver (or by the receiver's queue when its thread
  // ends first): stores the result and wakes the sender, or hands the result
  // to `on_complete`.
  void Complete(LRESULT value);
  bool IsDone();
};

struct MessageFilter {
  HWND hwnd = nullptr;  // null: any; (HWND)-1: thread messages only
  UINT min = 0;
  UINT max = 0;
  // Posted messages only from before this point of the queue (PostedEnd).
  std::uint64_t posted_before = std::numeric_limits<std::uint64_t>::max();

  bool MatchesWindow(HWND target) const;
  bool MatchesNumber(UINT message) const;
  bool Matches(HWND target, UINT message) const { return MatchesWindow(target) && MatchesNumber(message); }
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  std::uint64_t period_ms;
  std::uint64_t due_ms;
  TIMERPROC proc;
};

enum class PostResult { kPosted, kFull, kClosed };

class ThreadQueue {
 public:
  ThreadQueue(DWORD thread_id, std::shared_ptr<Parker> parker);

  DWORD thread_id() const { return thread_id_; }

  // Any thread. PushSent is false when the thread has ended.
  PostResult Post(const MSG& msg);
  // Ahead of everything posted so far: the character a key gives
  // (TranslateMessage) comes before the keys pressed after it.
  PostResult PostNext(const MSG& msg);
  bool PushSent(const std::shared_ptr<SentMessage>& sent);
  void PostQuit(int exit_code);

  // Owning thread.
  std::shared_ptr<SentMessage> PopSent();
  // A posted message or WM_QUIT that matches; removed when `remove`.
  bool TakePosted(MSG& msg, const MessageFilter& filter, bool remove);
  // Where the messages posted so far end (MessageFilter::posted_before).
  std::uint64_t PostedEnd();
  // WM_TIMER for the earliest due timer that matches; with `remove` its next
  // due time is set a period from `now_ms`.
  bool TakeTimer(MSG& msg, const MessageFilter& filter, bool remove, std::uint64_t now_ms);
  // Whether a sent, posted, quit or due-timer message waits (paint is asked of
  // the window table).
  bool HasInput(std::uint64_t now_ms);

  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, std::uint64_t period_ms, TIMERPROC proc, std::uint64_t now_ms);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  void KillWindowTimers(HWND hwnd);
  // The earliest due time of the timers that `filter` lets through (all
  // timers when null).
  std::optional<std::uint64_t> NextTimerDue(const MessageFilter* filter);
  // The procedure of a timer, null when it has none or does not exist.
  TIMERPROC TimerProc(HWND hwnd, UINT_PTR id);

  // Windows of this thread with an update region, in invalidation order.
  void AddPaintWindow(HWND hwnd);
  void RemovePaintWindow(HWND hwnd);
  std::vector<HWND> PaintWindows();
  bool HasPaintWindows();

  HWND focus = nullptr;           // owning thread only
  HWND capture = nullptr;         // owning thread only
  HWND active = nullptr;          // owning thread only (activation.h)
  PumpHook* pump_hook = nullptr;  // owning thread only (pump_hook.h)

  // Any thread: the pump hook should run; wakes the thread.
  void RequestPump();
  // Owning thread: whether a request was waiting (it is consumed).
  bool TakePumpRequest() { return pump_requested_.exchange(false, std::memory_order_acq_rel); }

  // Any thread: a task for the owning thread (RunOnThread); wakes it. False
  // once the thread has ended.
  bool PushTask(std::function<void()> task);
  // Owning thread: where the tasks handed so far end, and the first task
  // handed before `end` (empty when none waits).
  std::uint64_t TasksEnd();
  std::function<void()> TakeTaskBefore(std::uint64_t end);

  // The thread ends: refuse further posts and sends, answer waiting senders 0.
  void Close();

 private:
  void Wake() { parker_->Unpark(); }

  const DWORD thread_id_;
  const std::shared_ptr<Parker> parker_;

  std::mutex mutex_;
  bool closed_ = false;
  struct Posted {
    MSG msg;
    std::uint64_t order;  // 0 for PostNext's, which come before everything
  };
  std::deque<Posted> posted_;
  std::uint64_t posted_end_ = 1;
  std::deque<std::shared_ptr<SentMessage>> sent_;
  bool quit_ = false;
  int quit_code_ = 0;
  std::vector<Timer> timers_;
  UINT_PTR next_thread_timer_id_ = 1;
  std::vector<HWND> paint_;
  std::deque<std::pair<std::uint64_t, std::function<void()>>> tasks_;  // by the order handed
  std::uint64_t tasks_end_ = 0;
  std::atomic<bool> pump_requested_{false};
};

// Runs the tasks handed to the thread, then its pump hook when a pump was
// requested (pump_hook.h).
void RunPumpHook(ThreadQueue& queue);

// The calling thread's queue, made on first use.
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> CurrentQueueShared();
// The queue of a thread, if it has one.
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD thread_id);

}  // namespace winlayer::internal
