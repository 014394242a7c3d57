/*
 * Fits the camera, camera window and capture records to the board's model and to each other, keeps
 * them, and sends them on through VxD. Loaded makes VxD first and then applies the defaults in the
 * order the records depend on: SetCapture reads the sync source from Camera and the window from
 * CameraSpecial, so a change to either reaches the frame size only with the next SetCapture. A new
 * frame size also replaces the frame store. The getters of board values ask VxD and give a fixed
 * answer while it is null.
 */
#include "components/capture/component/capture.h"

#include <algorithm>
#include <limits>
#include <cstdlib>

#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/driver/capture_strings.h"
#include "components/capture/subscriber/console_blocks.h"
#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/vcl/application.h"
#include "platform/vcl/exceptions.h"

namespace components::capture {
namespace {

constexpr int kGen2BlackTop = 16383;  // 14-bit black levels
constexpr int kGen1BlackTop = 511;    // 9-bit black levels centred on 256
constexpr int kMaxCaptures = 256;     // CaptureMeans has an entry per capture

bool Genlock(const CameraStruct& camera) { return camera.SyncSource == sync_source::kGenlock; }

// The depth the gamma table is built for: the table holds 15-bit values, and
// a depth from outside may be anything.
int TableDepth(int pixel_bits) {
  // The sign is dropped before the depth is held to 1..15: -12 gives 12, 0 gives 1 and 40 gives
  // 15.
  const long magnitude = std::labs(static_cast<long>(pixel_bits));
  return static_cast<int>(std::clamp(magnitude, 1L, 15L));
}

// Averaging and summing: at least one capture each, at most 256 in a frame.
void CheckCaptures(const CaptureStruct& c) {
  if ((c.Average && c.AverageFrames < 1) || (c.Summing && c.SummingFrames < 1)) {
    throw vcl::Exception("Captures averaged or summed must be at least 1");
  }
  // A mode that is off counts as one capture. The product is taken in long long so two large
  // counts cannot overflow past the limit: 16 averaged times 16 summed is 256 and passes, 17 times
  // 16 is 272 and is refused.
  const long long average = c.Average ? c.AverageFrames : 1;
  const long long summing = c.Summing ? c.SummingFrames : 1;
  if (average * summing > kMaxCaptures) throw vcl::Exception("A frame cannot take more than 256 captures");
}

}  // namespace

TCapture::TCapture(vcl::TComponent* owner) : vcl::TCustomControl(owner) {
  // At design time nothing below is made, so VxD, Timer and GammaLUT stay null; the destructor
  // leaves at the same test.
  if (Designing()) return;
  SetVisible(false);
  RegUtil = new components::shared::TRegUtil(this);
  // The 8,388,608 entries start uninitialised, so GammaLUT must not be read before the first
  // SetCamera has called MakeGammaLUT. The pointer is set to the middle of the block so that
  // negative samples can index it directly.
  LUTBlock = std::make_unique_for_overwrite<std::int32_t[]>(kLUTEntries);
  GammaLUT = LUTBlock.get() + kLUTCentre;
  LUTCamera.Gamma = std::numeric_limits<double>::quiet_NaN();  // the first camera always builds the table
  Timer = new vcl::TTimer(this);
  Timer->SetEnabled(false);
  Timer->SetOnTimer([this](vcl::TObject* sender) { OnTimer(sender); });
  FrameTable.assign(kFrameTableSize, nullptr);
  FrameCount = 0;
}

TCapture::~TCapture() {
  if (idle_installed_ && vcl::Application) vcl::Application->OnIdle = nullptr;  // it would call a freed component
  if (Designing()) return;
  // The subscriber is shared by the whole process, so only the component that owns it takes it
  // down; another TCapture may still be using it.
  if (ConsoleSubscriber && ConsoleSubscriber->Owner() == this) {
    // The subscriber does not unsubscribe by itself; its events would call a
    // freed component.
    ConsoleSubscriber->Stop();
    ConsoleSubscriber->Close();
    delete ConsoleSubscriber;
    ConsoleSubscriber = nullptr;
  }
  delete RegUtil;
  delete VxD;
  // FrameTable holds plain pointers, and clearing it frees no frame, so the frames have to go
  // first.
  DeAllocateFrameArray(true);
  FrameTable.clear();
  LUTBlock.reset();
  GammaLUT = nullptr;
  delete Timer;
}

void TCapture::Loaded() {
  vcl::TCustomControl::Loaded();
  if (Designing()) return;
  // The board is selected before any setter runs, because the setters read its model, black level
  // and gains. The window must be in CameraSpecial before SetCapture derives the frame size from
  // it; a size other than the zeroed record's counts as a resize and makes the first frame store.
  VxD = new TVxDCall(this, false);
  VxD->SetSelectFrameGrabber(1);
  SetCamera(DefaultCamera());
  SetCameraSpecial(DefaultCameraSpecial());
  SetCapture(DefaultCapture());
  if (vcl::Application) {
    vcl::Application->OnIdle = [this](vcl::TObject* sender, bool& done) { IdleHandler(sender, done); };
    idle_installed_ = true;
  }
}

void TCapture::SetCamera(const CameraStruct& camera) {
  Camera = camera;
  // Only remembered here and thrown at the end: by then the record is kept and sent and the gamma
  // table is built, so a caller that catches the exception finds the new camera in place.
  const bool refused = Genlock(Camera) && HelivexMode;
  if (Genlock(Camera) && !HelivexMode) {
    // Under genlock the board's own depth replaces the caller's PixelBits: 8 becomes 12 on
    // bmGen2Bits12. With no board, or a model not listed, the caller's value stays.
    switch (GetFrameGrabberModel()) {
      case bmGen1Bits8:
      case bmGen2Bits8:
        Camera.PixelBits = 8;
        break;
      case bmGen1Bits10:
      case bmGen2Bits10:
        Camera.PixelBits = 10;
        break;
      case bmGen1Bits12:
      case bmGen2Bits12:
        Camera.PixelBits = 12;
        break;
      case bmGen2Bits14:
        Camera.PixelBits = 14;
        break;
      default:
        break;
    }
  }
  if (VxD) VxD->SetCamera(Camera);
  MakeGammaLUT(TableDepth(Camera.PixelBits));
  if (refused) throw vcl::Exception("TCapture::SetCamera():  Cannot set SyncSource==ssGenlock with Helivex III");
}

void TCapture::SetCameraSpecial(const CameraSpecialStruct& special) {
  // Refused before anything is kept or sent: a window stored here would make
  // every later SetCapture fail with it, and the driver would hold it.
  RefuseWindowUnfit(special.HorizontalSize, special.VerticalSize);
  CameraSpecial = special;
  CameraSpecial.Integration = false;
  CameraSpecial.IntegrationPolarity = false;
  if (VxD) VxD->SetCameraSpecial(CameraSpecial);
}

void TCapture::SetCapture(const CaptureStruct& capture) {
  CheckCaptures(capture);
  // The record is worked out in the member itself, so every refusal further down has to put this
  // copy back.
  const CaptureStruct old = Capture;
  Capture = capture;
  Capture.MaxHorizontal = CameraSpecial.HorizontalSize;
  Capture.MaxVertical = CameraSpecial.VerticalSize;
  if (FAutoResolution) {
    const bool interlaced =
        Genlock(Camera) && CameraSpecial.TransferMode == transfer_mode::kFrame &&
        (Capture.TriggerType == grabber_wire::kTriggerOut || Capture.TriggerType == grabber_wire::kTriggerVideo);
    Capture.CaptureResolution = interlaced ? 1 : 0;
  }
  // A resolution from outside is held where the shift is defined.
  const int resolution = Capture.CaptureResolution;  // packed: read out before std::clamp binds it
  const int shift = std::clamp(resolution, 0, 31);
  // Each step of resolution halves both sides: a 640 by 480 window at resolution 1 gives frames of
  // 320 by 240.
  Capture.CaptureSize = {Capture.MaxHorizontal >> shift, Capture.MaxVertical >> shift};
  Capture.CaptureLoc = {CameraSpecial.HorizontalStart, CameraSpecial.VerticalStart};

  const bool gen2 = IsGen2(GetFrameGrabberModel());
  const long long black = GetCameraBlack();
  for (int i = 0; i < 4; ++i) {
    const long long b = Capture.CameraBlack[i];
    // Levels come in two scales, told apart by size. A second-generation board takes a value below
    // 512 as 9-bit and spreads it around its own black level, 32 steps for one: with black 8000,
    // 266 becomes 8320. The other branch is the inverse, 8320 back to 266. Values already in the
    // board's scale are left alone.
    if (gen2 && b < 512) {
      Capture.CameraBlack[i] = static_cast<std::int32_t>(std::clamp(black + (b - 256) * 32, 0LL, 0LL + kGen2BlackTop));
    } else if (!gen2 && b > kGen1BlackTop) {
      Capture.CameraBlack[i] =
          static_cast<std::int32_t>(std::clamp((b - black) * 512 / 16384 + 256, 0LL, 0LL + kGen1BlackTop));
    }
  }

  Capture.CaptureMethod = capture_method::kContinuous;
  Capture.CaptureInterval = 1;

  const int gain = gen2 ? GetCameraGain(2) : GetCameraGain1();
  const auto in_use = [this](int input) { return input >= 0 && input < 4 && Capture.CameraInputList[input] != 0; };
  int used = 0;
  for (int i = 0; i < 4; ++i) {
    if (Capture.CameraInputList[i] != 0) {
      ++used;
      // The chosen input is kept if it is listed; otherwise the first listed one takes over. With
      // inputs 1 and 3 listed and 0 chosen, input 1 is taken and then stays, as it is now in use.
      if (!in_use(Capture.CameraInput)) Capture.CameraInput = i;
    }
    Capture.CameraShutter[i] = 0;
    Capture.CameraGain[i] = gain;
    Capture.CameraGainEffect[i] = 1.0;
    Capture.VideoTriggerLevel[i] = 0;
  }
  // An empty list falls back to input 0, so CameraInput is a valid index for the black level
  // comparison below.
  if (used == 0) {
    Capture.CameraInputList[0] = 1;
    Capture.CameraInput = 0;
  }

  Capture.TriggerOutAlways = true;
  Capture.TriggerOutDelay = false;
  Capture.TriggerPolarity = true;
  Capture.TriggerInterval = 1;
  Capture.IntegrateInterval = 1;
  Capture.GainCorrect = false;
  Capture.ReferenceSubtract = false;
  Capture.Convolution = 0;

  const bool resized = !(Capture.CaptureSize == old.CaptureSize);
  // Refused before the driver or the frame store is touched, so the running capture keeps its size
  // and its frames.
  if (resized && Running) {
    Capture = old;
    throw vcl::Exception("Cannot change frame size while Running");
  }
  // A window the buffers cannot hold would be read past their end.
  try {
    RefuseWindowUnfit(Capture.CaptureSize.x, Capture.CaptureSize.y);
  } catch (const EFrameError&) {
    Capture = old;
    throw;
  }
  if (VxD) VxD->SetCapture(Capture);

  if (!resized) {
    const int input = Capture.CameraInput;  // 0..3 by now
    // Only the chosen input counts: a new black level on another input leaves the automatic
    // calibration alone.
    if (input != old.CameraInput || Capture.CameraBlack[input] != old.CameraBlack[input]) DisableAutoCal();
  } else {
    // The old frames are freed before the new ones are requested, so the two stores never need
    // memory together. The price is that a failure must build the old store again, after clearing
    // whatever part of the new one was made.
    DeAllocateFrameArray(true);
    try {
      AllocateFrameArray();
    } catch (const EFrameError&) {
      // No memory for frames of this size: the old size stays, with its store.
      Capture = old;
      if (VxD) VxD->SetCapture(Capture);
      DeAllocateFrameArray(true);
      AllocateFrameArray();
      throw;
    }
  }
}

CaptureSource TCapture::Source() const {
  if (HelivexMode) return {kConsoleFrameBytes, 2, kConsoleSide, kConsoleSide};
  if (!VxD) return {};
  // Only bmGen1Bits8 counts as one byte a sample; other models, bmGen2Bits8 included, count as
  // two.
  return {VxD->CaptureBufferBytes(), GetFrameGrabberModel() == bmGen1Bits8 ? 1 : 2};
}

void TCapture::RefuseWindowUnfit(int width, int height) const {
  std::string refusal = WindowRefusal(width, height, Source());
  // An empty text from WindowRefusal means that the window fits.
  if (!refusal.empty()) throw EFrameError(std::move(refusal), 160);
}

void TCapture::SetTTL(bool level) {
  if (VxD) VxD->SetTTL(level);
}

void TCapture::Message(int id) { ConsoleStatus = LoadText(static_cast<unsigned>(id)); }

bool TCapture::GetOffline() const { return HelivexMode ? !ConsoleOpen : GetFrameGrabberModel() == bmNone; }

std::string TCapture::GetOfflineReason() const {
  if (HelivexMode) return ConsoleStatus;
  return VxD ? VxD->LastMessage : std::string();
}

bool TCapture::GetVSync() const { return HelivexMode ? ConsoleOpen : VSyncState; }

bool TCapture::GetIBP() const { return HelivexMode && ConsoleCameraBlock[238] == '1'; }

std::uint16_t TCapture::GetDriverVersion() const { return VxD ? VxD->DriverVersion : 0; }
int TCapture::GetFrameGrabberModel() const { return VxD ? VxD->FrameGrabberModel : bmNone; }
std::uint16_t TCapture::GetFrameGrabberVersion() const { return VxD ? VxD->FrameGrabberVersion : 0; }
// Without VxD the serial number is 0xFFFF, where the version getters give 0.
std::uint16_t TCapture::GetFrameGrabberSerialNumber() const { return VxD ? VxD->FrameGrabberSerialNumber : 0xFFFF; }
bool TCapture::GetOption4Camera() const { return VxD && VxD->Option4Camera; }
bool TCapture::GetOptionDigitalCamera() const { return VxD && VxD->OptionDigitalCamera; }
bool TCapture::GetOption3() const { return VxD && VxD->Option3; }
bool TCapture::GetOption4() const { return VxD && VxD->Option4; }
int TCapture::GetCameraGain1() const { return VxD ? VxD->CameraGain1 : 0; }
int TCapture::GetCameraGain4() const { return VxD ? VxD->CameraGain4 : 0; }
int TCapture::GetCameraBlack() const { return VxD ? VxD->CameraBlack : 0; }
int TCapture::GetCameraGain(int i) const {
  // An input outside 0..3 gives -1, which differs from the 0 given for a valid input while VxD is
  // null.
  if (i < 0 || i > 3) return -1;
  return VxD ? VxD->GetCameraGain(i) : 0;
}

void Register() { vcl::RegisterComponents<TCapture>("Falcory"); }

}  // namespace components::capture
