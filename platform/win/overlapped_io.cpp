// Finishing overlapped transfers: GetOverlappedResult, HasOverlappedIoCompleted
// and CancelIo, for every kind of handle ReadFile and WriteFile take.
#include "platform/win/files.h"
#include "platform/win/internal/io_lane.h"
#include "platform/win/internal/io_object.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/kernel/wait.h"

bool HasOverlappedIoCompleted(const OVERLAPPED* overlapped) {
  return winlayer::internal::LoadStatus(*overlapped) != STATUS_PENDING;
}

BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD bytes_transferred, BOOL wait) {
  if (!winlayer::LookupHandleAs<winlayer::internal::IoObject>(file)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!overlapped) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ULONG_PTR status = winlayer::internal::LoadStatus(*overlapped);
  if (status == STATUS_PENDING && !wait) {
    SetLastError(ERROR_IO_INCOMPLETE);
    return FALSE;
  }
  if (wait) {
    // As on Windows the event is set when the call returns: the completion
    // publishes the status before it sets the event, so a status already seen
    // does not mean the event is set yet.
    winlayer::internal::WaitUntilComplete(*overlapped);
    status = winlayer::internal::LoadStatus(*overlapped);
  }
  if (bytes_transferred) *bytes_transferred = static_cast<DWORD>(overlapped->InternalHigh);
  if (status == 0) return TRUE;
  SetLastError(winlayer::internal::ErrorOfStatus(status));
  return FALSE;
}

BOOL CancelIo(HANDLE file) {
  auto object = winlayer::LookupHandleAs<winlayer::internal::IoObject>(file);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object->CancelIo(GetCurrentThreadId());
  return TRUE;
}
