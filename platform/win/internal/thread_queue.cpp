/*
 * Holds the work waiting for a thread and hands it out by kind: sent messages, posted messages,
 * timers, paint windows and tasks. Other threads find a queue through a registry keyed by thread
 * id, add to it under its mutex and then unpark the owner, which takes the work out. The quit flag
 * and the timers are not queue entries; their messages are built when the owner asks. A
 * thread-local holder registers the queue on first use and, at thread end, unregisters and closes
 * it, so that blocked senders are released.
 */
#include "platform/win/internal/thread_queue.h"

#include <algorithm>
#include <unordered_map>

#include "platform/win/internal/window_table.h"
#include "platform/win/post.h"
#include "platform/win/kernel/thread.h"

namespace winlayer::internal {

void SentMessage::Complete(LRESULT value) {
  std::function<void(LRESULT)> hand_back;
  {
    // The sender may leave as soon as it sees `done`; it cannot before the
    // lock is released, so `sender` is still safe to touch here.
    std::lock_guard lock(mutex);
    result = value;
    done = true;
    if (sender) sender->Unpark();
    hand_back = std::move(on_complete);
  }
  // Runs after the unlock because the callback is foreign code: it may take its own locks, or call
  // IsDone, which would deadlock on `mutex`.
  if (hand_back) hand_back(value);
}

bool SentMessage::IsDone() {
  std::lock_guard lock(mutex);
  return done;
}

bool MessageFilter::MatchesWindow(HWND target) const {
  if (hwnd == nullptr) return true;
  if (hwnd == reinterpret_cast<HWND>(-1)) return target == nullptr;
  return target == hwnd;
}

// Both bounds 0 means no range. Otherwise both ends are inclusive, so a `min` of 5 with a `max` of
// 0 matches nothing.
bool MessageFilter::MatchesNumber(UINT message) const {
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

ThreadQueue::ThreadQueue(DWORD thread_id, std::shared_ptr<Parker> parker)
    : thread_id_(thread_id), parker_(std::move(parker)) {}

PostResult ThreadQueue::Post(const MSG& msg) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return PostResult::kClosed;
    if (posted_.size() >= kMaxPostedMessages) return PostResult::kFull;
    // The order number is taken under the same lock as the push, so numbers rise from front to
    // back among the messages added here.
    posted_.push_back({msg, posted_end_++});
  }
  Wake();
  return PostResult::kPosted;
}

PostResult ThreadQueue::PostNext(const MSG& msg) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return PostResult::kClosed;
    if (posted_.size() >= kMaxPostedMessages) return PostResult::kFull;
    // Order 0 lies below any PostedEnd value, so a reader limited to earlier messages still gets
    // this one. Of two messages put here in a row, the later one comes out first.
    posted_.push_front({msg, 0});
  }
  Wake();
  return PostResult::kPosted;
}

bool ThreadQueue::PushSent(const std::shared_ptr<SentMessage>& sent) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    sent_.push_back(sent);
  }
  Wake();
  return true;
}

void ThreadQueue::PostQuit(int exit_code) {
  {
    std::lock_guard lock(mutex_);
    // A flag rather than an entry: it cannot be refused by a full queue, and a second call before
    // WM_QUIT is taken just replaces the exit code.
    quit_ = true;
    quit_code_ = exit_code;
  }
  Wake();
}

// Once popped, the message is out of reach of Close, so the caller has to Complete it or its
// sender keeps waiting.
std::shared_ptr<SentMessage> ThreadQueue::PopSent() {
  std::lock_guard lock(mutex_);
  if (sent_.empty()) return nullptr;
  std::shared_ptr<SentMessage> sent = std::move(sent_.front());
  sent_.pop_front();
  return sent;
}

