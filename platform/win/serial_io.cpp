// ReadFile and WriteFile on a serial port, with the COMMTIMEOUTS rules, within
// the call or, on an overlapped handle, pending on the port's lanes.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/win/internal/serial_device.h"
#include "platform/win/kernel/last_error.h"

namespace winlayer::internal {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds until `deadline` for poll (-1: no deadline).
int PollTimeout(std::optional<Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, 1 << 30));
}

std::optional<Clock::time_point> TotalDeadline(Clock::time_point start, DWORD multiplier, DWORD constant, DWORD size) {
  const std::uint64_t total = std::uint64_t{multiplier} * size + constant;
  if (total == 0) return std::nullopt;
  return start + std::chrono::milliseconds(total);
}

enum class Waited { kReady, kTimedOut, kGone, kCancelled };

// Waits until the port can be read (or written), for at most `timeout_ms`
// (-1: no limit), or until the transfer is cancelled.
Waited WaitFor(int fd, short events, int timeout_ms, const Interrupt* interrupt) {
  pollfd entries[2] = {{fd, events, 0}, {interrupt ? interrupt->fd() : -1, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(entries, 2, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return Waited::kTimedOut;
    if (ready < 0) return Waited::kGone;
    if (entries[1].revents) {
      if (interrupt->cancelled()) return Waited::kCancelled;
      interrupt->Clear();  // a nudge for somebody else: wait on
      continue;
    }
    if (entries[0].revents & events) return Waited::kReady;
    return Waited::kGone;  // POLLHUP or POLLERR without data: the device went away
  }
}

// The two MAXDWORD forms of the read time-outs.
bool ReadsAtOnce(const COMMTIMEOUTS& t) {
  // Whatever is there, at once.
  return t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0;
}
bool WaitsForFirstByte(const COMMTIMEOUTS& t) {
  // Up to the constant for the first byte only.
  return t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
         t.ReadTotalTimeoutConstant != 0 && t.ReadTotalTimeoutConstant != MAXDWORD;
}

}  // namespace

IoResult SerialPort::ReadBytes(char* bytes, DWORD size, const COMMTIMEOUTS& t, Clock::time_point start,
                               const Interrupt* interrupt) {
  const bool at_once = ReadsAtOnce(t);
  const bool first_byte = WaitsForFirstByte(t);
  std::optional<Clock::time_point> deadline;
  if (first_byte) {
    deadline = start + std::chrono::milliseconds(t.ReadTotalTimeoutConstant);
  } else if (!at_once) {
    deadline = TotalDeadline(start, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, size);
  }
  const bool interval = t.ReadIntervalTimeout != 0 && !at_once && !first_byte;

  DWORD got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd_, bytes + got, size - got);
    if (n > 0) {
      got += static_cast<DWORD>(n);
      if (first_byte || (interval && t.ReadIntervalTimeout == MAXDWORD)) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      if (got > 0) break;
      return IoResult{0, ERROR_BAD_COMMAND};  // hung up: the device is gone
    }
    if (at_once) break;
    int wait_ms = PollTimeout(deadline);
    if (interval && got > 0) {
      const int interval_ms = static_cast<int>(std::min<DWORD>(t.ReadIntervalTimeout, 1 << 30));
      wait_ms = wait_ms < 0 ? interval_ms : std::min(wait_ms, interval_ms);
    }
    const Waited waited = WaitFor(fd_, POLLIN, wait_ms, interrupt);
    if (waited == Waited::kTimedOut) break;  // a time-out ends the read with what came: still a success
    if (waited == Waited::kCancelled) return IoResult{got, ERROR_OPERATION_ABORTED};
    if (waited == Waited::kGone) {
      if (got > 0) break;
      return IoResult{0, ERROR_BAD_COMMAND};
    }
  }
  return IoResult{got, ERROR_SUCCESS};
}

