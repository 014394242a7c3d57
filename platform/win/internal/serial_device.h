// The object behind a serial-port handle: the tty, its settings that termios
// cannot hold, its time-outs and event mask, and its overlapped transfers.
//
// On a handle opened with FILE_FLAG_OVERLAPPED, a read or write with an
// OVERLAPPED that cannot finish at once, and every WaitCommEvent, runs on one
// of three lanes (io_lane.h): reads, writes and event waits, each in order.
#pragma once

#include <termios.h>

#include <chrono>
#include <mutex>

#include "platform/win/internal/io_lane.h"
#include "platform/win/internal/io_object.h"
#include "platform/win/serial_port.h"

namespace winlayer::internal {

class SerialPort final : public IoObject {
 public:
  // Takes ownership of `fd`, a tty already in raw mode; `dcb` describes it.
  SerialPort(int fd, const DCB& dcb, bool overlapped_handle)
      : fd_(fd), overlapped_handle_(overlapped_handle), dcb_(dcb) {}
  ~SerialPort() override;  // cancels what is pending
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  int fd() const { return fd_; }

  bool Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  bool Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  bool Flush() override;
  void CancelIo(DWORD thread_id) override;

  // PurgeComm's aborts: every pending read, or write.
  void AbortReads() { reads_.Cancel(0); }
  void AbortWrites() { writes_.Cancel(0); }

  // WaitCommEvent (serial_events.cpp). False with the last error set, also
  // ERROR_IO_PENDING for a wait that goes on.
  bool WaitEvent(DWORD* events, OVERLAPPED* overlapped);
  // SetCommMask: the new mask; a pending event wait ends with no events.
  void ChangeEventMask(DWORD mask);

  COMMTIMEOUTS timeouts() const;
  void set_timeouts(const COMMTIMEOUTS& timeouts);
  DWORD event_mask() const;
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
  using Clock = std::chrono::steady_clock;

  // The transfers themselves; `interrupt` is null for one that runs within
  // its call. A write starts after `already` bytes (moved within the call).
  IoResult ReadBytes(char* bytes, DWORD size, const COMMTIMEOUTS& timeouts, Clock::time_point start,
                     const Interrupt* interrupt);
  IoResult WriteBytes(const char* bytes, DWORD size, DWORD already, const COMMTIMEOUTS& timeouts,
                      Clock::time_point start, const Interrupt* interrupt);
  // Whether a read of `size` bytes would finish without waiting.
  bool ReadIsReady(DWORD size, const COMMTIMEOUTS& timeouts);

  // The comm events that happened since the last report (or mask change)
  // among `mask`; moves the baseline past them.
  DWORD TakeEvents(DWORD mask);
  IoResult WatchEvents(DWORD* events, unsigned generation, const Interrupt& interrupt);

  int fd_;
  const bool overlapped_handle_;
  mutable std::mutex mutex_;  // guards the fields below; never held while waiting for the line
  DCB dcb_;
  COMMTIMEOUTS timeouts_{};
  DWORD event_mask_ = 0;
  unsigned mask_generation_ = 0;   // counts SetCommMask calls
  int lines_seen_ = 0;             // modem lines at the last event report
  int line_counters_[2] = {};      // break and error counts at the last event report
  bool sent_since_empty_ = false;  // written since the output queue was last seen empty
  int software_lines_ = 0;         // RTS/DTR of a tty without modem lines
  bool counters_read_ = false;
  int frame_ = 0, overrun_ = 0, parity_ = 0, brk_ = 0, buf_overrun_ = 0;

  // Stopped first thing in the destructor, before the tty closes.
  IoLane reads_;
  IoLane writes_;
  IoLane events_;
};

// A port named by a handle; sets the last error when it names none.
std::shared_ptr<SerialPort> LookupSerialPort(HANDLE handle);

}  // namespace winlayer::internal
