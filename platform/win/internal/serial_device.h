// The object behind a serial-port handle: the tty, its settings that termios
// cannot hold, its time-outs and event mask.
//
// Seam for overlapped I/O and WaitCommEvent: Read and Write complete before
// they return, also with an OVERLAPPED (whose event they then set); an
// asynchronous form (pending transfers, GetOverlappedResult, PurgeComm
// aborting them, WaitCommEvent on event_mask() with TIOCMIWAIT for the line
// events) belongs here, built on the layer's events (event.h).
#pragma once

#include <termios.h>

#include <mutex>

#include "platform/win/internal/io_object.h"
#include "platform/win/serial_port.h"

namespace winlayer::internal {

class SerialPort final : public IoObject {
 public:
  // Takes ownership of `fd`, a tty already in raw mode; `dcb` describes it.
  SerialPort(int fd, const DCB& dcb) : fd_(fd), dcb_(dcb) {}
  ~SerialPort() override;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  int fd() const { return fd_; }

  bool Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  bool Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  bool Flush() override;

  COMMTIMEOUTS timeouts() const;
  void set_timeouts(const COMMTIMEOUTS& timeouts);
  DWORD event_mask() const;
  void set_event_mask(DWORD mask);
  // The last DCB set (the fields termios cannot hold come from here).
  DCB dcb() const;
  void set_dcb(const DCB& dcb);

  // Raises or lowers TIOCM_RTS / TIOCM_DTR. A tty without modem lines only
  // remembers them.
  bool SetOutputLine(int line, bool on);
  // The TIOCM_* input lines; 0 for a tty without modem lines. False with the
  // last error set on failure.
  bool InputLines(int* lines);

  // The CE_* errors since the last call (from the driver's counters).
  DWORD TakeErrors();

 private:
  int fd_;
  mutable std::mutex mutex_;  // guards the fields below; never held while waiting for the line
  DCB dcb_;
  COMMTIMEOUTS timeouts_{};
  DWORD event_mask_ = 0;
  int software_lines_ = 0;  // RTS/DTR of a tty without modem lines
  bool counters_read_ = false;
  int frame_ = 0, overrun_ = 0, parity_ = 0, brk_ = 0, buf_overrun_ = 0;
};

// A port named by a handle; sets the last error when it names none.
std::shared_ptr<SerialPort> LookupSerialPort(HANDLE handle);

}  // namespace winlayer::internal