IoResult SerialPort::WriteBytes(const char* bytes, DWORD size, DWORD already, const COMMTIMEOUTS& t,
                                Clock::time_point start, const Interrupt* interrupt) {
  const std::optional<Clock::time_point> deadline =
      TotalDeadline(start, t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, size);
  DWORD put = already;
  while (put < size) {
    const ssize_t n = ::write(fd_, bytes + put, size - put);
    if (n > 0) {
      put += static_cast<DWORD>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return IoResult{put, errno == EIO ? ERROR_BAD_COMMAND : ErrorFromErrno(errno)};
    }
    const Waited waited = WaitFor(fd_, POLLOUT, PollTimeout(deadline), interrupt);
    if (waited == Waited::kTimedOut) break;  // the write time-out: a success with fewer bytes
    if (waited == Waited::kCancelled) return IoResult{put, ERROR_OPERATION_ABORTED};
    if (waited == Waited::kGone) return IoResult{put, ERROR_BAD_COMMAND};
  }
  return IoResult{put, ERROR_SUCCESS};
}

bool SerialPort::ReadIsReady(DWORD size, const COMMTIMEOUTS& t) {
  if (size == 0 || ReadsAtOnce(t)) return true;
  int available = 0;
  if (::ioctl(fd_, FIONREAD, &available) != 0) return true;  // let the read itself report the trouble
  return static_cast<DWORD>(available) >= size || (WaitsForFirstByte(t) && available > 0);
}

bool SerialPort::Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  const COMMTIMEOUTS t = timeouts();
  auto* bytes = static_cast<char*>(buffer);
  const bool pend = overlapped && overlapped_handle_ && !(reads_.Idle() && ReadIsReady(size, t));
  if (!pend) {
    const IoResult result = ReadBytes(bytes, size, t, Clock::now(), nullptr);
    *done = result.bytes;
    if (result.error != ERROR_SUCCESS) {
      SetLastError(result.error);
      return false;
    }
    if (overlapped) CompleteOverlapped(*overlapped, overlapped->hEvent, result);
    return true;
  }
  *done = 0;
  // The time-outs count from when the read becomes the port's current one.
  const bool queued = reads_.Submit(*overlapped, [this, bytes, size, t](const Interrupt& interrupt) {
    return ReadBytes(bytes, size, t, Clock::now(), &interrupt);
  });
  if (queued) SetLastError(ERROR_IO_PENDING);
  return false;
}

bool SerialPort::Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  const COMMTIMEOUTS t = timeouts();
  const auto* bytes = static_cast<const char*>(buffer);
  if (size > 0) {
    std::lock_guard lock(mutex_);
    sent_since_empty_ = true;
  }
  if (!overlapped || !overlapped_handle_) {
    const IoResult result = WriteBytes(bytes, size, 0, t, Clock::now(), nullptr);
    *done = result.bytes;
    if (result.error != ERROR_SUCCESS) {
      SetLastError(result.error);
      return false;
    }
    if (overlapped) CompleteOverlapped(*overlapped, overlapped->hEvent, result);
    return true;
  }
  // What the driver takes now is written now; the rest pends. Behind writes
  // that already pend, all of it pends, to keep the order.
  DWORD already = 0;
  if (writes_.Idle()) {
    while (already < size) {
      const ssize_t n = ::write(fd_, bytes + already, size - already);
      if (n > 0) {
        already += static_cast<DWORD>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        break;
      } else {
        *done = already;
        SetLastError(errno == EIO ? ERROR_BAD_COMMAND : ErrorFromErrno(errno));
        return false;
      }
    }
    if (already == size) {
      *done = size;
      CompleteOverlapped(*overlapped, overlapped->hEvent, IoResult{size, ERROR_SUCCESS});
      return true;
    }
  }
  *done = 0;
  const bool queued = writes_.Submit(*overlapped, [this, bytes, size, already, t](const Interrupt& interrupt) {
    return WriteBytes(bytes, size, already, t, Clock::now(), &interrupt);
  });
  if (queued) SetLastError(ERROR_IO_PENDING);
  return false;
}

bool SerialPort::Flush() {
  if (::tcdrain(fd_) != 0) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  return true;
}

void SerialPort::CancelIo(DWORD thread_id) {
  reads_.Cancel(thread_id);
  writes_.Cancel(thread_id);
  events_.Cancel(thread_id);
}

}  // namespace winlayer::internal
