// Opening serial ports, and the comm functions that work on the lines,
// errors, queues, masks and time-outs.
#include "platform/win/serial_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/win/internal/serial_device.h"
#include "platform/win/internal/serial_open.h"
#include "platform/win/internal/serial_termios.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"

namespace winlayer::internal {
namespace {

constexpr char kPortMapKey[] = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

HANDLE FailPort(DWORD code) {
  SetLastError(code);
  return INVALID_HANDLE_VALUE;
}

// The device path the registry gives for the port, or empty.
std::string DeviceOfPort(std::string_view port_name) {
  // Each value under the key is named after a port and holds its device path. A missing key or
  // value, a path too long for the buffer, or a type other than REG_SZ comes back as an empty
  // string, which OpenSerialPort reports as file not found.
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPortMapKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  char path[MAX_PATH] = {};
  // One byte is held back so that the zeroed buffer stays terminated. A stored string may or may
  // not count its own terminator, so the length below is cut at the first zero within the returned
  // size.
  DWORD size = sizeof path - 1;
  DWORD type = 0;
  const std::string name(port_name);
  const LONG status = RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return {};
  return std::string(path, strnlen(path, size));
}

// A modem-control request that the tty does not know (a pseudo-terminal).
bool NoModemLines(int error) { return error == ENOTTY || error == EINVAL; }

}  // namespace

// Finds the device, opens and claims it, brings its termios in line with a DCB, and only then
// creates the SerialPort. Until that object exists, each failure after the open must close fd
// itself.
HANDLE OpenSerialPort(std::string_view port_name, DWORD desired_access, DWORD, DWORD disposition, DWORD flags) {
  if (disposition != OPEN_EXISTING) return FailPort(ERROR_INVALID_PARAMETER);
  const std::string device = DeviceOfPort(port_name);
  if (device.empty()) return FailPort(ERROR_FILE_NOT_FOUND);
  const bool read = desired_access & (GENERIC_READ | GENERIC_ALL);
  const bool write = desired_access & (GENERIC_WRITE | GENERIC_ALL);
  // Asking for both directions or for neither opens the device for reading and writing.
  const int access = read && !write ? O_RDONLY : (write && !read ? O_WRONLY : O_RDWR);
  // O_NONBLOCK keeps the open from waiting for a carrier, and the transfer code depends on it:
  // ReadBytes and WriteBytes take EAGAIN as the sign to wait in poll, where time-outs and
  // cancelling work. O_NOCTTY keeps the port from becoming the process's controlling terminal.
  const int fd = ::open(device.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return FailPort(ERROR_FILE_NOT_FOUND);
    return FailPort(errno == EBUSY ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno));  // EBUSY: held under TIOCEXCL
  }
  termios settings{};
  // Everything later relies on termios, so a path that opens but is no terminal, such as a plain
  // file, is turned away here.
  if (!::isatty(fd) || ::tcgetattr(fd, &settings) != 0) {
    ::close(fd);
    return FailPort(ERROR_INVALID_FUNCTION);
  }
  // A port has one user at a time, whatever the share mode asks.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return FailPort(ERROR_ACCESS_DENIED);
  }
  ::ioctl(fd, TIOCEXCL);  // also keeps programs outside the layer away
  DCB dcb = InitialDcb(settings);
  if (ApplyDcb(dcb, &settings) != ERROR_SUCCESS) {
    dcb.BaudRate = CBR_9600;  // a speed termios reports but we do not list
    ApplyDcb(dcb, &settings);
  }
  if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
    // The code is taken before close, which may overwrite errno.
    const DWORD code = ErrorFromErrno(errno);
    ::close(fd);
    return FailPort(code);
  }
  // From here the SerialPort owns fd and its destructor closes it, so no later path may close it
  // directly.
  auto port = std::make_shared<SerialPort>(fd, DcbFromTermios(settings, dcb), flags & FILE_FLAG_OVERLAPPED);
  int lines = 0;
  // A pseudo-terminal refuses this request; its lines are then looked up by device path, and
  // InputLines and SetOutputLine fall back on them.
  if (::ioctl(fd, TIOCMGET, &lines) != 0 && NoModemLines(errno)) port->AttachPtyLines(PtyLines::Find(device));
  HANDLE handle = InsertHandle(std::move(port));
  SetLastError(ERROR_SUCCESS);
  return handle;
}

