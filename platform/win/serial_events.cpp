// Comm events: SetCommMask and WaitCommEvent on a serial port.
//
// What counts as an event, measured against the state at the last report (or
// at SetCommMask), so that what happens between two waits is not lost:
//   EV_RXCHAR  the input queue holds bytes (level: it fires again while bytes
//              are left unread);
//   EV_CTS, EV_DSR, EV_RLSD  the line changed; EV_RING  RI came on;
//   EV_TXEMPTY  the output queue has emptied after a write;
//   EV_BREAK, EV_ERR  the driver counted a break, or a framing, overrun or
//              parity error (ttys that keep no counters never report them).
// EV_RXFLAG is never reported: a tty cannot look at bytes without taking them.
// The modem lines, the output queue and the counters have no wake-up of their
// own, so a wait that watches them looks every few milliseconds.
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "platform/win/internal/serial_device.h"
#include "platform/win/kernel/last_error.h"

namespace winlayer::internal {
namespace {

constexpr int kLookEveryMs = 5;
constexpr DWORD kLineEvents = EV_CTS | EV_DSR | EV_RLSD | EV_RING;
constexpr DWORD kCountedEvents = EV_BREAK | EV_ERR;
constexpr DWORD kLookedAtEvents = kLineEvents | kCountedEvents | EV_TXEMPTY;

// Break count, then the error counts summed, then whether the tty keeps them.
struct Counts {
  int breaks = 0;
  int errors = 0;
  bool kept = false;
};

Counts ReadCounts(int fd) {
  serial_icounter_struct counters{};
  if (::ioctl(fd, TIOCGICOUNT, &counters) != 0) return Counts{};
  return Counts{counters.brk, counters.frame + counters.overrun + counters.parity + counters.buf_overrun, true};
}

}  // namespace

DWORD SerialPort::TakeEvents(DWORD mask) {
  DWORD events = 0;
  if (mask & EV_RXCHAR) {
    int available = 0;
    if (::ioctl(fd_, FIONREAD, &available) == 0 && available > 0) events |= EV_RXCHAR;
  }
  int lines = 0;
  const bool have_lines = (mask & kLineEvents) && InputLines(&lines);
  int out_queue = -1;
  if (mask & EV_TXEMPTY) ::ioctl(fd_, TIOCOUTQ, &out_queue);
  const Counts counts = mask & kCountedEvents ? ReadCounts(fd_) : Counts{};

  std::lock_guard lock(mutex_);
  if (have_lines) {
    const int changed = lines ^ lines_seen_;
    if (changed & TIOCM_CTS) events |= EV_CTS;
    if (changed & TIOCM_DSR) events |= EV_DSR;
    if (changed & TIOCM_CD) events |= EV_RLSD;
    if ((changed & TIOCM_RI) && (lines & TIOCM_RI)) events |= EV_RING;
    lines_seen_ = lines;
  }
  if ((mask & EV_TXEMPTY) && out_queue == 0 && sent_since_empty_) {
    events |= EV_TXEMPTY;
    sent_since_empty_ = false;
  }
  if (counts.kept) {
    if (counts.breaks != line_counters_[0]) events |= EV_BREAK;
    if (counts.errors != line_counters_[1]) events |= EV_ERR;
    line_counters_[0] = counts.breaks;
    line_counters_[1] = counts.errors;
  }
  return events & mask;
}

IoResult SerialPort::WatchEvents(DWORD* events, unsigned generation, const Interrupt& interrupt) {
  for (;;) {
    DWORD mask;
    {
      std::lock_guard lock(mutex_);
      if (mask_generation_ != generation) {
        *events = 0;  // SetCommMask ended the wait
        return IoResult{};
      }
      mask = event_mask_;
    }
    if (const DWORD taken = TakeEvents(mask)) {
      *events = taken;
      return IoResult{};
    }
    pollfd entries[2] = {{fd_, static_cast<short>(mask & EV_RXCHAR ? POLLIN : 0), 0}, {interrupt.fd(), POLLIN, 0}};
    const int ready = ::poll(entries, 2, mask & kLookedAtEvents ? kLookEveryMs : -1);
    if (ready < 0 && errno != EINTR) return IoResult{0, ERROR_BAD_COMMAND};
    if (ready <= 0) continue;
    if (entries[1].revents) {
      if (interrupt.cancelled()) return IoResult{0, ERROR_OPERATION_ABORTED};
      interrupt.Clear();  // a nudge: the mask may have changed
      continue;
    }
    if ((entries[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(entries[0].revents & POLLIN)) {
      return IoResult{0, ERROR_BAD_COMMAND};  // the device went away
    }
  }
}

bool SerialPort::WaitEvent(DWORD* events, OVERLAPPED* overlapped) {
  unsigned generation;
  DWORD mask;
  {
    std::lock_guard lock(mutex_);
    generation = mask_generation_;
    mask = event_mask_;
  }
  // One wait at a time, and only for something.
  if (!events || mask == 0 || !events_.Idle()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (const DWORD taken = TakeEvents(mask)) {
    *events = taken;
    if (overlapped) CompleteOverlapped(*overlapped, overlapped->hEvent, IoResult{});
    return true;
  }
  auto watch = [this, events, generation](const Interrupt& interrupt) {
    return WatchEvents(events, generation, interrupt);
  };
  if (overlapped && overlapped_handle_) {
    if (events_.Submit(*overlapped, std::move(watch))) SetLastError(ERROR_IO_PENDING);
    return false;
  }
  // The caller waits, but the wait runs on the lane all the same, so that
  // SetCommMask and PurgeComm from other threads can end it.
  OVERLAPPED own{};
  if (!events_.Submit(own, std::move(watch))) return false;
  WaitUntilComplete(own);
  const DWORD error = ErrorOfStatus(LoadStatus(own));
  if (error == ERROR_SUCCESS) return true;
  SetLastError(error);
  return false;
}

void SerialPort::ChangeEventMask(DWORD mask) {
  int lines = 0;
  if (!InputLines(&lines)) lines = 0;
  const Counts counts = ReadCounts(fd_);
  {
    std::lock_guard lock(mutex_);
    event_mask_ = mask;
    ++mask_generation_;
    lines_seen_ = lines;
    line_counters_[0] = counts.breaks;
    line_counters_[1] = counts.errors;
  }
  events_.Nudge();
}

}  // namespace winlayer::internal

BOOL WaitCommEvent(HANDLE file, LPDWORD event_mask, LPOVERLAPPED overlapped) {
  auto port = winlayer::internal::LookupSerialPort(file);
  if (!port) return FALSE;
  return port->WaitEvent(event_mask, overlapped) ? TRUE : FALSE;
}
