// TVxDCaller: the capture library's only way to the frame-grabber driver. It
// reaches the driver as the Windows family requires (on the WDM family it
// lists the boards present and opens the one selected), passes control
// requests, and runs one notification thread per open board, which keeps a
// wait request pending and posts the window message the driver answers with.
//
//   TVxDCaller caller(owner);
//   caller.SelectBoard(1);
//   caller.VxDAPIInit(false);            // the notification thread starts
//   caller.VxDAPICall(code, in, n, out, m);
//
// A control request still pending after 1,000 ms is cancelled and its end
// awaited before its buffers go; on the WDM and NT 4 families it is reported
// as done whatever came of it, so callers zero their output first.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/vcl/component.h"
#include "platform/vcl/object.h"
#include "platform/vcl/thread.h"
#include "platform/win/kernel/guid.h"
#include "platform/win/kernel/windef.h"

namespace components::capture {

// The driver's device-interface class.
inline constexpr GUID kFrameGrabberInterface = {
    0xF1751146, 0xE162, 0x4384, {0x99, 0x41, 0x86, 0x57, 0xEB, 0x74, 0x92, 0x8A}};
inline constexpr char kNTDeviceName[] = "\\\\.\\ZevPCDevice0";
inline constexpr char kWin95DeviceName[] = "\\\\.\\ZAVID32";
// How long a control request may stay pending.
inline constexpr DWORD kRequestWaitMs = 1000;
// Posted by a notification thread, not by the driver: the board went away.
inline constexpr unsigned kMessageDeviceLost = grabber_wire::kMessageDeviceLost;

// What both notification threads keep besides their handle: where to say
// that the device went away, and whether it did.
struct TLostDevice {
  HWND Window = nullptr;
  std::atomic<bool> Gone{false};
  void Report();
};

// The notification thread of the WDM family: a reply with kMessageEndWait
// ends it and is not posted.
class TWDMThread : public vcl::TThread {
 public:
  explicit TWDMThread(HANDLE api, HWND lost = nullptr) : vcl::TThread(true), API(api) { Lost.Window = lost; }
  std::string ClassName() const override { return "TWDMThread"; }
  const HANDLE API;
  // Kept for a host; the thread never raises it.
  vcl::TNotifyEvent OnCapture;
  TLostDevice Lost;

 protected:
  void Execute() override;
};

// The notification thread of the NT 4 family: it posts every reply.
class TNTThread : public vcl::TThread {
 public:
  explicit TNTThread(HANDLE api, HWND lost = nullptr) : vcl::TThread(true), API(api) { Lost.Window = lost; }
  std::string ClassName() const override { return "TNTThread"; }
  const HANDLE API;
  TLostDevice Lost;

 protected:
  void Execute() override;
};

class TVxDCaller : public vcl::TComponent {
 public:
  explicit TVxDCaller(vcl::TComponent* Owner);
  ~TVxDCaller() override;
  std::string ClassName() const override { return "TVxDCaller"; }

  bool VxDAPICall(DWORD code, void* in, DWORD inLength, void* out, DWORD outLength);
  bool VxDAPIInit(bool offline);
  // Board n (1-based, in DevicePaths order) becomes the open board.
  bool SelectBoard(int n);
  void EnumerateBoards();
  vcl::TNotifyEvent GetOnCapture() const;
  // The open board's notification thread saw its device go away.
  bool DeviceGone() const;

  HANDLE API = INVALID_HANDLE_VALUE;
  bool SIMULATION = false;
  bool bWin95 = false;
  bool bWin98 = false;
  bool bWinME = false;
  bool bWinNT = false;
  bool bWin2000 = false;
  bool bWDM = false;
  std::unique_ptr<TWDMThread> WDMThread;
  // WDM family only: entry i of both describes board i + 1.
  std::vector<std::string> DevicePaths;
  std::vector<std::string> BoardNames;
  std::unique_ptr<TNTThread> NTThread;
  // Where the notification threads started from now on post
  // kMessageDeviceLost; none when null.
  HWND LostWindow = nullptr;

 private:
  bool WDM_VxDAPICall(DWORD code, void* in, DWORD inLength, void* out, DWORD outLength);
  bool NT_VxDAPICall(DWORD code, void* in, DWORD inLength, void* out, DWORD outLength);
  bool Win95_VxDAPICall(DWORD code, void* in, DWORD inLength, void* out, DWORD outLength);
  bool OverlappedCall(DWORD code, void* in, DWORD inLength, void* out, DWORD outLength);
  bool WDM_VxDAPIInit();
  bool NT_VxDAPIInit();
  bool Win95_VxDAPIInit();
  bool ShutDown();
  // Ends the open board's thread and closes the board.
  void CloseBoard();
};

}  // namespace components::capture
