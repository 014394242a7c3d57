#include "morvane/driver/vxd_caller.h"

#include <cstring>
#include <vector>

#include "morvane/driver/vxd_packets.h"
#include "morvane/records/messages.h"
#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/win/device_io.h"
#include "platform/win/kernel/event.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"
#include "platform/win/post.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/version_info.h"
#include "platform/win/kernel/wait.h"
#include "platform/win/window.h"

namespace {

// How long a control request may stay pending before it is cancelled.
constexpr DWORD kRequestWaitMs = 1000;
// The detail of one interface is a path of at most MAX_PATH characters and
// its header; a setup API that asks for more is not believed.
constexpr DWORD kMaxDetailSize = 4096;
// Whether the driver may post `n`: one of its messages, to a window of this
// process.
bool MayPost(const morvane::driver::Notification& n) {
  if (!grabber_wire::DriverMayPost(n.message)) return false;
  const HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(n.window));
  DWORD process = 0;
  return GetWindowThreadProcessId(window, &process) != 0 && process == GetCurrentProcessId();
}

}  // namespace

int TNotifyThread::WaitAndPost(bool reset_event, bool post_when_ending) {
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!event) return 1;
  bool failed = false;
  while (!ShouldTerminate()) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    std::array<std::byte, morvane::driver::kNotifySize> reply{};
    DWORD returned = 0;
    BOOL done = DeviceIoControl(API, morvane::driver::kWait, nullptr, 0, reply.data(), static_cast<DWORD>(reply.size()),
                                &returned, &overlapped);
    // A wait that fails outright means the driver is gone (or the handle was
    // closed to end this thread): there is nothing more to wait for.
    if (!done && GetLastError() != ERROR_IO_PENDING) {
      failed = true;
      break;
    }
    if (!done) {
      WaitForSingleObject(event, INFINITE);
      if (reset_event) ResetEvent(event);
      done = GetOverlappedResult(API, &overlapped, &returned, TRUE);
      if (!done) {  // cancelled, or the driver went away
        failed = true;
        break;
      }
    }
    if (returned < 16) break;  // a driver that answers a wait with no notification is broken
    const morvane::driver::Notification note = morvane::driver::ReadNotification(reply);
    if (!post_when_ending && ShouldTerminate()) break;
    if (MayPost(note)) {
      PostMessage(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(note.window)), note.message,
                  static_cast<WPARAM>(note.wparam), static_cast<LPARAM>(static_cast<std::int32_t>(note.lparam)));
    }
  }
  CloseHandle(event);
  // A failure the program did not cause by ending the thread: the device is lost.
  if (failed && !ShouldTerminate()) {
    gone_ = true;
    if (Lost) PostMessage(Lost, morvane::kDeviceLost, morvane::kDeviceLost, 0);
  }
  return 0;
}

