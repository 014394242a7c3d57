/*
 * Opens the driver as the Windows family requires and carries two kinds of traffic over one
 * handle: control requests from callers and a standing wait from a notification thread.
 * SelectBoard opens the handle, VxDAPIInit sends a first request and starts the thread with a copy
 * of the handle, and WaitAndPost then turns replies into window messages. CloseBoard undoes this
 * in a strict order, because closing the handle is what releases the thread. On the Windows 95
 * family requests are synchronous and no thread runs.
 */
#include "components/capture/driver/vxd_caller.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>

#include "components/capture/driver/os_family.h"
#include "platform/grabber_wire/grabber_wire.h"
#include "platform/win/device_io.h"
#include "platform/win/files.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/kernel/wait.h"
#include "platform/win/post.h"
#include "platform/win/setupapi.h"
#include "platform/win/window.h"

namespace components::capture {
namespace {

// A detail of one interface is a path and its header; a set that asks for
// more is not believed.
constexpr DWORD kMaxDetailSize = 4096;

// The driver posts only messages of its own range to windows of this
// process: a reply naming anything else (a system message whose parameters
// would be pointers, another program's window) is dropped.
bool MayPost(const grabber_wire::Notification& n) {
  if (!grabber_wire::DriverMayPost(n.message)) return false;
  DWORD process = 0;
  const HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(n.window));
  // A thread id of 0 means that the handle names no window, and the process id is then not looked
  // at.
  return GetWindowThreadProcessId(window, &process) != 0 && process == GetCurrentProcessId();
}

// The loop of both notification threads. A wait that fails outright or is
// cancelled (the device went away, or the handle was closed to end the
// thread) ends it: nothing stale is posted and nothing spins. True when it
// failed while the thread was not being ended: the device is gone.
bool WaitAndPost(HANDLE api, const std::function<bool()>& terminated, const std::function<void()>& terminate,
                 bool end_on_3406) {
  // Manual-reset, because WaitForSingleObject and GetOverlappedResult both use it; an auto-reset
  // event would be cleared by the first wait. Each pass therefore resets it by hand.
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  // Without an event the thread ends, but false keeps this from being reported as a lost device.
  if (!event) return false;
  bool failed = false;
  std::array<std::byte, grabber_wire::kNotifySize> packet{};
  grabber_wire::Put<std::uint32_t>(packet, 4, 0);
  while (!terminated()) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    ResetEvent(event);
    DWORD returned = 0;
    BOOL done = DeviceIoControl(api, grabber_wire::kWait, nullptr, 0, packet.data(), static_cast<DWORD>(packet.size()),
                                &returned, &overlapped);
    // A request that completed at once skips the wait below, and one that is pending goes on to
    // it; any other error ends the loop.
    if (!done && GetLastError() != ERROR_IO_PENDING) {
      failed = true;
      break;
    }
    if (!done) {
      // No time limit: the thread stays here until the driver answers or the handle is closed.
      WaitForSingleObject(event, INFINITE);
      if (!GetOverlappedResult(api, &overlapped, &returned, TRUE)) {
        failed = true;
        break;
      }
    }
    // The end may have been asked for during the wait; the reply is then dropped.
    if (terminated()) break;
    const grabber_wire::Notification note = grabber_wire::ReadNotification(packet);
    if (end_on_3406 && note.message == grabber_wire::kMessageEndWait) {
      terminate();
      break;
    }
    if (MayPost(note)) {
      // The last parameter is widened as a signed 32-bit number, so 0xFFFFFFFF arrives as -1 in a
      // 64-bit process too.
      PostMessage(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(note.window)), note.message,
                  static_cast<WPARAM>(note.wparam), static_cast<LPARAM>(static_cast<std::int32_t>(note.lparam)));
    }
  }
  CloseHandle(event);
  // CloseBoard calls Terminate before it closes the handle, so a failure it causes gives false
  // here and is not taken for a lost device.
  return failed && !terminated();
}

// The model is padded with spaces to three places and the serial number with zeros to four digits:
// 7 and 42 become "  7" and "0042".
std::string BoardName(int model, int serial) {
  char text[64];
  std::snprintf(text, sizeof text, "ZEV-%3dPC   #%.4d", model, serial);
  return text;
}

}  // namespace

void TLostDevice::Report() {
  // Set before the post, so whoever handles the message already finds DeviceGone true. It is
  // atomic because the notification thread writes it and other threads read it.
  Gone = true;
  if (Window) PostMessage(Window, kMessageDeviceLost, 0, 0);
}

void TWDMThread::Execute() {
  if (WaitAndPost(
          API, [this] { return Terminated(); }, [this] { Terminate(); }, true)) {
    Lost.Report();
  }
}

