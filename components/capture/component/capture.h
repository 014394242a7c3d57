// TCapture: the capture library's frame-acquisition component, placed on a
// host form and invisible at run time. This file holds its data, the
// settings records it keeps and sends to the frame grabber through its
// command layer TVxDCall, its published properties and events, and its
// getters; the run control, the pixel processing, the calibrations, the
// frame store and the camera-console mode are built on it elsewhere.
//
//   auto* capture = new TCapture(form);
//   capture->SetParent(form);
//   form->FinishLoading();                  // Loaded: board 1, the default settings
//   CaptureStruct c = capture->Capture;
//   c.TriggerType = grabber_wire::kTriggerVideo;
//   capture->SetCapture(c);                 // frame size chosen, inputs and gains set
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/capture/driver/vxd_call.h"
#include "components/capture/processing/capture_window.h"
#include "components/capture/subscriber/helivex3_subscriber.h"
#include "components/shared/capture_records/capture_records.h"
#include "components/display/frame/frame.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/string_list.h"
#include "platform/vcl/timer.h"
#include "components/shared/registry/reg_util.h"

namespace components::display {
class TSurfaceII;
class TResults;
}  // namespace components::display

namespace components::capture {

// Process-wide state of the unit, shared by every TCapture.
inline std::string ConsoleStatus;                         // the console status text
inline bool ConsoleOpen = false;                          // the camera console answers
inline std::array<char, 256> ConsoleCameraBlock{};        // the console camera's block
inline std::array<std::uint8_t, 256> LastConsoleBlock{};  // the block of the last console frame
inline THeliVex3Subscriber* ConsoleSubscriber = nullptr;  // the one subscriber, in the console mode

// Entries of the frame pointer table: frames 1..count and the special frames.
inline constexpr std::size_t kFrameTableSize = 262158;
// The special frames -6..0, the table's first entries: the frame a baseline
// calibration captures into, the accumulator of summing and averaging, and
// the reference (baseline) frame subtracted from captures; -4 is made with
// them and unused, -2..0 are the host's.
inline constexpr int kCalibrationFrame = -6;
inline constexpr int kAccumulatorFrame = -5;
inline constexpr int kReferenceFrame = -3;
inline constexpr int kFirstSpecialFrame = kCalibrationFrame;
// Frame index i is FrameTable's entry i + kFrameTableOffset.
inline constexpr int kFrameTableOffset = -kFirstSpecialFrame;

// What SurfaceResults tells a host that forgot the surface panel or its
// results component.
inline constexpr char kNoSurfaceText[] =
    "You must assign a value to the Surface property of TCapture.\n(and the Results property of TSurface)";
inline constexpr char kNoResultsText[] = "You must assign a value to the Results property of TSurface.";
// Entries of the gamma table, and its centre (index 0) within the block.
inline constexpr std::size_t kLUTEntries = 33554432 / sizeof(std::int32_t);
inline constexpr std::size_t kLUTCentre = kLUTEntries / 2;

using TSetupEvent = std::function<bool(const std::string& cfg, bool SetCfgFile)>;
using TRestoreEvent = std::function<bool(const std::string& cfg, bool loaddata, bool SetCfgFile)>;
using TVerifyEvent = std::function<bool(const std::string& filename)>;

class TCapture : public vcl::TCustomControl {
 public:
  explicit TCapture(vcl::TComponent* owner);
  ~TCapture() override;
  std::string ClassName() const override { return "TCapture"; }

  // Settings: each copies the record given.
  void SetCamera(const CameraStruct& camera);
  void SetCameraSpecial(const CameraSpecialStruct& special);
  void SetCapture(const CaptureStruct& capture);
  void SetTTL(bool level);
  void Message(int id);

  bool GetOffline() const;
  std::string GetOfflineReason() const;
  bool GetVSync() const;
  bool GetIBP() const;
  std::uint16_t GetDriverVersion() const;
  int GetFrameGrabberModel() const;
  std::uint16_t GetFrameGrabberVersion() const;
  std::uint16_t GetFrameGrabberSerialNumber() const;
  bool GetOption4Camera() const;
  bool GetOptionDigitalCamera() const;
  bool GetOption3() const;
  bool GetOption4() const;
  int GetCameraGain1() const;
  int GetCameraGain4() const;
  int GetCameraBlack() const;
  int GetCameraGain(int i) const;