// Queued transfers and waits capture this and use fd_, so the lanes are stopped before the
// descriptor is closed. Closed first, its number could be reused by another open while a transfer
// still held it.
SerialPort::~SerialPort() {
  // The last handle is gone: what still pends ends as cancelled.
  reads_.Stop();
  writes_.Stop();
  events_.Stop();
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
}

// Hands out a copy made under the lock. Read and Write take it once per call, so new time-outs
// apply to later transfers and not to one already queued.
COMMTIMEOUTS SerialPort::timeouts() const {
  std::lock_guard lock(mutex_);
  return timeouts_;
}

void SerialPort::set_timeouts(const COMMTIMEOUTS& timeouts) {
  std::lock_guard lock(mutex_);
  timeouts_ = timeouts;
}

DWORD SerialPort::event_mask() const {
  std::lock_guard lock(mutex_);
  return event_mask_;
}

DCB SerialPort::dcb() const {
  std::lock_guard lock(mutex_);
  return dcb_;
}

void SerialPort::set_dcb(const DCB& dcb) {
  std::lock_guard lock(mutex_);
  dcb_ = dcb;
}

// The line argument is a TIOCM_ bit, and the set and clear requests touch just that bit, leaving
// the other output line alone. A tty without modem control still counts as success: the state is
// kept in software_lines_ and passed to the pty's lines if there are any.
bool SerialPort::SetOutputLine(int line, bool on) {
  if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line) == 0) return true;
  if (!NoModemLines(errno)) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  if (pty_lines_) pty_lines_->SetOutput(line, on);
  std::lock_guard lock(mutex_);
  software_lines_ = on ? (software_lines_ | line) : (software_lines_ & ~line);
  return true;
}

// Does not take mutex_, so TakeEvents and ChangeEventMask call it before they lock. A tty without
// modem lines and without attached pty lines reads as all lines off, not as an error.
bool SerialPort::InputLines(int* lines) {
  if (::ioctl(fd_, TIOCMGET, lines) == 0) return true;
  if (!NoModemLines(errno)) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  *lines = pty_lines_ ? pty_lines_->input() : 0;
  return true;
}

// The driver's counters only accumulate, so errors are found by comparing with the previous
// reading: a frame count going from 3 to 5 gives CE_FRAME once, and the next call gives 0 if it is
// still 5. These saved counts are separate from line_counters_, so ClearCommError and
// WaitCommEvent do not use up each other's news.
DWORD SerialPort::TakeErrors() {
  serial_icounter_struct counters{};
  if (::ioctl(fd_, TIOCGICOUNT, &counters) != 0) return 0;  // not kept by this tty
  std::lock_guard lock(mutex_);
  DWORD errors = 0;
  // Without an earlier reading there is nothing to compare with, so the first call just stores the
  // counts.
  if (counters_read_) {
    if (counters.frame != frame_) errors |= CE_FRAME;
    if (counters.overrun != overrun_) errors |= CE_OVERRUN;
    if (counters.parity != parity_) errors |= CE_RXPARITY;
    if (counters.brk != brk_) errors |= CE_BREAK;
    if (counters.buf_overrun != buf_overrun_) errors |= CE_RXOVER;
  }
  counters_read_ = true;
  frame_ = counters.frame;
  overrun_ = counters.overrun;
  parity_ = counters.parity;
  brk_ = counters.brk;
  buf_overrun_ = counters.buf_overrun;
  return errors;
}

// The shared pointer keeps the port, and with it the descriptor, alive for the length of the
// caller's work even if another thread closes the handle meanwhile. The error is already set on
// null, so callers simply return FALSE.
std::shared_ptr<SerialPort> LookupSerialPort(HANDLE handle) {
  auto port = LookupHandleAs<SerialPort>(handle);
  if (!port) SetLastError(ERROR_INVALID_HANDLE);
  return port;
}

}  // namespace winlayer::internal

using winlayer::internal::LookupSerialPort;

BOOL GetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) {
  auto port = LookupSerialPort(file);
  if (!port) return FALSE;
  if (!timeouts) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *timeouts = port->timeouts();
  return TRUE;
}

BOOL SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) {
  auto port = LookupSerialPort(file);
  if (!port) return FALSE;
  if (!timeouts) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  port->set_timeouts(*timeouts);
  return TRUE;
}

// The suggested queue sizes are ignored; the call only checks the handle.
BOOL SetupComm(HANDLE file, DWORD, DWORD) { return LookupSerialPort(file) ? TRUE : FALSE; }

