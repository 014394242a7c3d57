// Overlapped transfers that cannot finish within their call.
//
// Such a transfer runs on an IoLane: a thread (started on first use) that
// takes its lane's transfers one after another in the order they came, so
// the reads of a port keep their order, and so do its writes, while a read
// never holds up a write. The call that started the transfer returns at once
// with ERROR_IO_PENDING.
//
// A transfer finishes by filling its OVERLAPPED, bytes first and status last
// (so whoever sees the status sees the bytes and the data), and only then
// setting the OVERLAPPED's event; after that the lane never touches the
// OVERLAPPED again, so its owner may free it as soon as it sees it complete.
// The status is 0 for success, or StatusOfError(code).
//
// A transfer is cancelled (CancelIo, PurgeComm, the handle's last close)
// whether it still waits in the queue or runs: a running transfer sees it at
// its next wait, since it waits through its Interrupt, and then finishes with
// ERROR_OPERATION_ABORTED and the bytes it had moved.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win/files.h"
#include "platform/win/kernel/internal/unix_socket.h"
#include "platform/win/kernel/last_error.h"

namespace winlayer::internal {

ULONG_PTR StatusOfError(DWORD error);
DWORD ErrorOfStatus(ULONG_PTR status);

// The status as the lane last published it.
ULONG_PTR LoadStatus(const OVERLAPPED& overlapped);
// Blocks until the transfer of `overlapped` has finished.
void WaitUntilComplete(const OVERLAPPED& overlapped);

// What a transfer did: the bytes it moved and ERROR_SUCCESS or why it failed.
struct IoResult {
  DWORD bytes = 0;
  DWORD error = ERROR_SUCCESS;
};

// Fills the OVERLAPPED of a finished transfer and sets `event` (its hEvent).
void CompleteOverlapped(OVERLAPPED& overlapped, HANDLE event, const IoResult& result);

// Handed to a running transfer. It waits with poll on its device and fd()
// together; when fd() is readable it asks cancelled(): if not, the wake-up
// was a nudge (Nudge below), which it acknowledges with Clear and then looks
// again at whatever it waits for.
class Interrupt {
 public:
  int fd() const { return fd_.get(); }
  bool cancelled() const;
  void Clear() const;

 private:
  friend class IoLane;
  UniqueFd fd_;  // an eventfd
  std::mutex* mutex_ = nullptr;
  const bool* cancelled_ = nullptr;  // the running transfer's flag, under *mutex_
};

class IoLane {
 public:
  using Work = std::function<IoResult(const Interrupt& interrupt)>;

  IoLane() = default;
  ~IoLane() { Stop(); }
  IoLane(const IoLane&) = delete;
  IoLane& operator=(const IoLane&) = delete;

  // Cancels whatever is left and waits for the thread; takes no more.
  void Stop();

  // No transfer waits or runs.
  bool Idle();
  // Marks the OVERLAPPED pending, resets its event and queues `work`; false
  // (last error set) when no thread could be started.
  bool Submit(OVERLAPPED& overlapped, Work work);
  // Cancels the transfers started by `thread_id` (0: all of them).
  void Cancel(DWORD thread_id);
  // Wakes the running transfer without cancelling it.
  void Nudge();

 private:
  struct Pending {
    OVERLAPPED* overlapped = nullptr;
    HANDLE event = nullptr;
    DWORD thread_id = 0;
    Work work;
  };
  void Run();
  static void Finish(Pending& pending, const IoResult& result);
  void Signal();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Pending> queue_;       // under mutex_
  bool running_ = false;            // a transfer runs; under mutex_
  DWORD running_thread_ = 0;        // who started it
  bool running_cancelled_ = false;  // under mutex_
  bool stopping_ = false;           // under mutex_
  Interrupt interrupt_;
  std::thread thread_;
};

}  // namespace winlayer::internal
