/*
 * Attached libraries get a constant table of the program's own functions, and the handles they
 * give away are kept in a set under one mutex. The table's last entry is HandOverHandle, so a call
 * from a library fills the same set that TakeHandedOverHandle empties. A handle must therefore be
 * handed over before the program tries to take it.
 */
#include "platform/win/layer_exports.h"

#include <mutex>
#include <set>

#include "platform/win/device_io.h"
#include "platform/win/files.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"
#include "platform/win/post.h"
#include "platform/win/send.h"
#include "platform/win/shared_memory.h"
#include "platform/win/kernel/wait.h"

namespace winlayer {
namespace {

std::mutex handed_over_lock;
std::set<HANDLE>& HandedOver() {
  static std::set<HANDLE> handles;
  return handles;
}

}  // namespace

void HandOverHandle(HANDLE handle) {
  if (!handle) return;
  std::lock_guard guard(handed_over_lock);
  HandedOver().insert(handle);
}

bool TakeHandedOverHandle(HANDLE handle) {
  if (!handle) return false;
  std::lock_guard guard(handed_over_lock);
  // An unknown or already taken handle erases nothing and gives false; handing the same value over
  // twice before a take still leaves one entry.
  return HandedOver().erase(handle) == 1;
}

}  // namespace winlayer

namespace winlayer::internal {
namespace {

// The initializers are positional and must follow the field order of WinLayerExports. Entries with
// equal signatures, such as CloseHandle and SetEvent, could be swapped without a compile error.
constexpr WinLayerExports kExports = {
    sizeof(WinLayerExports),
    &::SetupDiGetClassDevsA,
    &::SetupDiEnumDeviceInterfaces,
    &::SetupDiGetDeviceInterfaceDetailA,
    &::SetupDiDestroyDeviceInfoList,
    &::CreateFile,
    &::CloseHandle,
    &::DeviceIoControl,
    &::PostMessage,
    &::SendMessage,
    &::CreateEvent,
    &::SetEvent,
    &::WaitForSingleObject,
    &::GetLastError,
    &::ReadFile,
    &::WriteFile,
    &::GetOverlappedResult,
    &::CancelIo,
    &::SetLastError,
    &::CreateFileMapping,
    &::MapViewOfFile,
    &::UnmapViewOfFile,
    &winlayer::HandOverHandle,
};

}  // namespace

void AttachLayerLibrary(HMODULE module) {
  const DWORD error = GetLastError();
  if (FARPROC attach = GetProcAddress(module, kWinLayerAttachName)) ProcAs<WinLayerAttachProc>(attach)(&kExports);
  SetLastError(error);  // a library without the hook is no failure of LoadLibrary
}

}  // namespace winlayer::internal