BOOL PurgeComm(HANDLE file, DWORD flags) {
  auto port = LookupSerialPort(file);
  if (!port) return FALSE;
  if (flags & ~(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Pending transfers are aborted before the flush. In the other order a write still in progress
  // could put more bytes into the queue just emptied.
  if (flags & PURGE_RXABORT) port->AbortReads();
  if (flags & PURGE_TXABORT) port->AbortWrites();
  const bool input = flags & PURGE_RXCLEAR;
  const bool output = flags & PURGE_TXCLEAR;
  if ((input || output) && ::tcflush(port->fd(), input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH)) != 0) {
    winlayer::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL ClearCommError(HANDLE file, LPDWORD errors, LPCOMSTAT stat) {
  auto port = LookupSerialPort(file);
  if (!port) return FALSE;
  // Taking the errors also clears them, even when the caller passes no place for them or the queue
  // queries below fail.
  const DWORD taken = port->TakeErrors();
  if (errors) *errors = taken;
  if (!stat) return TRUE;
  int in_queue = 0;
  int out_queue = 0;
  int lines = 0;
  if (::ioctl(port->fd(), FIONREAD, &in_queue) != 0 || ::ioctl(port->fd(), TIOCOUTQ, &out_queue) != 0 ||
      !port->InputLines(&lines)) {
    winlayer::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  const DCB dcb = port->dcb();
  *stat = COMSTAT{};
  stat->cbInQue = static_cast<DWORD>(in_queue);
  stat->cbOutQue = static_cast<DWORD>(out_queue);
  // The holds are worked out, not read from the driver: with CTS flow control on, 12 bytes queued
  // and CTS off, fCtsHold is 1. With an empty output queue nothing is being held, so it is 0.
  // COMSTAT fields not set here stay zero.
  stat->fCtsHold = dcb.fOutxCtsFlow && out_queue > 0 && !(lines & TIOCM_CTS);
  stat->fDsrHold = dcb.fOutxDsrFlow && out_queue > 0 && !(lines & TIOCM_DSR);
  return TRUE;
}

BOOL EscapeCommFunction(HANDLE file, DWORD function) {
  auto port = LookupSerialPort(file);
  if (!port) return FALSE;
  int result = 0;
  switch (function) {
    case SETRTS:
    case CLRRTS:
    case SETDTR:
    case CLRDTR: {
      const int line = (function == SETRTS || function == CLRRTS) ? TIOCM_RTS : TIOCM_DTR;
      // Returns at once, because SetOutputLine sets its own last error and the shared errno check
      // below would not fit.
      return port->SetOutputLine(line, function == SETRTS || function == SETDTR) ? TRUE : FALSE;
    }
    case SETXOFF:
      result = ::tcflow(port->fd(), TCOOFF);
      break;
    case SETXON:
      result = ::tcflow(port->fd(), TCOON);
      break;
    case SETBREAK:
      // The break lasts until CLRBREAK; no duration is involved.
      result = ::ioctl(port->fd(), TIOCSBRK);
      break;
    case CLRBREAK:
      result = ::ioctl(port->fd(), TIOCCBRK);
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  if (result != 0) {
    winlayer::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL GetCommModemStatus(HANDLE file, LPDWORD modem_status) {
  auto port = LookupSerialPort(file);
  if (!port) return FALSE;
  int lines = 0;
  // InputLines has already set the last error.
  if (!port->InputLines(&lines)) return FALSE;
  DWORD status = 0;
  if (lines & TIOCM_CTS) status |= MS_CTS_ON;
  if (lines & TIOCM_DSR) status |= MS_DSR_ON;
  if (lines & TIOCM_RI) status |= MS_RING_ON;
  if (lines & TIOCM_CD) status |= MS_RLSD_ON;
  if (modem_status) *modem_status = status;
  return TRUE;
}

BOOL SetCommMask(HANDLE file, DWORD event_mask) {
  auto port = LookupSerialPort(file);
  if (!port) return FALSE;
  // This also ends a WaitCommEvent in progress, which then succeeds with an event mask of 0, and
  // takes the present lines and counters as the new baseline. The mask is stored unchecked, so
  // GetCommMask returns exactly what was set.
  port->ChangeEventMask(event_mask);
  return TRUE;
}

BOOL GetCommMask(HANDLE file, LPDWORD event_mask) {
  auto port = LookupSerialPort(file);
  if (!port) return FALSE;
  if (event_mask) *event_mask = port->event_mask();
  return TRUE;
}
