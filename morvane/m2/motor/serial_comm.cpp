// The serial controller's port primitives: one overlapped write or read with
// a fresh event, each waited for within a bound; the reset pulse.
#include <cstring>
#include <string>

#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/motor/serial_controller.h"
#include "platform/ui/message_box.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/error_text.h"
#include "platform/win/kernel/event.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/serial_port.h"
#include "platform/win/kernel/wait.h"

namespace {

// Waits for a pending transfer; on time-out cancels it (and waits for the
// cancelled transfer, so the buffers may go) and fails with ERROR_SEM_TIMEOUT.
bool Finish(HANDLE port, OVERLAPPED& overlapped, DWORD* done) {
  if (WaitForSingleObject(overlapped.hEvent, TMotorController0::kTransferLimitMs) == WAIT_OBJECT_0) {
    return GetOverlappedResult(port, &overlapped, done, FALSE);
  }
  CancelIo(port);
  GetOverlappedResult(port, &overlapped, done, TRUE);
  SetLastError(ERROR_SEM_TIMEOUT);
  return false;
}

// One overlapped transfer; true when it completed (a read may bring fewer
// bytes than asked, when the port's time-out ended it).
bool Transfer(HANDLE port, bool write, void* buffer, DWORD size, HANDLE event) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = event;
  DWORD done = 0;
  const BOOL started =
      write ? WriteFile(port, buffer, size, &done, &overlapped) : ReadFile(port, buffer, size, &done, &overlapped);
  if (started) return true;
  if (GetLastError() != ERROR_IO_PENDING) return false;
  return Finish(port, overlapped, &done);
}

}  // namespace

bool TMotorController0::WriteComm(HANDLE port, const char* text, bool fThrow) {
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::string bytes(text);
  const bool ok = event && Transfer(port, true, bytes.data(), static_cast<DWORD>(bytes.size()), event);
  if (ok) {
    CloseHandle(event);
    return true;
  }
  ::ClearCommError(port, nullptr, nullptr);
  if (event) CloseHandle(event);
  if (fThrow) throw xCOMM("xCOMM");
  return false;
}

bool TMotorController0::ReadComm(HANDLE port, char* buffer, int n, bool fThrow) {
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  const bool ok = event && n >= 0 && Transfer(port, false, buffer, static_cast<DWORD>(n), event);
  if (ok) {
    CloseHandle(event);
    return true;
  }
  char text[512] = "";
  FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                sizeof text, nullptr);
  MessageBox(nullptr, text, "COM Read Error", MB_OK | MB_ICONEXCLAMATION);
  ::ClearCommError(port, nullptr, nullptr);
  if (event) CloseHandle(event);
  if (fThrow) throw xCOMM("xCOMM");
  return false;
}

// Raise RTS, 200 ms, lower it, 200 ms: the controller resets. Then both
// directions are purged and its output and interface set up.
void TMotorController0::ResetController(HANDLE port) {
  EscapeCommFunction(port, SETRTS);
  Sleep(200);
  EscapeCommFunction(port, CLRRTS);
  Sleep(200);
  ::PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  WriteComm(port, "O 0A0h\r", false);
  WriteComm(port, "/B 5\r", false);
}