  // Published properties.
  bool AutoResolution() const { return FAutoResolution; }
  void SetAutoResolution(bool value) { FAutoResolution = value; }
  display::TSurfaceII* Surface() const { return FSurface; }
  void SetSurface(display::TSurfaceII* surface) { FSurface = surface; }
  TRestoreEvent FRestoreSetup;
  TSetupEvent FSaveSetup;
  TVerifyEvent FVerifyLoad;
  vcl::TNotifyEvent FOnNewFrame;
  vcl::TNotifyEvent FOnVSyncChange;
  vcl::TNotifyEvent FOnCalibrationDone;

  // The frame store: numbered frames 1..FrameCount and the special frames -6..0.
  display::TVCLFrame<int>* GetFrame(int index);
  bool HasData(int index) const;
  display::VCLHeader GetGenericHeader() const;
  display::TVCLFrame<int>* GetNextFrame();
  int GetNextFrameNumber();
  void SetFrame(int index, display::TVCLFrame<int>* frame);
  void SetFrameArraySize(int n);

  // Frame data files.
  void SaveData(const std::string& file);
  void SaveData(const std::string& file, int index);
  void LoadData(const std::string& file);
  void LoadData(const std::string& file, int index);
  void LoadData(vcl::TStrings* files, const TVerifyEvent& verify);
  std::uint8_t DetectFrameFileVersion(const std::string& file) const;
  int CountFrames(const std::string& file) const;
  void LoadFrame(display::TVCLFrame<int>* frame, const std::string& file, int n);
  void SaveFrame(display::TVCLFrame<int>* frame, const std::string& file, bool append);

  // Run control: start or stop a capture, and wait for it while pumping
  // messages (EEndRun, EAbortRun, ESkipRun on the run-control codes 3, 4, 6).
  void RunStop(bool run);
  void WaitCapture();
  void Dispatch(vcl::TMessage& Message) override;
  void CcCaptureNewCapture(vcl::TMessage& Message);
  void CcCaptureVSync(vcl::TMessage& Message);
  // The frame grabber went away (kMessageDeviceLost): the run stops, the
  // component is off-line with the reason in GetOfflineReason, and
  // OnVSyncChange tells the host; a wait for a frame ends with EAbortRun.
  // The next RunStop(true) opens the board again.
  void CcCaptureDeviceLost(vcl::TMessage& Message);

  // One capture of a buffer (8-bit samples or 16-bit ones) into target,
  // less reference when given, accumulated in AccumulatorFrame while a frame
  // takes several captures: the body of DoProcess once its frames are found.
  void MakeNewHeader(int buffer, display::VCLHeader* header);
  void DoProcess(int buffer, int frame, int& left, bool& first);
  void OnCapture(int buffer);
  // source_bytes is what the source holds: the road reads no row beyond it.
  void ProcessInto(const void* source, std::size_t source_bytes, bool eight_bit, display::TVCLFrame<int>& target,
                   const display::TVCLFrame<int>* reference, int& left, bool& first);
  // What the captures are read from: the board's buffers, or the console's
  // frame in the camera-console mode; SetCameraSpecial and SetCapture refuse
  // a window it cannot hold (EFrameError 160 with the size message).
  CaptureSource Source() const;
  // EFrameError 160 with the size message for a window the source cannot
  // hold; SetCameraSpecial checks the whole window, SetCapture the frame.
  void RefuseWindowUnfit(int width, int height) const;

  // Baseline calibration: Baselyne measures the dark picture into `frame`
  // (callers pass kCalibrationFrame) and keeps it as kReferenceFrame;
  // BaselyneCheck, the host's entry, checks the reference on a blocked beam
  // and recalibrates when forced, without a reference or when it drifted.
  void Baselyne(display::TResults* results, bool unused, int frame);
  void BaselyneCheck(bool force);

  // Filled by the frame store, the pixel processing, the calibrations and
  // the run control.
  virtual void MakeGammaLUT(int bits);
  virtual void DisableAutoCal();
  // The console's own calibration (the camera-console mode).
  virtual void BaselyneHelivex();
  virtual void AllocateFrameArray();
  virtual void DeAllocateFrameArray(bool specials);
  virtual void OnTimer(vcl::TObject* Sender);
  virtual void IdleHandler(vcl::TObject* Sender, bool& Done);
  // The results component behind Surface; null after telling the user which
  // of the two is not assigned.
  virtual display::TResults* SurfaceResults();

