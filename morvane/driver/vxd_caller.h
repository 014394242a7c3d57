// TVxDCaller: opens the frame-grabber driver the way the running Windows
// family requires and performs one request at a time; and the notification
// threads, which keep a wait request pending in the driver and post the
// window message it answers with.
//
// The family comes from GetVersionEx: the layer reports an NT 5 system, so
// the driver is found through its device interface (WDM); the NT 4 and
// Windows 95 ways (fixed device names) stay as they are for the other
// families. In simulation (the demo setting) every request succeeds without
// any I/O.
//
// A request still pending when VxDAPICall's wait runs out is cancelled, and
// its completion awaited, before its buffers and event go away; its real
// result is returned. The destructor ends the notification thread: it is
// told to end, the device handle is closed (which completes its pending
// wait), and it is waited for, so no thread is left.
#pragma once

#include <atomic>
#include <memory>

#include "platform/owl/thread.h"
#include "platform/win/kernel/guid.h"
#include "platform/win/setupapi.h"
#include "platform/win/kernel/windef.h"

// The driver's device-interface class.
inline constexpr GUID kZevPCInterfaceClass = {
    0xF1751146, 0xE162, 0x4384, {0x99, 0x41, 0x86, 0x57, 0xEB, 0x74, 0x92, 0x8A}};

// The wait for notifications, shared by the two threads below. `reset_event`
// makes the NT 4 thread reset its event after each wait; the WDM thread posts
// only while it has not been told to end.
//
// A wait that fails while the thread has not been told to end means the
// device went away: the thread marks it gone and posts kDeviceLost once to
// `lost`, so that the program can say so and stop the run.
class TNotifyThread : public TThread {
 public:
  explicit TNotifyThread(HANDLE api, HWND lost = nullptr) : API(api), Lost(lost) {}
  HANDLE API;  // the driver's handle
  bool DeviceGone() const { return gone_.load(); }

 protected:
  int WaitAndPost(bool reset_event, bool post_when_ending);

 private:
  HWND Lost;
  std::atomic<bool> gone_{false};
};

// The notification thread of the NT 4 family.
class TNTThread : public TNotifyThread {
 public:
  using TNotifyThread::TNotifyThread;

 private:
  int Run() override { return WaitAndPost(true, true); }
};

// The notification thread of the WDM family (98, ME, 2000 and later).
class TWDMThread : public TNotifyThread {
 public:
  using TNotifyThread::TNotifyThread;

 private:
  int Run() override { return WaitAndPost(false, false); }
};

class TVxDCaller {
 public:
  TVxDCaller();
  virtual ~TVxDCaller();
  TVxDCaller(const TVxDCaller&) = delete;
  TVxDCaller& operator=(const TVxDCaller&) = delete;

  // `simulate`: the demo setting is on. Otherwise shuts the board down (the
  // opening form of the request) and starts the family's notification thread.
  bool VxDAPIInit(bool simulate);
  // One request; true when it succeeded.
  bool VxDAPICall(ULONG code, void* in, ULONG inLength, void* out, ULONG outLength);
  // The device path of the first present interface of the driver's class into
  // `path` (MAX_PATH bytes); `path` stays as it was when there is none.
  void SymbolicName(char* path);
  // True once the notification thread has lost the device.
  bool DeviceGone() const;

  // The window told when the device goes away; set before VxDAPIInit.
  HWND LostWindow = nullptr;

  HANDLE API = INVALID_HANDLE_VALUE;  // the device; invalid until opened
  HANDLE hEvent = nullptr;            // stays null
  bool SIMULATION = false;
  bool bWin95 = false;
  bool bWin98 = false;
  bool bWinME = false;
  bool bWinNT = false;
  bool bWin2000 = false;
  bool bWDM = false;
  std::unique_ptr<TWDMThread> WDMThread;
  std::unique_ptr<TNTThread> NTThread;

 private:
  // The setup-API functions taken from "setupapi.dll", while it is loaded.
  using EnumInterfaces = BOOL (*)(HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD, PSP_DEVICE_INTERFACE_DATA);
  using DestroyList = BOOL (*)(HDEVINFO);
  using InterfaceDetail = BOOL (*)(HDEVINFO, PSP_DEVICE_INTERFACE_DATA, PSP_DEVICE_INTERFACE_DETAIL_DATA_A, DWORD,
                                   LPDWORD, PSP_DEVINFO_DATA);
  EnumInterfaces enum_interfaces_ = nullptr;
  DestroyList destroy_list_ = nullptr;
  InterfaceDetail interface_detail_ = nullptr;
};
