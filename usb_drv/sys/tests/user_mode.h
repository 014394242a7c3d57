// The user-mode side of the driver's tests: a program's Win32 calls on the
// device's interface path, through the win layer's device I/O.
//
// A driver's NTSTATUS reaches a program as a Win32 error; the tests write the
// status they expect (as the issue and the traces do, 0xC000000D) and compare
// with the error a program sees for it (ErrorOf).
#pragma once

#include <optional>
#include <string>

#include "platform/wdm/win32_status.h"
#include "platform/win/device_io.h"
#include "platform/win/kernel/event.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"

namespace kernova_testing {

// What a call did: ERROR_SUCCESS or the error it failed with, and the bytes moved.
struct Outcome {
  DWORD error;
  DWORD bytes;
};

// The error a program sees for a driver's status.
inline DWORD ErrorOf(ULONG status) { return wdm::Win32ErrorOfStatus(static_cast<NTSTATUS>(status)); }

// A handle opened with CreateFile (for overlapped I/O), closed with the object.
class DeviceHandle {
 public:
  DeviceHandle() = default;
  ~DeviceHandle() { Close(); }
  DeviceHandle(const DeviceHandle&) = delete;
  DeviceHandle& operator=(const DeviceHandle&) = delete;

  // ERROR_SUCCESS, or CreateFile's error.
  DWORD Open(const std::string& path, DWORD access = GENERIC_READ | GENERIC_WRITE) {
    Close();
    handle_ = CreateFile(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OVERLAPPED, nullptr);
    return handle_ == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  }
  void Close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

inline Outcome Finished(BOOL ok, DWORD bytes) { return {ok ? ERROR_SUCCESS : GetLastError(), bytes}; }

// Calls that wait for their completion.
inline Outcome Control(HANDLE device, DWORD code, const void* input, DWORD input_size, void* output,
                       DWORD output_size) {
  DWORD bytes = 0;
  const BOOL ok =
      DeviceIoControl(device, code, const_cast<void*>(input), input_size, output, output_size, &bytes, nullptr);
  return Finished(ok, bytes);
}
inline Outcome Read(HANDLE device, void* buffer, DWORD size) {
  DWORD bytes = 0;
  const BOOL ok = ReadFile(device, buffer, size, &bytes, nullptr);
  return Finished(ok, bytes);
}
inline Outcome Write(HANDLE device, const void* buffer, DWORD size) {
  DWORD bytes = 0;
  const BOOL ok = WriteFile(device, buffer, size, &bytes, nullptr);
  return Finished(ok, bytes);
}

// An overlapped read in progress; its buffer must live until it is done.
class OverlappedRead {
 public:
  OverlappedRead(HANDLE device, void* buffer, DWORD size) : device_(device) {
    overlapped_.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD bytes = 0;
    if (ReadFile(device, buffer, size, &bytes, &overlapped_)) {
      immediate_ = Outcome{ERROR_SUCCESS, bytes};
    } else if (GetLastError() != ERROR_IO_PENDING) {
      immediate_ = Outcome{GetLastError(), 0};
    }
  }
  ~OverlappedRead() {
    if (!immediate_.has_value()) Wait();
    CloseHandle(overlapped_.hEvent);
  }
  OverlappedRead(const OverlappedRead&) = delete;
  OverlappedRead& operator=(const OverlappedRead&) = delete;

  // Whether it went to the device and is waiting there.
  bool pending() const { return !immediate_.has_value() && !HasOverlappedIoCompleted(&overlapped_); }
  Outcome Wait() {
    if (immediate_) return *immediate_;
    DWORD bytes = 0;
    const BOOL ok = GetOverlappedResult(device_, &overlapped_, &bytes, TRUE);
    immediate_ = Finished(ok, bytes);
    return *immediate_;
  }

 private:
  HANDLE device_;
  OVERLAPPED overlapped_{};
  std::optional<Outcome> immediate_;
};

}  // namespace kernova_testing
