/*
 * Runs the read loop on its own thread and passes lines, and finally its end, to the owner through
 * Synchronize. Stopping takes both a flag, which the loop tests, and an event, which wakes a
 * waiting read.
 */
#include "tablix/motion/usb_reader.h"

#include <cstring>

#include "platform/vcl/exceptions.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/wait.h"
#include "tablix/motion/transport_report.h"

namespace tablix {

TUsbReader::TUsbReader(Deliver deliver, Ended ended)
    : vcl::TThread(true), deliver_(std::move(deliver)), ended_(std::move(ended)) {
  // The thread starts suspended, so the derived constructor can finish before Execute calls its
  // ReadPacket.
  stop_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!stop_) vcl::RaiseLastWin32Error();
}

TUsbReader::~TUsbReader() {
  Stop();
  // The thread must be done with the stop event before it closes.
  if (!Suspended()) WaitFor();
  CloseHandle(stop_);
}

void TUsbReader::Stop() {
  // The flag goes first: a read woken by the event must already find it set, or its abort would be
  // stored as an error.
  Terminate();
  SetEvent(stop_);
}

bool TUsbReader::AwaitRead(HANDLE file, OVERLAPPED& overlapped, DWORD* count, DWORD* error) {
  const HANDLE handles[2] = {overlapped.hEvent, stop_};
  if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0) {
    CancelIo(file);
    // Waits until the cancelled read is really over, because it still uses the caller's buffer and
    // OVERLAPPED, which live on the stack.
    GetOverlappedResult(file, &overlapped, count, TRUE);
    *error = ERROR_OPERATION_ABORTED;
    return false;
  }
  if (GetOverlappedResult(file, &overlapped, count, FALSE)) return true;
  *error = GetLastError();
  return false;
}

void TUsbReader::Execute() {
  char buffer[kPacketSize + 1];
  while (!Terminated()) {
    std::memset(buffer, 0, sizeof buffer);
    DWORD count = 0;
    DWORD error = 0;
    if (!ReadPacket(buffer, &count, &error)) {
      // A read that ends because the reader was told to stop is no failure.
      if (!Terminated()) {
        error_ = error;
        error_text_ = SystemErrorText(error);
      }
      break;
    }
    cutter_.Feed(std::string_view(buffer, strnlen(buffer, kPacketSize)), [this](const std::string& line) {
      if (Terminated()) return;
      Synchronize([this, line] { deliver_(line); });
    });
  }
  Synchronize([this] { ended_(this); });
}

}  // namespace tablix
