// ReadFile and WriteFile on a serial port, with the COMMTIMEOUTS rules.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/win/event.h"
#include "platform/win/internal/serial_device.h"
#include "platform/win/last_error.h"

namespace winlayer::internal {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds until `deadline` for poll (-1: no deadline).
int PollTimeout(std::optional<Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, 1 << 30));
}

std::optional<Clock::time_point> TotalDeadline(DWORD multiplier, DWORD constant, DWORD size) {
  const std::uint64_t total = std::uint64_t{multiplier} * size + constant;
  if (total == 0) return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(total);
}

// Waits until the port can be read (or written). 1 ready, 0 timed out, -1 hang-up or error.
int WaitFor(int fd, short events, int timeout_ms) {
  pollfd entry{fd, events, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ready;
    if (entry.revents & events) return 1;
    errno = EIO;
    return -1;  // POLLHUP or POLLERR without data: the device went away
  }
}

void Complete(OVERLAPPED* overlapped, DWORD done) {
  if (!overlapped) return;
  overlapped->Internal = 0;
  overlapped->InternalHigh = done;
  if (overlapped->hEvent) SetEvent(overlapped->hEvent);
}

}  // namespace

bool SerialPort::Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  const COMMTIMEOUTS t = timeouts();
  auto* bytes = static_cast<char*>(buffer);
  DWORD got = 0;
  // MAXDWORD interval with no totals: whatever is there, at once.
  const bool at_once = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
                       t.ReadTotalTimeoutConstant == 0;
  // MAXDWORD interval and multiplier: wait up to the constant for the first byte only.
  const bool first_byte = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
                          t.ReadTotalTimeoutConstant != 0 && t.ReadTotalTimeoutConstant != MAXDWORD;
  std::optional<Clock::time_point> deadline;
  if (first_byte) {
    deadline = Clock::now() + std::chrono::milliseconds(t.ReadTotalTimeoutConstant);
  } else if (!at_once) {
    deadline = TotalDeadline(t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, size);
  }
  const bool interval = t.ReadIntervalTimeout != 0 && !at_once && !first_byte;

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
      *done = 0;
      SetLastError(ERROR_BAD_COMMAND);  // hung up: the device is gone
      return false;
    }
    if (at_once) break;
    int wait_ms = PollTimeout(deadline);
    if (interval && got > 0) {
      const int interval_ms = static_cast<int>(std::min<DWORD>(t.ReadIntervalTimeout, 1 << 30));
      wait_ms = wait_ms < 0 ? interval_ms : std::min(wait_ms, interval_ms);
    }
    const int ready = WaitFor(fd_, POLLIN, wait_ms);
    if (ready == 0) break;  // a time-out ends the read with what came: still a success
    if (ready < 0) {
      if (got > 0) break;
      *done = 0;
      SetLastError(ERROR_BAD_COMMAND);
      return false;
    }
  }
  *done = got;
  Complete(overlapped, got);
  return true;
}

bool SerialPort::Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  const COMMTIMEOUTS t = timeouts();
  const auto* bytes = static_cast<const char*>(buffer);
  const std::optional<Clock::time_point> deadline =
      TotalDeadline(t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, size);
  DWORD put = 0;
  while (put < size) {
    const ssize_t n = ::write(fd_, bytes + put, size - put);
    if (n > 0) {
      put += static_cast<DWORD>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      *done = put;
      SetLastError(errno == EIO ? ERROR_BAD_COMMAND : ErrorFromErrno(errno));
      return false;
    }
    const int ready = WaitFor(fd_, POLLOUT, PollTimeout(deadline));
    if (ready == 0) break;  // the write time-out: a success with fewer bytes
    if (ready < 0) {
      *done = put;
      SetLastError(ERROR_BAD_COMMAND);
      return false;
    }
  }
  *done = put;
  Complete(overlapped, put);
  return true;
}

bool SerialPort::Flush() {
  if (::tcdrain(fd_) != 0) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  return true;
}

}  // namespace winlayer::internal