TVxDCaller::TVxDCaller() {
  OSVERSIONINFO version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionEx(&version)) {
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
      if (version.dwMinorVersion == 0) {
        bWin95 = true;
      } else if (version.dwMinorVersion <= 10) {
        bWin98 = true;
      } else {
        bWinME = true;
      }
    } else if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
      if (version.dwMajorVersion < 5) {
        bWinNT = true;
      } else {
        bWin2000 = true;
      }
    }
  }
  bWDM = bWin98 || bWinME || bWin2000;

  if (bWDM) {
    if (HMODULE setupapi = LoadLibrary("setupapi.dll")) {
      enum_interfaces_ = winlayer::ProcAs<EnumInterfaces>(GetProcAddress(setupapi, "SetupDiEnumDeviceInterfaces"));
      destroy_list_ = winlayer::ProcAs<DestroyList>(GetProcAddress(setupapi, "SetupDiDestroyDeviceInfoList"));
      interface_detail_ =
          winlayer::ProcAs<InterfaceDetail>(GetProcAddress(setupapi, "SetupDiGetDeviceInterfaceDetailA"));
      char path[MAX_PATH] = "";
      SymbolicName(path);
      FreeLibrary(setupapi);
      enum_interfaces_ = nullptr;
      destroy_list_ = nullptr;
      interface_detail_ = nullptr;
      if (path[0]) API = CreateFile(path, 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    }
  } else if (bWinNT) {
    API = CreateFile("\\\\.\\ZevPCDevice0", 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  } else if (bWin95) {
    API = CreateFile("\\\\.\\ZAVID32", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  }
}

TVxDCaller::~TVxDCaller() {
  if (!SIMULATION && API != INVALID_HANDLE_VALUE) {
    if (WDMThread) WDMThread->Terminate();
    if (NTThread) NTThread->Terminate();
    CancelIo(API);
  }
  // Closing the handle completes the wait a thread keeps pending, so it ends.
  if (API != INVALID_HANDLE_VALUE) CloseHandle(API);
  API = INVALID_HANDLE_VALUE;
  if (WDMThread) WDMThread->TerminateAndWait();
  if (NTThread) NTThread->TerminateAndWait();
}

void TVxDCaller::SymbolicName(char* path) {
  if (!enum_interfaces_ || !destroy_list_ || !interface_detail_) return;
  HDEVINFO devices =
      SetupDiGetClassDevs(&kZevPCInterfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (devices == INVALID_HANDLE_VALUE) return;
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  if (enum_interfaces_(devices, nullptr, &kZevPCInterfaceClass, 0, &data)) {
    DWORD size = 0;
    interface_detail_(devices, &data, nullptr, 0, &size, nullptr);
    if (size > sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) && size <= kMaxDetailSize) {
      std::vector<char> bytes(size, '\0');
      auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(bytes.data());
      detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
      // A path that does not fit is not cut: a cut path could name another device.
      if (interface_detail_(devices, &data, detail, size, nullptr, nullptr) &&
          std::strlen(detail->DevicePath) < MAX_PATH) {
        std::strcpy(path, detail->DevicePath);
      }
    }
  }
  destroy_list_(devices);
}

bool TVxDCaller::DeviceGone() const {
  return (WDMThread && WDMThread->DeviceGone()) || (NTThread && NTThread->DeviceGone());
}

bool TVxDCaller::VxDAPIInit(bool simulate) {
  SIMULATION = simulate;
  if (SIMULATION) return true;
  unsigned char shut_down = 1;
  const bool ok = VxDAPICall(morvane::driver::kSetShutDown, &shut_down, 1, nullptr, 0);
  if (ok) {
    if (bWDM) {
      WDMThread = std::make_unique<TWDMThread>(API, LostWindow);
      WDMThread->Start();
    } else if (bWinNT) {
      NTThread = std::make_unique<TNTThread>(API, LostWindow);
      NTThread->Start();
    }
  }
  return ok;
}

bool TVxDCaller::VxDAPICall(ULONG code, void* in, ULONG inLength, void* out, ULONG outLength) {
  if (SIMULATION) return true;
  if (API == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  if (bWDM || bWinNT) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (!overlapped.hEvent) return false;
    BOOL ok = DeviceIoControl(API, code, in, inLength, out, outLength, &returned, &overlapped);
    if (!ok && GetLastError() == ERROR_IO_PENDING) {
      // The driver may write into `out` and the OVERLAPPED until the request
      // ends, so it must end before they go: cancel it when the wait runs out,
      // then take its real result.
      if (WaitForSingleObject(overlapped.hEvent, kRequestWaitMs) != WAIT_OBJECT_0) CancelIo(API);
      ok = GetOverlappedResult(API, &overlapped, &returned, TRUE);
    }
    CloseHandle(overlapped.hEvent);
    return ok != FALSE;
  }
  if (bWin95) return DeviceIoControl(API, code, in, inLength, out, outLength, &returned, nullptr) != FALSE;
  return false;
}