bool ThreadQueue::TakePosted(MSG& msg, const MessageFilter& filter, bool remove) {
  std::lock_guard lock(mutex_);
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    // Messages that do not match are stepped over and keep their place. If two posts got orders 1
    // and 2, PostedEnd gives 3, and a message posted afterwards (order 3) is left for a later
    // call.
    if (it->order >= filter.posted_before || !filter.Matches(it->msg.hwnd, it->msg.message)) continue;
    msg = it->msg;
    if (remove) posted_.erase(it);
    return true;
  }
  // WM_QUIT comes after the posted messages and ignores the number range.
  if (quit_ && filter.MatchesWindow(nullptr)) {
    msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quit_code_), 0, 0, {0, 0}};
    if (remove) quit_ = false;
    return true;
  }
  return false;
}

std::uint64_t ThreadQueue::PostedEnd() {
  std::lock_guard lock(mutex_);
  return posted_end_;
}

bool ThreadQueue::TakeTimer(MSG& msg, const MessageFilter& filter, bool remove, std::uint64_t now_ms) {
  if (!filter.MatchesNumber(WM_TIMER)) return false;
  std::lock_guard lock(mutex_);
  Timer* first = nullptr;
  for (Timer& timer : timers_) {
    if (timer.due_ms > now_ms || !filter.MatchesWindow(timer.hwnd)) continue;
    // The strict comparison lets the timer that stands first in the list win when two are due at
    // the same time.
    if (!first || timer.due_ms < first->due_ms) first = &timer;
  }
  if (!first) return false;
  msg =
      MSG{first->hwnd, WM_TIMER, first->id, reinterpret_cast<LPARAM>(first->proc), static_cast<DWORD>(now_ms), {0, 0}};
  // Counts from now, not from the old due time, so missed periods merge into one message: due at
  // 100 with period 50 and taken at 230, the timer is next due at 280.
  if (remove) first->due_ms = now_ms + first->period_ms;
  return true;
}

void ThreadQueue::RequestPump() {
  pump_requested_.store(true, std::memory_order_release);
  Wake();
}

bool ThreadQueue::PushTask(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    tasks_.emplace_back(tasks_end_++, std::move(task));
  }
  Wake();
  return true;
}

std::uint64_t ThreadQueue::TasksEnd() {
  std::lock_guard lock(mutex_);
  return tasks_end_;
}

// Orders rise from the front, so checking the first task is enough. With tasks 0 and 1 waiting,
// TasksEnd gives 2; a task they push gets order 2 and stays behind, so a run up to that end is
// finite.
std::function<void()> ThreadQueue::TakeTaskBefore(std::uint64_t end) {
  std::lock_guard lock(mutex_);
  if (tasks_.empty() || tasks_.front().first >= end) return {};
  std::function<void()> task = std::move(tasks_.front().second);
  tasks_.pop_front();
  return task;
}

bool ThreadQueue::HasInput(std::uint64_t now_ms) {
  // A request counts as input only while a hook is set. The acquire pairs with the release in
  // RequestPump, so what the requester wrote before is visible here.
  if (pump_hook && pump_requested_.load(std::memory_order_acquire)) return true;
  std::lock_guard lock(mutex_);
  if (!sent_.empty() || !posted_.empty() || quit_ || !tasks_.empty()) return true;
  return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.due_ms <= now_ms; });
}

UINT_PTR ThreadQueue::SetTimer(HWND hwnd, UINT_PTR id, std::uint64_t period_ms, TIMERPROC proc, std::uint64_t now_ms) {
  std::lock_guard lock(mutex_);
  if (!hwnd) {
    // A thread timer gets a fresh id, never one in use.
    do {
      id = next_thread_timer_id_++;
    } while (id == 0 ||
             std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; }));
  }
  // A window timer with the same id is replaced in place, with period, procedure and due time
  // starting anew. A thread timer never matches here, since its id was just chosen to be unused.
  auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  const Timer timer{hwnd, id, period_ms, now_ms + period_ms, proc};
  if (it == timers_.end()) {
    timers_.push_back(timer);
  } else {
    *it = timer;
  }
  return id;
}

bool ThreadQueue::KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers_.end()) return false;
  // TakeTimer builds WM_TIMER on demand, so removing the entry leaves no message of this timer in
  // `posted_`.
  timers_.erase(it);
  return true;
}

void ThreadQueue::KillWindowTimers(HWND hwnd) {
  std::lock_guard lock(mutex_);
  std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
}