  // The camera-console mode: frames, calibration, serial selection and the
  // console's menus through the one subscriber.
  bool HelivexIII() const { return HelivexMode; }
  void SetHelivexIII(bool on);
  int HelivexIIISerialNumber() const;
  void SetHelivexIIISerialNumber(int serial);
  int GetHelivexIIILockout() const;
  void SetHelivexIIILockout(int lock);
  std::string GetHelivexIIISetupFilename() const;
  void SetHelivexIIISetupFilename(const std::string& name);
  const std::array<int, 9>& GetHelivexIIISerialList();
  void OnHIIICapture(vcl::TObject* Sender);
  void OnHIIIClose(vcl::TObject* Sender);
  void OnHIIIOpen(vcl::TObject* Sender);
  // The console calibrated itself: when it asks for one, a baseline of the
  // component's own follows; then OnCalibrationDone.
  void OnHIIICalibrationDone(vcl::TObject* Sender);
  // The baseline that follows the console's calibration: the calibration
  // state saved, applied and put back (also when an exception leaves).
  virtual void RecalibrateBaselyne(display::TResults* results);

  TVxDCall* VxD = nullptr;  // made by Loaded, owned
  int CurrentFrame = 0;
  bool CaptureFirstFrame = false;
  int CapturesLeft = 0;
  std::array<double, 256> CaptureMeans{};
  int Cal_n = 8;
  double Cal_k = 1.0;
  double Cal_k_ = 1.0;
  bool BaselyneAccepted = false;
  components::shared::TRegUtil* RegUtil = nullptr;  // owned
  std::array<std::uint16_t, 124 * 124> ConsoleFrame{};
  std::vector<display::TVCLFrame<int>*> FrameTable;
  int FrameCount = 0;
  display::TVCLFrame<int>* AccumulatorFrame = nullptr;
  CameraStruct Camera{};
  CameraStruct SavedCamera{};
  CameraSpecialStruct CameraSpecial{};
  CameraSpecialStruct SavedCameraSpecial{};
  CaptureStruct Capture{};
  CaptureStruct SavedCapture{};
  bool SettingsSaved = false;
  bool Running = false;
  int RunControl = 0;
  int CaptureTimeout = 0;
  bool TimedOut = false;
  vcl::TTimer* Timer = nullptr;  // owned
  bool HelivexMode = false;
  std::array<int, 9> SerialList{};
  bool VSyncState = true;
  bool FAutoResolution = true;
  display::TSurfaceII* FSurface = nullptr;  // not owned
  std::unique_ptr<std::int32_t[]> LUTBlock;
  std::int32_t* GammaLUT = nullptr;  // the table's centre: indices -4,194,304 .. 4,194,303
  CameraStruct LUTCamera{};
  vcl::TMessage NewCapture{0, 0, 0, 0};

 protected:
  void Loaded() override;
  void Paint() override {}

 private:
  friend class ReusedFrames;
  // The numbered frames a load releases, while it runs: GetNextFrame takes
  // them again (they have the capture size) instead of new blocks.
  std::unique_ptr<display::TVCLFrame<int>> TakeReusableFrame();
  std::vector<std::unique_ptr<display::TVCLFrame<int>>> reusable_;
  bool StartConsole();
  void ApplyConsoleSettings();

  // The board lost before is opened again with the component's settings.
  bool ReopenBoard();
  // A capture's buffer can be read: the console's frame, or a board buffer
  // that is mapped.
  bool Readable(int buffer) const;
  // Who takes a capture: the idle handler, from the stored message of a run,
  // or a host that hands a buffer to OnCapture.
  enum class CaptureTaker { kIdleHandler, kHost };
  // One readable capture of `buffer` into frame CurrentFrame, the same road
  // for both takers: the time limit stops, the header is made, the pixels go
  // in; then the board gets the buffer back while the frame wants more, or
  // the capture stops and the finished frame is reported.
  void TakeCapture(int buffer, CaptureTaker taker);

  bool idle_installed_ = false;
  int waiting_ = 0;  // WaitCapture calls under way
};

// Design-time registration on the palette page "Falcory".
void Register();

static_assert(sizeof(std::array<std::uint16_t, 124 * 124>) == 30752);

}  // namespace components::capture
