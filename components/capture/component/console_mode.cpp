// TCapture's camera-console mode: entering and leaving it, starting the
// console program and making the one subscriber, the console camera's
// settings, and the subscriber's open, close, frame and calibration events.
#include <cstring>

#include "components/capture/component/calibration_state.h"
#include "components/capture/component/capture.h"
#include "components/capture/subscriber/console_blocks.h"
#include "components/display/surface/surface.h"
#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/vcl/exceptions.h"
#include "platform/win/shell.h"
#include "platform/win/window_state.h"

namespace components::capture {
namespace {

// TRegUtil puts the root's separator in front itself.
constexpr char kConsoleKey[] = "Software\\Quorveld\\Helivex3\\";
constexpr char kConsoleValue[] = "HeliVexControl";

// A null sender or one of another class fails the cast and falls back to the shared
// ConsoleSubscriber, which can itself be null, so callers test the result before using it.
THeliVex3Subscriber* SubscriberOf(vcl::TObject* sender) {
  auto* subscriber = dynamic_cast<THeliVex3Subscriber*>(sender);
  return subscriber ? subscriber : ConsoleSubscriber;
}

}  // namespace

// The mode flag is set before anything can fail: if StartConsole returns false, HelivexMode stays
// on with no subscriber, and ConsoleStatus holds what it reported. The settings go in before Open,
// so the pitches that OnHIIIOpen reads from the camera are not overwritten by the defaults of
// ApplyConsoleSettings.
void TCapture::SetHelivexIII(bool on) {
  HelivexMode = on;
  if (on) {
    if (VxD) VxD->SetSelectFrameGrabber(0);
    if (!ConsoleSubscriber && !StartConsole()) return;
    ApplyConsoleSettings();
    ConsoleSubscriber->Close();
    ConsoleOpen = false;
    ConsoleSubscriber->Open();
    return;
  }
  // HelivexMode is already false here, so a close event raised during this teardown does not make
  // OnHIIIClose open the subscriber again.
  if (ConsoleSubscriber) {
    THeliVex3Subscriber* subscriber = ConsoleSubscriber;
    ConsoleSubscriber = nullptr;
    subscriber->Stop();
    subscriber->Close();
    delete subscriber;
  }
  if (VxD) VxD->SetSelectFrameGrabber(1);
  // Nothing was saved if the console never started, and then the board's settings are left alone.
  // The values go back through the setters in the order in which ApplyConsoleSettings replaced
  // them.
  if (SettingsSaved) {
    SettingsSaved = false;
    SetCameraSpecial(SavedCameraSpecial);
    SetCamera(SavedCamera);
    SetCapture(SavedCapture);
  }
  if (FOnVSyncChange) FOnVSyncChange(this);
}

// Returns true only once a subscriber exists, which is not yet opened: the callers apply the
// settings first and then call Open or FindSerial.
bool TCapture::StartConsole() {
  std::string path;
  if (RegUtil) {
    RegUtil->SetRootKey(components::shared::hkHKEY_LOCAL_MACHINE);
    RegUtil->BaseKey = kConsoleKey;
    path = RegUtil->ReadString(kConsoleValue, "");
  }
  if (path.empty()) {
    ConsoleStatus = "Helivex III Control Console is not installed.";
    return false;
  }
  const auto result =
      reinterpret_cast<std::uintptr_t>(ShellExecute(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWMINIMIZED));
  // ShellExecute reports success with a value above 32. Of the failures, 0, 2, 3 and 11 get a text
  // of their own; another code, such as 5, leaves ConsoleStatus as it was.
  if (result <= 32) {
    switch (result) {
      case 0:
        ConsoleStatus = "Out of memory or resources.";
        break;
      case 2:
      case 3:
        ConsoleStatus = "Helivex III Control Console EXE cannot be found.";
        break;
      case 11:
        ConsoleStatus = "Helivex III Control Console EXE is bad.";
        break;
      default:
        break;
    }
    if (FOnVSyncChange) FOnVSyncChange(this);
    return false;
  }
  // The handlers are attached before the pointer is published and before a caller opens the
  // subscriber, so the first open event already finds them. They capture this, so the subscriber
  // must not raise events after this TCapture is gone.
  auto* subscriber = new THeliVex3Subscriber(this);
  if (Parent()) subscriber->SetParent(Parent());
  subscriber->OnNewFrame = [this](vcl::TObject* sender) { OnHIIICapture(sender); };
  subscriber->OnHeliClose = [this](vcl::TObject* sender) { OnHIIIClose(sender); };
  subscriber->OnHeliOpen = [this](vcl::TObject* sender) { OnHIIIOpen(sender); };
  subscriber->OnCalibrateDone = [this](vcl::TObject* sender) { OnHIIICalibrationDone(sender); };
  ConsoleSubscriber = subscriber;
  ConsoleStatus = "No Helivex III is connected";
  return true;
}

void TCapture::ApplyConsoleSettings() {
  // The frame grabber's settings are kept once, as the mode is entered: a
  // second entry (or a serial number chosen) would keep the console's own
  // instead, and leaving the mode would capture with them.
  if (!SettingsSaved) {
    SavedCameraSpecial = CameraSpecial;
    SavedCamera = Camera;
    SavedCapture = Capture;
  }
  // The changes are made on copies and handed to the setters, so that each setter receives a
  // complete structure and can still compare it with the current one.
  CameraSpecialStruct special = CameraSpecial;
  CameraStruct camera = Camera;
  CaptureStruct capture = Capture;
  capture.CaptureResolution = 0;  // the console's frame is whole, never halved
  special.Shutter = false;
  special.HorizontalStart = 0;
  special.HorizontalSize = kConsoleSide;
  special.VerticalStart = 0;
  special.VerticalSize = kConsoleSide;
  camera.SyncSource = sync_source::kDigital;
  camera.PixelBits = -14;
  // These scales hold only until a camera connects: OnHIIIOpen replaces them with the pitches from
  // its camera block.
  camera.PixelHScale = 100.0;
  camera.PixelVScale = 100.0;
  camera.Gamma = 1.0;
  // Set before the setters run, so that leaving the mode still restores the saved values if one of
  // them throws.
  SettingsSaved = true;
  SetCameraSpecial(special);
  SetCamera(camera);
  SetCapture(capture);
}

int TCapture::HelivexIIISerialNumber() const { return ConsoleSubscriber ? ConsoleSubscriber->Serial() : -1; }

// Choosing a serial number also enters the mode. A subscriber that exists is closed and reused;
// otherwise the console is started, and a failure there returns with the mode on and
// StartConsole's status in place.
void TCapture::SetHelivexIIISerialNumber(int serial) {
  HelivexMode = true;
  if (VxD) VxD->SetSelectFrameGrabber(0);
  if (ConsoleSubscriber) {
    ConsoleOpen = false;
    ConsoleSubscriber->Close();
  } else if (!StartConsole()) {
    return;
  }
  ApplyConsoleSettings();
  ConsoleOpen = false;
  // A result of 0 means no such camera: for serial 12 the status becomes "Helivex III #12 not
  // connected".
  if (ConsoleSubscriber->FindSerial(serial) == 0) {
    // The opened event came whatever the answer; the camera asked for is not there.
    ConsoleOpen = false;
    ConsoleStatus = "Helivex III #" + std::to_string(serial) + " not connected";
    if (FOnVSyncChange) FOnVSyncChange(this);
  }
}

int TCapture::GetHelivexIIILockout() const { return ConsoleSubscriber && ConsoleSubscriber->MenuLockout() ? 1 : 0; }

void TCapture::SetHelivexIIILockout(int lock) {
  if (ConsoleSubscriber) ConsoleSubscriber->SetMenuLockout(lock != 0);
}

// Without a subscriber the result is an instruction to the user and not a file name, so a caller
// must not take it for a path. The setter drops its name in the same state.
std::string TCapture::GetHelivexIIISetupFilename() const {
  return ConsoleSubscriber ? ConsoleSubscriber->SetupFilename() : "First, set HelivexIII=true";
}

void TCapture::SetHelivexIIISetupFilename(const std::string& name) {
  if (ConsoleSubscriber) ConsoleSubscriber->SetSetupFilename(name);
}

// The reference is to the member SerialList, which each call clears and refills, so a caller that
// needs the old list must copy it. Without a subscriber all nine entries are 0.
const std::array<int, 9>& TCapture::GetHelivexIIISerialList() {
  SerialList.fill(0);
  if (ConsoleSubscriber) SerialList = ParseSerialList(ConsoleSubscriber->GetSerialList());
  return SerialList;
}

void TCapture::OnHIIIOpen(vcl::TObject* Sender) {
  ConsoleOpen = true;
  THeliVex3Subscriber* subscriber = SubscriberOf(Sender);
  // Being connected is not yet capturing: RunStop starts the frames when a run begins.
  if (subscriber) subscriber->Stop();
  ConsoleStatus = "Helivex III connected";
  if (subscriber) {
    // The length is taken from the destination, so the subscriber's block must hold at least that
    // many bytes. The scales are written straight into Camera; SavedCamera keeps the board's own
    // for the return from the mode.
    std::memcpy(ConsoleCameraBlock.data(), subscriber->CameraBlock.data(), ConsoleCameraBlock.size());
    Camera.PixelHScale = LittleEndianWord(subscriber->CameraBlock, kPitchH);
    Camera.PixelVScale = LittleEndianWord(subscriber->CameraBlock, kPitchV);
  }
  if (FOnVSyncChange) FOnVSyncChange(this);
}

void TCapture::OnHIIIClose(vcl::TObject* Sender) {
  ConsoleOpen = false;
  ConsoleStatus = "Helivex III was disconnected";
  if (FOnVSyncChange) FOnVSyncChange(this);
  // Tested after the host's handler has run, so a handler that leaves the mode also prevents the
  // reopening. While the mode lasts, the subscriber is opened again to await the next connection.
  if (HelivexMode) {
    if (THeliVex3Subscriber* subscriber = SubscriberOf(Sender)) subscriber->Open();
  }
}

void TCapture::OnHIIICapture(vcl::TObject* Sender) {
  if (Timer) Timer->SetEnabled(false);
  const THeliVex3Subscriber* subscriber = SubscriberOf(Sender);
  // Only while the frame mapping is mapped; a deferred event has no view.
  if (!subscriber || !subscriber->FrameView) return;
  // The pixels and the data block are copied now because DoProcess and MakeNewHeader read them
  // later, from the idle handler, when the view may be unmapped.
  std::memcpy(ConsoleFrame.data(), subscriber->FrameView, kConsoleFrameBytes);
  std::memcpy(LastConsoleBlock.data(), subscriber->FrameView + kConsoleBlockOffset, LastConsoleBlock.size());
  // A nonzero Msg is what IdleHandler looks for. The buffer number 1 selects nothing here, since
  // DoProcess reads ConsoleFrame in this mode.
  NewCapture.Msg = grabber_wire::kMessageBufferFilled;
  NewCapture.LParam = 1;
}

void TCapture::BaselyneHelivex() {
  if (!ConsoleSubscriber) {
    throw vcl::Exception(
        "TCapture::BaselyneHelivex():  Cannot Baselyne Helivex III because the Helivex III has not been selected.");
  }
  // This only asks for the calibration; its outcome arrives through OnHIIICalibrationDone.
  ConsoleSubscriber->Calibrate();
}

// Recalibrates under temporary settings. The saved state is put back on both ways out, and an
// exception is passed on only after that, so the caller never sees the calibration's settings.
void TCapture::RecalibrateBaselyne(display::TResults* results) {
  const CalibrationState saved = SaveCalibrationState(*this);
  try {
    ApplyCalibrationSettings(*this, vcl::crAppStart);
    Recalibrate(*this, results);
  } catch (...) {
    RestoreCalibrationState(*this, saved);
    throw;
  }
  RestoreCalibrationState(*this, saved);
}

void TCapture::OnHIIICalibrationDone(vcl::TObject* /*Sender*/) {
  // The word comes from the block that OnHIIICapture stored last, so the decision rests on the
  // latest frame received. The host is told even when no recalculation is made, but not when one
  // throws.
  if (BigEndianWord(LastConsoleBlock, kCalibrationWord) == 1 && FSurface && FSurface->Results) {
    RecalibrateBaselyne(FSurface->Results);
  }
  if (FOnCalibrationDone) FOnCalibrationDone(this);
}

}  // namespace components::capture