std::optional<std::uint64_t> ThreadQueue::NextTimerDue(const MessageFilter* filter) {
  std::lock_guard lock(mutex_);
  std::optional<std::uint64_t> next;
  for (const Timer& timer : timers_) {
    if (filter && !filter->MatchesWindow(timer.hwnd)) continue;
    if (!next || timer.due_ms < *next) next = timer.due_ms;
  }
  return next;
}

TIMERPROC ThreadQueue::TimerProc(HWND hwnd, UINT_PTR id) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return it == timers_.end() ? nullptr : it->proc;
}

void ThreadQueue::AddPaintWindow(HWND hwnd) {
  {
    std::lock_guard lock(mutex_);
    // A window already listed keeps its place, and the thread is not woken again for it.
    if (std::find(paint_.begin(), paint_.end(), hwnd) != paint_.end()) return;
    paint_.push_back(hwnd);
  }
  Wake();
}

void ThreadQueue::RemovePaintWindow(HWND hwnd) {
  std::lock_guard lock(mutex_);
  std::erase(paint_, hwnd);
}

std::vector<HWND> ThreadQueue::PaintWindows() {
  std::lock_guard lock(mutex_);
  // Returns a copy, so the caller can walk it without the lock while windows are added or removed.
  return paint_;
}

bool ThreadQueue::HasPaintWindows() {
  std::lock_guard lock(mutex_);
  return !paint_.empty();
}

void ThreadQueue::Close() {
  std::deque<std::shared_ptr<SentMessage>> waiting;
  std::deque<std::pair<std::uint64_t, std::function<void()>>> dropped;  // let go unlocked: a task may hold anything
  {
    std::lock_guard lock(mutex_);
    // Set under the lock that PushSent checks, so a sent message is either refused or among those
    // answered below; none can slip in between.
    closed_ = true;
    waiting.swap(sent_);
    dropped.swap(tasks_);
    posted_.clear();
    timers_.clear();
    paint_.clear();
  }
  // Done after the unlock, because Complete may run an `on_complete` callback, which must not find
  // this queue's mutex held.
  for (auto& sent : waiting) sent->Complete(0);
}

namespace {

struct QueueRegistry {
  std::mutex mutex;
  // Weak, so the registry does not keep a queue alive; QueueHolder and callers of QueueOfThread
  // do.
  std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> queues;
};

QueueRegistry& Registry() {
  static QueueRegistry* registry = new QueueRegistry;  // lives until exit: threads end after statics go
  return *registry;
}

// Owns the thread's queue; when the thread ends its windows go with it and
// threads still waiting for a reply get 0.
class QueueHolder {
 public:
  QueueHolder() {
    const DWORD thread_id = GetCurrentThreadId();
    queue_ = std::make_shared<ThreadQueue>(thread_id, CurrentParkerShared());
    QueueRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.queues[thread_id] = queue_;
  }
  ~QueueHolder() {
    {
      QueueRegistry& registry = Registry();
      std::lock_guard lock(registry.mutex);
      // Unregistering comes first so that no new caller finds the queue. One that already holds it
      // gets kClosed or false after Close.
      registry.queues.erase(queue_->thread_id());
    }
    queue_->Close();
    RemoveThreadWindows(queue_->thread_id());
  }
  const std::shared_ptr<ThreadQueue>& queue() const { return queue_; }

 private:
  std::shared_ptr<ThreadQueue> queue_;
};

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueueShared() {
  thread_local QueueHolder holder;
  return holder.queue();
}

ThreadQueue& CurrentQueue() {
  // The raw pointer stays valid after the temporary shared pointer is gone, because the thread's
  // holder keeps its own reference. Caching it saves a reference count change per call.
  thread_local ThreadQueue* queue = CurrentQueueShared().get();
  return *queue;
}

std::shared_ptr<ThreadQueue> QueueOfThread(DWORD thread_id) {
  QueueRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.queues.find(thread_id);
  return it == registry.queues.end() ? nullptr : it->second.lock();
}

}  // namespace winlayer::internal