void TNTThread::Execute() {
  if (WaitAndPost(
          API, [this] { return Terminated(); }, [this] { Terminate(); }, false)) {
    Lost.Report();
  }
}

TVxDCaller::TVxDCaller(vcl::TComponent* Owner) : vcl::TComponent(Owner) {
  const OsFamily family = DetectOsFamily();
  bWin95 = family.bWin95;
  bWin98 = family.bWin98;
  bWinME = family.bWinME;
  bWinNT = family.bWinNT;
  bWin2000 = family.bWin2000;
  bWDM = family.WDM();
  // The WDM family ends up with a list and no open handle, while the other two open their one
  // device here. SelectBoard, VxDAPIInit and VxDAPICall test the flags in this same order.
  if (bWDM) {
    EnumerateBoards();
  } else if (bWinNT) {
    // The overlapped flag lets control requests run while the notification thread's wait is
    // pending on the same handle; a synchronous handle would make them queue behind it.
    API =
        CreateFile(kNTDeviceName, 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  } else if (bWin95) {
    API = CreateFile(kWin95DeviceName, 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
}

TVxDCaller::~TVxDCaller() {
  if (API != INVALID_HANDLE_VALUE) CloseBoard();
  // A thread whose board closed before (a failed re-open) may still be held.
  WDMThread.reset();
  NTThread.reset();
}

void TVxDCaller::CloseBoard() {
  vcl::TThread* thread = WDMThread ? static_cast<vcl::TThread*>(WDMThread.get()) : NTThread.get();
  // Terminate comes first, so that the loop reads the failed wait as its own end, and WaitFor
  // comes after the close, since the pending wait has no time limit.
  if (thread) thread->Terminate();
  // Closing the handle completes the thread's pending wait; it is not posted.
  if (API != INVALID_HANDLE_VALUE) {
    // CancelIo reaches just the requests issued by the calling thread; the notification thread's
    // wait is ended by the close.
    CancelIo(API);
    CloseHandle(API);
  }
  API = INVALID_HANDLE_VALUE;
  if (thread) thread->WaitFor();
  WDMThread.reset();
  NTThread.reset();
}

// Borrows API for each board in turn, because VxDAPICall sends through it, and leaves it invalid.
// It must therefore run while no board is open, as it does in the constructor.
void TVxDCaller::EnumerateBoards() {
  DevicePaths.clear();
  BoardNames.clear();
  HDEVINFO set = SetupDiGetClassDevs(&kFrameGrabberInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiEnumDeviceInterfaces(set, nullptr, &kFrameGrabberInterface, index, &data)) break;
    DWORD size = 0;
    // This first call has no buffer and is expected to fail; it is made for the size, which stays
    // 0 if nothing is reported and is then refused below.
    SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &size, nullptr);
    if (size <= sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) || size > kMaxDetailSize) break;
    std::vector<char> bytes(size + 1, '\0');  // one more: the path always ends
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(bytes.data());
    // The size of the fixed structure, not of the buffer; SetupAPI rejects another value.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (!SetupDiGetDeviceInterfaceDetailA(set, &data, detail, size, nullptr, nullptr)) break;
    const std::string path = detail->DevicePath;
    API = CreateFile(path.c_str(), 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (API != INVALID_HANDLE_VALUE) {
      // Zeroed because VxDAPICall can return true with nothing written.
      grabber_wire::IdentifyRecord record{};
      if (VxDAPICall(grabber_wire::kIdentify, record.data(), grabber_wire::kIdentifySize, record.data(),
                     grabber_wire::kIdentifySize)) {
        const grabber_wire::Identity id = grabber_wire::ReadIdentity(record);
        // Both lists grow together, which keeps entry i of each on the same board.
        DevicePaths.push_back(path);
        BoardNames.push_back(BoardName(id.model, id.serial_number));
      }
      CloseHandle(API);
      API = INVALID_HANDLE_VALUE;
    }
  }
  SetupDiDestroyDeviceInfoList(set);
}

bool TVxDCaller::SelectBoard(int n) {
  if (SIMULATION) return true;
  if (bWDM) {
    if (API != INVALID_HANDLE_VALUE) {
      // The request needs the open handle, so it goes before the close.
      ShutDown();
      CloseBoard();
    }
    // The old board is closed by now: with two boards listed, asking for 3 returns false and
    // leaves none open.
    if (n < 1 || static_cast<std::size_t>(n) > BoardNames.size()) return false;
    API = CreateFile(DevicePaths[static_cast<std::size_t>(n - 1)].c_str(), 0, 0, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    return API != INVALID_HANDLE_VALUE;
  }
  if (bWinNT) {
    if (API != INVALID_HANDLE_VALUE) CloseBoard();
    // The number n plays no part, as the device has one fixed name. True is returned whatever
    // CreateFile gave; a failed open shows when VxDAPIInit sends its request.
    API =
        CreateFile(kNTDeviceName, 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    return true;
  }
  if (bWin95) {
    if (API != INVALID_HANDLE_VALUE) CloseBoard();
    API = CreateFile(kWin95DeviceName, 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return true;
  }
  return false;
}

bool TVxDCaller::ShutDown() {
  unsigned char value = 1;
  return VxDAPICall(grabber_wire::kSetShutDown, &value, 1, nullptr, 0);
}

bool TVxDCaller::VxDAPIInit(bool offline) {
  // In simulation SelectBoard and the requests answer true without touching the driver, and output
  // buffers stay as they were.
  SIMULATION = offline;
  if (SIMULATION) return true;
  if (bWDM) return WDM_VxDAPIInit();
  if (bWinNT) return NT_VxDAPIInit();
  if (bWin95) return Win95_VxDAPIInit();
  return false;
}

bool TVxDCaller::WDM_VxDAPIInit() {
  // OverlappedCall returns true for any open handle, so this in effect tests that a board is open.
  const bool ok = ShutDown();
  if (ok) {
    WDMThread.reset();
    // The thread keeps its own copy of the handle and window, so a new handle needs a new thread.
    // It is created suspended and runs from Resume on.
    WDMThread = std::make_unique<TWDMThread>(API, LostWindow);
    WDMThread->Resume();
  }
  return ok;
}

bool TVxDCaller::NT_VxDAPIInit() {
  const bool ok = ShutDown();
  if (ok) {
    NTThread.reset();
    NTThread = std::make_unique<TNTThread>(API, LostWindow);
    NTThread->Resume();
  }
  return ok;
}

bool TVxDCaller::Win95_VxDAPIInit() { return ShutDown(); }

bool TVxDCaller::VxDAPICall(DWORD code, void* in, DWORD inLength, void* out, DWORD outLength) {
  if (bWDM) return WDM_VxDAPICall(code, in, inLength, out, outLength);
  if (bWinNT) return NT_VxDAPICall(code, in, inLength, out, outLength);
  if (bWin95) return Win95_VxDAPICall(code, in, inLength, out, outLength);
  return false;
}

bool TVxDCaller::WDM_VxDAPICall(DWORD code, void* in, DWORD inLength, void* out, DWORD outLength) {
  return OverlappedCall(code, in, inLength, out, outLength);
}

bool TVxDCaller::NT_VxDAPICall(DWORD code, void* in, DWORD inLength, void* out, DWORD outLength) {
  return OverlappedCall(code, in, inLength, out, outLength);
}

// Each call has its own event and OVERLAPPED, so its completion cannot be confused with the
// notification thread's wait. An error other than pending goes straight to the end and is still
// answered with true.
bool TVxDCaller::OverlappedCall(DWORD code, void* in, DWORD inLength, void* out, DWORD outLength) {
  if (SIMULATION) return true;
  if (API == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!overlapped.hEvent) return true;  // as a request that failed: the caller's output stays as it was
  DWORD returned = 0;
  if (!DeviceIoControl(API, code, in, inLength, out, outLength, &returned, &overlapped) &&
      GetLastError() == ERROR_IO_PENDING) {
    // The driver may write into `out` until the request ends: cancel it when
    // the wait runs out and let the cancellation complete first.
    if (WaitForSingleObject(overlapped.hEvent, kRequestWaitMs) != WAIT_OBJECT_0) {
      CancelIo(API);
      // Waits without limit for the cancelled request to finish, because the OVERLAPPED is on this
      // stack and must outlive it. A request that would need 1,200 ms is cancelled after 1,000.
      GetOverlappedResult(API, &overlapped, &returned, TRUE);
    }
  }
  CloseHandle(overlapped.hEvent);
  return true;
}

bool TVxDCaller::Win95_VxDAPICall(DWORD code, void* in, DWORD inLength, void* out, DWORD outLength) {
  if (SIMULATION) return true;
  if (API == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  // Without an OVERLAPPED the call returns when the request has ended, so kRequestWaitMs does not
  // apply, and the driver's own success or failure is passed on.
  return DeviceIoControl(API, code, in, inLength, out, outLength, &returned, nullptr) != FALSE;
}

// The flag lives in the thread object, so CloseBoard clears the answer when it drops the thread;
// with no thread this is false.
bool TVxDCaller::DeviceGone() const { return (WDMThread && WDMThread->Lost.Gone) || (NTThread && NTThread->Lost.Gone); }

vcl::TNotifyEvent TVxDCaller::GetOnCapture() const { return WDMThread ? WDMThread->OnCapture : vcl::TNotifyEvent{}; }

}  // namespace components::capture
