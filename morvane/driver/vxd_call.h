// TVxDCall: Morvane's access to the frame-grabber driver, one operation per
// driver request. It packs the settings records into the driver's packets,
// identifies the board at construction and reports it into the configuration,
// and hands out the driver's buffers. The configuration object owns it.
//
// Construction decides whether the program runs off-line: without the
// driver, without a usable board (by the board's status bits), with a driver
// of another version than 4.07, or when the board's FPGA file cannot be
// loaded, it shows why and every request operation then returns false without
// calling the driver. With the demo setting on, no driver is used at all: the
// program answers the identify request itself, the settings operations
// succeed without a request and the capture buffers are its own memory.
//
// A device lost under a run (the notification thread reports it) is opened
// again at the next run start: the board is identified and loaded as at
// construction, the last settings are sent again and the configuration gets
// the new buffers. Until then every start tries again, and each one that
// fails says so. The driver's notice of the loss tells the user only when no
// start has told of that loss before it.
//
// The FPGA file is read with the bounded reader the programs share
// (grabber_wire/srecord.h): a malformed file, one with a line of another
// kind, or one with more than the driver's 6000 bytes, is refused as
// unreadable.
#pragma once

#include <cstdint>
#include <memory>

#include "morvane/config/config_services.h"
#include "platform/grabber_wire/grabber_records.h"
#include "morvane/driver/vxd_caller.h"
#include "morvane/records/settings_records.h"
#include "platform/owl/event_handler.h"
#include "platform/win/kernel/windef.h"

class TConfig;

class TVxDCall : public TEventHandler, public morvane::VxDCallServices {
 public:
  // `window` receives the driver's messages (the MDI client's window).
  TVxDCall(TConfig* config, HWND window);
  ~TVxDCall() override;
  TVxDCall(const TVxDCall&) = delete;
  TVxDCall& operator=(const TVxDCall&) = delete;

  // The three capture buffers, their information blocks and the display
  // bitmap buffer (null in demo mode).
  bool GetBuffers(unsigned char** capture, tagCaptureInfo** info, unsigned char** bitmap) override;
  bool SetPublicCamera(const CameraStruct& camera) override;
  bool SetPublicSpecial(const CameraSpecialStruct& special) override;
  bool SetPublicCapture(const CaptureStruct& capture) override;
  // `count` camera frames when `flag` (the run counts frames) is true.
  bool SetRunStop(bool run, bool flag, ULONG count) override;
  bool NoticeLoss() override;
  // When the device was lost, opens it again; true when it is usable.
  bool ReopenIfLost() override;
  // Hands buffer 1..3 back to the driver.
  bool IncrCaptureOk(ULONG buffer, ULONG* result) override;
  bool GetTicks(ULONG* ticks) override;
  bool DoTest(int value) override;
  // 1 shuts capturing down, 0 enables it.
  bool SetShutDown(ULONG value) override;
  bool SetWatchDog();
  bool TTL() override;
  // Sends the board's FPGA file from the program folder.
  bool LoadLCA();
  // The data bytes of an S-record file into `buffer` (6000 bytes); 0 when the
  // file cannot be read or is not well formed.
  std::uint16_t ReadSRecord(const char* file, unsigned char* buffer);

  bool GetAPI() const { return API; }
  std::int32_t GetFrameGrabberModel() const { return FrameGrabberModel; }
  std::uint16_t GetDriverVersion() const { return DriverVersion; }
  TVxDCaller* GetCaller() const { return VxDCaller.get(); }

 private:
  bool Reopen();
  // A request through the caller; false without calling it when off-line.
  bool Request(ULONG code, void* in, ULONG in_length, void* out, ULONG out_length);
  // The product name of string resource `id`, or "" when there is none.
  const char* ProductName(UINT id, char* buffer, int size);
  void ShowOffLine(const char* text, const char* caption);
  // The checks of the identified board (its status bits, the driver's
  // version, its FPGA file loaded): false, with the user told, at the first
  // that fails.
  bool BoardUsable(std::uint16_t status);

  TConfig* Config;
  HWND Window;            // receives the driver's messages
  bool Lost = false;      // the device went away and is not open again yet
  bool LossTold = false;  // the user has been told of that loss
  CameraStruct Camera;    // the last records sent
  CameraSpecialStruct CameraSpecial;
  CaptureStruct Capture;
  tagBufferMemory Mem{};
  unsigned char* VxDCapture[3] = {};   // the capture buffers
  tagCaptureInfo* VxDHeader[3] = {};   // their information blocks
  unsigned char* VxDBitmap = nullptr;  // the display bitmap buffer
  bool API = false;                    // the driver is usable
  std::uint16_t DriverVersion = 0;
  std::int32_t FrameGrabberModel = morvane::grabber_model::kNone;
  std::uint16_t FrameGrabberVersion = 0;
  std::uint16_t FrameGrabberSerialNumber = 0xFFFF;
  std::unique_ptr<TVxDCaller> VxDCaller;

  // Demo mode's own buffers, freed with the object.
  std::unique_ptr<unsigned char[]> demo_capture_[3];
  std::unique_ptr<tagCaptureInfo> demo_info_[3];
};
