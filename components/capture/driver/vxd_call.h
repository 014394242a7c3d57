// TVxDCall: the frame grabber as the capture component sees it, one
// operation per driver control code. It selects, identifies and prepares a
// board (version check, FPGA download, buffer addresses, default settings),
// turns the settings records into the driver's packets, and keeps what the
// board reported and the text of the last driver message. Every request goes
// through its TVxDCaller. While no board is open and initialised (`API`
// false) every operation but SetSelectFrameGrabber does nothing or returns
// its failure value.
//
// A board that goes away under the program (its notification thread posts
// kMessageDeviceLost to the owner's window) is put off-line by BoardLost with
// message 10010; Reopen lists the boards again and selects the same one, as
// at the start.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "components/shared/capture_records/capture_records.h"
#include "components/capture/driver/vxd_caller.h"
#include "platform/grabber_wire/grabber_records.h"
#include "platform/grabber_wire/srecord.h"
#include "platform/vcl/component.h"

namespace components::capture {

class TVxDCall : public vcl::TComponent {
 public:
  TVxDCall(vcl::TComponent* Owner, bool IgnoreLoadFailure);
  ~TVxDCall() override;
  std::string ClassName() const override { return "TVxDCall"; }

  void SetSelectFrameGrabber(int n);
  bool LoadLCA();
  // The data bytes of the FPGA file `file` put into `buffer`, lines of other
  // kinds skipped; 0 when it cannot be read or is refused.
  std::uint16_t ReadSRecord(const std::filesystem::path& file,
                            std::span<std::uint8_t, grabber_wire::kLcaBufferSize> buffer);
  // The record is written only when API is true; SetCapture also writes the
  // computed gain into the caller's record.
  void SetCamera(const CameraStruct& camera);
  void SetCameraSpecial(const CameraSpecialStruct& special);
  void SetCapture(CaptureStruct& capture);
  void SetCaptureOk(std::uint32_t n);
  void SetRunStop(bool run);
  bool SetShutDown(std::uint32_t value);
  void SetTTL(bool level);
  std::uint32_t GetTicks();
  std::uint8_t ReadFlashByte(int address);
  void WriteFlashByte(int address, std::uint8_t value);
  void Message(int id);
  bool GetOffline() const { return FrameGrabberModel == bmNone; }
  // Buffer n (1..3) of kMessageBufferFilled and its information block; null for
  // another n or a buffer the driver did not name.
  std::uint8_t* GetVxDCapture(int n) const;
  // Bytes buffer n holds as the driver shared it; 0 for a buffer not mapped.
  std::size_t GetVxDCaptureBytes(int n) const;
  // Bytes every mapped buffer holds (the smallest); 0 when none is mapped.
  std::size_t CaptureBufferBytes() const;
  tagCaptureInfo* GetVxDHeader(int n) const;
  int GetCameraGain(int i) const;
  vcl::TNotifyEvent GetOnCapture() const;
  // The board went away: off-line, no request goes to it any more, and
  // LastMessage tells why.
  void BoardLost();
  // After BoardLost: the boards listed again and the same board selected;
  // true when it is ready. The settings sent are the defaults.
  bool Reopen();

  bool API = false;
  bool Lost = false;  // the board went away and is not open again
  std::unique_ptr<TVxDCaller> VxDCaller;
  std::string LastMessage;
  bool IgnoreLoadFailure;
  std::uint16_t DriverVersion = 0;
  int FrameGrabberModel = bmNone;
  std::uint16_t FrameGrabberVersion = 0;
  std::uint16_t FrameGrabberSerialNumber = 0xFFFF;
  std::array<std::uint8_t*, 3> VxDCapture{};
  std::array<std::size_t, 3> VxDCaptureBytes{};  // what each buffer holds
  std::array<tagCaptureInfo*, 3> VxDHeader{};
  bool Option4Camera = false;
  bool OptionDigitalCamera = false;
  bool Option3 = false;
  bool Option4 = false;
  int CameraGain1 = 0;
  int CameraGain4 = 0;
  int CameraBlack = 0;
  std::array<int, 8> CameraGain{};
  bool RunOption = false;
  int RunFrameCount = 0;
  CameraStruct Camera{};
  CameraSpecialStruct CameraSpecial{};
  CaptureStruct Capture{};
  int SelectedBoard = 0;

 private:
  bool Request(std::uint32_t code, void* in, std::uint32_t in_length, void* out, std::uint32_t out_length);
  bool Ready() const { return API && FrameGrabberModel != bmNone; }
};

// The FPGA file of a board model, in the program's folder.
const char* LcaFileName(int model);

}  // namespace components::capture
