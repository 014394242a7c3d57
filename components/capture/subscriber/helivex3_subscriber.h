// THeliVex3Subscriber: the client of the outside camera console. It finds the
// console's window, subscribes, turns each announced frame into arrays a host
// can fetch (from any thread, under DataMutex), forwards the host's commands
// and raises events on the thread that owns it.
//
//   auto* subscriber = new THeliVex3Subscriber(form);
//   subscriber->SetParent(form);
//   subscriber->OnHeliOpen = [&](vcl::TObject*) { subscriber->Start(); };
//   subscriber->OnNewFrame = [&](vcl::TObject*) { VariantArray a; subscriber->GetData(&a); };
//   subscriber->Open();            // subscribes now, or retries every 10 s
//
// Requests are synchronous sends to the console, which fills "HIIICommand"
// before it answers; with no console (or a console that died) they reach
// nobody and every reply reads 0.
#pragma once

#include <cstdint>
#include <string>

#include "components/capture/subscriber/console_blocks.h"
#include "components/capture/subscriber/variant_array.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/timer.h"

namespace components::capture {

// Requests to the console (wParam: the subscriber's window); the console's
// messages reuse some of the numbers.
inline constexpr unsigned kHeliSubscribe = 0x052E;  // from the console: a new frame (count, tab)
inline constexpr unsigned kHeliCalibrate = 0x052F;
inline constexpr unsigned kHeliStart = 0x0530;
inline constexpr unsigned kHeliStop = 0x0531;
inline constexpr unsigned kHeliUnsubscribe = 0x0532;  // from the console: it closes
inline constexpr unsigned kHeliClientCloses = 0x0534;
inline constexpr unsigned kHeliSelectSerial = 0x0536;  // from the console: serial and tab
inline constexpr unsigned kHeliMenuLock = 0x0537;
inline constexpr unsigned kHeliSetupFile = 0x0538;
inline constexpr unsigned kHeliPixelCorrection = 0x0539;
inline constexpr unsigned kHeliGainCorrection = 0x053A;
inline constexpr unsigned kHeliSerialList = 0x053B;
inline constexpr unsigned kHeliGainFactor = 0x053C;
inline constexpr unsigned kHeliCalibrationDone = 0x053D;  // from the console

inline constexpr char kHeliWindowClass[] = "TLogoAppForm";
inline constexpr char kHeliWindowTitle[] = "Helivex III Control Console";
inline constexpr char kHeliCommandName[] = "HIIICommand";
std::string FrameMappingName(int tab);

class THeliVex3Subscriber : public vcl::TCustomControl {
 public:
  explicit THeliVex3Subscriber(vcl::TComponent* owner);
  ~THeliVex3Subscriber() override;
  std::string ClassName() const override { return "THeliVex3Subscriber"; }

  HWND Open();
  void FindControl();
  LRESULT FindSerial(int serial);
  void Close();
  void Start();
  void Stop();
  void Calibrate();
  void SetPixelCorrection(bool on);
  void SetGainCorrectionOnOff(bool on);
  void SetGainFactor(int factor);
  void SetMenuLockout(bool lock);
  void SetSetupFilename(const std::string& name);
  std::string GetSerialList();
  void GetSerialList(VariantArray* out);
  void GetData(VariantArray* out);
  void GetConsole(VariantArray* out);
  void GetFactory(VariantArray* out);
  static std::uint32_t bswap(std::uint32_t value);
  static std::uint16_t bswap(std::uint16_t value);

  void Dispatch(vcl::TMessage& Message) override;

  // Published.
  vcl::TNotifyEvent OnNewFrame;
  vcl::TNotifyEvent OnHeliClose;
  vcl::TNotifyEvent OnHeliOpen;
  vcl::TNotifyEvent OnCalibrateDone;
  bool isLabVIEW = false;
  bool NewFrame = false;
  bool HoldNewFrame = false;
  bool MenuLockout() const { return menu_lockout_; }
  bool PixelCorrection() const { return pixel_correction_; }
  bool GainCorrectionOn() const { return gain_correction_; }
  bool IBP() const { return ibp_; }
  float HScale() const { return hscale_; }
  float VScale() const { return vscale_; }
  const std::string& SetupFilename() const { return setup_filename_; }
  int Serial() const { return serial_; }
  int Tab() const { return tab_; }
  bool Calibrating() const { return calibrating_; }
  HWND ConsoleWindow() const { return console_window_; }

  // The frame mapping while a new frame's event runs at once; null otherwise.
  const std::uint8_t* FrameView = nullptr;
  // The blocks of the last frame (the camera block with 6 and 8 swapped).
  ConsoleBlock ConsoleBlockData{};
  ConsoleBlock CameraBlock{};

  vcl::TTimer* Timer1 = nullptr;  // console search retry, 10 s
  vcl::TTimer* Timer2 = nullptr;  // deferred OnNewFrame
  vcl::TTimer* Timer3 = nullptr;  // deferred OnHeliClose

 protected:
  void Paint() override;

 private:
  LRESULT Request(unsigned message, LPARAM lParam);
  void TakeCameraBlock(std::span<const std::uint8_t, kConsoleBlockBytes> stored);
  void ReadCommandCameraBlock();
  void NewFrameMessage(LPARAM tab);
  void RequireTab(const char* what) const;

  HANDLE DataMutex = nullptr;
  HWND console_window_ = nullptr;
  bool menu_lockout_ = false;
  bool pixel_correction_ = false;
  bool gain_correction_ = false;
  bool ibp_ = false;
  float hscale_ = 0;
  float vscale_ = 0;
  std::string setup_filename_;
  int serial_ = 0;
  int tab_ = 0;
  bool calibrating_ = false;
  VariantArray DataArray;
  VariantArray ConsoleArray;
  VariantArray FactoryArray;
};

void RegisterSubscriber();

}  // namespace components::capture
