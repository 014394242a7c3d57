/*
 * Renders the bench's beam as small camera frames into shared memory and tells subscribed windows
 * when each one is ready. Start builds the memory, the window and finally the clock. From then on
 * each clock tick goes to OnFrame, which writes a frame and posts it through Announce, while
 * requests enter by Procedure and are carried out in Handle. The two paths meet in subscribers_
 * and calibrated_, which Handle changes and OnFrame reads at its next tick. No lock guards these,
 * so ticks and messages must arrive on the same thread.
 */
#include "sim/camera_console.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/win/kernel/last_error.h"
#include "platform/win/post.h"
#include "platform/win/shared_memory.h"
#include "platform/win/window.h"
#include "platform/win/window_class.h"
#include "sim/beam_model.h"
#include "sim/frame_render.h"

namespace sim {
namespace {

constexpr char kClass[] = "TLogoAppForm";
constexpr char kTitle[] = "HeliVex III Control Console";
constexpr UINT kSubscribe = 0x052E;  // also the frame announcement
constexpr UINT kStart = 0x0530;
constexpr UINT kStop = 0x0531;
constexpr UINT kUnsubscribe = 0x0532;  // also the closing announcement
constexpr UINT kClientCloses = 0x0534;
constexpr UINT kCalibrate = 0x052F;
constexpr UINT kSelectSerial = 0x0536;  // also the selection announcement
constexpr UINT kMenuLock = 0x0537;
constexpr UINT kSetupFile = 0x0538;
constexpr UINT kPixelCorrection = 0x0539;
constexpr UINT kGainCorrection = 0x053A;
constexpr UINT kSerialList = 0x053B;
constexpr UINT kGainFactor = 0x053C;
constexpr UINT kCalibrationDone = 0x053D;
constexpr char kCommandName[] = "HIIICommand";
constexpr std::size_t kCommandBytes = 1024;
// Calibrated, the camera sits this far above its dark level so that the
// noise is not clipped, and the console takes it off again.
constexpr int kCalibratedDark = 16;

constexpr std::size_t kMemoryBytes = 31744;
// Two bytes per pixel: 2 × 124 × 124 = 30752. The camera block follows 256 bytes later at 31008
// and ends at 31264, which leaves 480 of the 31744 bytes spare.
constexpr std::size_t kConsoleBlock = 2 * kConsoleSide * kConsoleSide;
constexpr std::size_t kCameraBlock = kConsoleBlock + 256;
static_assert(kConsoleBlock == 30752 && kCameraBlock == 31008);
constexpr char kFirmware[8] = {'S', 'I', 'M', ' ', '1', '.', '0', '0'};
// The console's own share of the bench's light (it sees the beam through no
// filter wheel), so that the spot fills a good part of its 14-bit range.
constexpr double kConsoleGain = 0.8;

void PutBigEndian(std::byte* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::byte>(value >> (24 - 8 * i));
}
void PutLittleEndian(std::byte* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::byte>(value >> (8 * i));
}
void PutBigEndian16(std::byte* at, std::uint16_t value) {
  at[0] = static_cast<std::byte>(value >> 8);
  at[1] = static_cast<std::byte>(value);
}

// The static is initialised at the first call only, so a second console in the same process reuses
// the class. A failed registration is remembered too and is not tried again.
bool RegisterConsoleClass(WNDPROC procedure) {
  static const bool registered = [procedure] {
    WNDCLASS window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = kClass;
    return RegisterClass(&window_class) != 0;
  }();
  return registered;
}

}  // namespace

CameraConsole::CameraConsole(const BenchSettings& bench, ConsoleSettings settings)
    : bench_(bench), settings_(std::move(settings)) {}

// Every early return drops the unique_ptr, and the destructor then releases whatever had been made
// by that point, so no step needs a cleanup of its own.
std::unique_ptr<CameraConsole> CameraConsole::Start(const BenchSettings& bench, ConsoleSettings settings,
                                                    FrameClock::Mode clock) {
  std::unique_ptr<CameraConsole> console(new CameraConsole(bench, std::move(settings)));
  const std::string name = "Heli3_" + std::to_string(console->settings_.tab);
  console->mapping_ = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMemoryBytes, name.c_str());
  if (!console->mapping_) return nullptr;
  // Creating a mapping under a name in use still succeeds and returns a handle; only the last
  // error tells the difference, so it must be read before another call can change it.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {  // another console serves this tab
    SetLastError(ERROR_ALREADY_EXISTS);
    return nullptr;
  }
  console->memory_ = static_cast<std::byte*>(MapViewOfFile(console->mapping_, FILE_MAP_WRITE, 0, 0, kMemoryBytes));
  if (!console->memory_) return nullptr;
  std::byte* camera = console->memory_ + kCameraBlock;
  PutBigEndian16(camera + 6, kConsoleSide);
  PutBigEndian16(camera + 8, kConsoleSide);
  PutLittleEndian(camera + 226, static_cast<std::uint32_t>(kConsolePixelPitchUm));
  PutLittleEndian(camera + 230, static_cast<std::uint32_t>(kConsolePixelPitchUm));
  camera[238] = std::byte{'0'};
  std::memcpy(console->memory_ + kConsoleBlock + 88, kFirmware, sizeof kFirmware);

  // Shared with every console and subscriber: it may exist already.
  console->command_mapping_ =
      CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kCommandBytes, kCommandName);
  if (!console->command_mapping_) return nullptr;
  console->command_ =
      static_cast<std::byte*>(MapViewOfFile(console->command_mapping_, FILE_MAP_WRITE, 0, 0, kCommandBytes));
  if (!console->command_) return nullptr;

  if (!RegisterConsoleClass(&CameraConsole::Procedure)) return nullptr;
  console->window_ = CreateWindow(kClass, kTitle, WS_OVERLAPPED, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
  if (!console->window_) return nullptr;
  // Messages that arrive while CreateWindow is still running find no pointer here, and Procedure
  // gives them the default handling.
  SetWindowLongPtr(console->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(console.get()));
  CameraConsole* self = console.get();
  // The clock comes last because a tick writes through memory_. Its callback holds a plain
  // pointer, which stays good when the unique_ptr is moved, and the destructor stops the clock
  // first.
  console->clock_ = FrameClock::Start(clock, bench.camera.frame_rate,
                                      [self](std::uint64_t frame, std::uint64_t) { self->OnFrame(frame); });
  if (!console->clock_) return nullptr;
  return console;
}

// The order matters: with the clock stopped, no tick can write into unmapped memory. DestroyWindow
// then runs the WM_DESTROY branch of Procedure while the subscriber list still exists. A window
// closed earlier has already set window_ to null and is skipped.
CameraConsole::~CameraConsole() {
  clock_.reset();
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  if (memory_) UnmapViewOfFile(memory_);
  if (mapping_) CloseHandle(mapping_);
  if (command_) UnmapViewOfFile(command_);
  if (command_mapping_) CloseHandle(command_mapping_);
}

LRESULT CameraConsole::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* console = reinterpret_cast<CameraConsole*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (!console) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message == WM_DESTROY) {
    // Gone for good: tell everyone, once.
    console->Announce(kUnsubscribe, 0, 0, false);
    console->subscribers_.clear();
    console->window_ = nullptr;
    // With the pointer cleared, whatever the window still receives gets the default handling
    // instead of reaching Handle.
    SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
    if (console->settings_.closed) console->settings_.closed();
    return 0;
  }
  return console->Handle(message, wParam, lParam);
}

LRESULT CameraConsole::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND peer = reinterpret_cast<HWND>(wParam);
  switch (message) {
    case kSubscribe:
      if (settings_.serial == 0 || !peer || !IsWindow(peer)) return 0;
      // A window that subscribes again keeps its entry and its started flag, so it is not sent
      // frames twice.
      if (!Find(peer)) subscribers_.push_back({peer, false});
      std::memcpy(command_, memory_ + kCameraBlock, 256);
      return settings_.serial;
    case kSelectSerial:
      if (settings_.serial == 0 || lParam != settings_.serial || !peer || !IsWindow(peer)) return 0;
      if (!Find(peer)) subscribers_.push_back({peer, false});
      std::memcpy(command_, memory_ + kCameraBlock, 256);
      PostMessage(peer, kSelectSerial, static_cast<WPARAM>(settings_.serial), settings_.tab);
      return 1;
    case kCalibrate:
      // A caller that has not subscribed neither calibrates nor gets the completion message. The
      // flag is shared by all subscribers and is never cleared again.
      if (!Find(peer)) return 0;
      calibrated_ = true;
      Say("calibrated");
      PostMessage(peer, kCalibrationDone, 0, 0);
      return 0;
    case kMenuLock:
      Say(lParam == 0 ? "menus locked" : "menus free");
      return 0;
    case kSetupFile: {
      // The name is the subscriber's text: at most what fits before the end.
      const auto* text = reinterpret_cast<const char*>(command_);
      Say("setup file " + std::string(text, strnlen(text, kCommandBytes - 1)));
      return 0;
    }
    case kPixelCorrection:
      Say(lParam ? "pixel correction on" : "pixel correction off");
      return 0;
    case kGainCorrection:
      Say(lParam ? "gain correction on" : "gain correction off");
      return 0;
    case kGainFactor:
      Say("gain factor " + std::to_string(lParam));
      return 0;
    case kSerialList:
      WriteCommandText(settings_.serial_list.empty() ? std::to_string(settings_.serial) : settings_.serial_list);
      return 0;
    case kStart:
    case kStop:
      // A start from an unknown window is ignored. A stop keeps the entry, so that window is still
      // told when the console closes.
      if (Subscriber* subscriber = Find(peer)) subscriber->started = message == kStart;
      return 0;
    case kUnsubscribe:
    case kClientCloses:
      Remove(peer);
      return 0;
    default:
      // WM_CLOSE ends up here: the default handling destroys the window, which leads to WM_DESTROY
      // in Procedure.
      return DefWindowProc(window_, message, wParam, lParam);
  }
}

// The pointer refers into the vector, so it is good only until a subscriber is added or removed.
CameraConsole::Subscriber* CameraConsole::Find(HWND peer) {
  auto it =
      std::find_if(subscribers_.begin(), subscribers_.end(), [peer](const Subscriber& s) { return s.window == peer; });
  return it == subscribers_.end() ? nullptr : &*it;
}

void CameraConsole::Remove(HWND peer) {
  std::erase_if(subscribers_, [peer](const Subscriber& s) { return s.window == peer; });
}

void CameraConsole::OnFrame(std::uint64_t frame) {
  const bool wanted =
      std::any_of(subscribers_.begin(), subscribers_.end(), [](const Subscriber& s) { return s.started; });
  // Written on idle ticks too, so the word falls to 0 at the first tick after the last stop while
  // the frame itself stays untouched.
  PutBigEndian(memory_ + kConsoleBlock, wanted ? 1 : 0);  // Acquire
  if (!wanted) return;

  // The bench's beam on the console's small sensor: where it meets the bench
  // camera's sensor, scaled to this one.
  BeamSettings beam = bench_.beam;
  // With the default bench, 428 × 124 / 752 gives about 70.6 and 272 × 124 / 544 gives 62.
  beam.centre_x *= static_cast<double>(kConsoleSide) / bench_.camera.width;
  beam.centre_y *= static_cast<double>(kConsoleSide) / bench_.camera.height;
  Exposure exposure;
  exposure.spot = SpotAt(beam, kConsolePixelPitchUm, bench_.bench.table_position_mm);
  // Optical density is a power of ten: a density of 2 leaves 0.8 × 0.01 = 0.008 of the light.
  exposure.scale = kConsoleGain * std::pow(10.0, -bench_.bench.attenuation);
  exposure.read_noise = bench_.camera.read_noise;
  exposure.pedestal = calibrated_ ? kCalibratedDark : 0.0;
  exposure.max_value = kConsoleMaxValue;
  // The noise seed fills the upper half and the frame number the lower, so noise differs from
  // frame to frame yet repeats for the same pair.
  exposure.seed = std::uint64_t{bench_.camera.noise_seed} << 32 | frame;
  const CaptureGeometry geometry{kConsoleSide, kConsoleSide, 0, 0, 0, /*lens=*/true};
  RenderCapture(geometry, kConsoleSide, kConsoleSide, exposure, memory_);
  double sum = 0;
  for (std::size_t at = 0; at < kConsoleBlock; at += 2) {
    std::int16_t pixel;
    std::memcpy(&pixel, memory_ + at, 2);
    if (calibrated_) {
      // A rendered 10 becomes -6, hence the signed type. The sum below uses the corrected pixels,
      // so the mean matches what subscribers read.
      pixel = static_cast<std::int16_t>(pixel - kCalibratedDark);
      std::memcpy(memory_ + at, &pixel, 2);
    }
    sum += pixel;
  }
  PutBigEndian(memory_ + kConsoleBlock + 12, calibrated_ ? 2 | 4 : 2);
  PutBigEndian(memory_ + kConsoleBlock + 20, calibrated_ ? 1 : 0);
  // The mean is cut toward zero, so -1.5 is stored as -1. It passes through a signed integer
  // because converting a negative double straight to unsigned is undefined.
  PutBigEndian(memory_ + kConsoleBlock + 84,
               static_cast<std::uint32_t>(static_cast<std::int32_t>(sum / (kConsoleSide * kConsoleSide))));

  // Zero means nothing has been written yet and counts as 1. After a pause the gap shows: last
  // written 10, now 14, gives 4.
  const std::uint64_t covered = last_written_frame_ ? frame - last_written_frame_ : 1;
  last_written_frame_ = frame;
  PutBigEndian(memory_ + kConsoleBlock + 80, static_cast<std::uint32_t>(covered));
  ++frames_written_;
  const auto count = static_cast<std::uint32_t>(frame);
  // Posted after the pixels and the console block are complete. A count whose low 32 bits are 0 is
  // sent as 1.
  Announce(kSubscribe, count ? count : 1, settings_.tab, true);
}

void CameraConsole::WriteCommandText(const std::string& text) {
  // Text over 1023 characters is cut so that the terminator still fits.
  const std::size_t length = std::min(text.size(), kCommandBytes - 1);
  std::memcpy(command_, text.data(), length);
  command_[length] = std::byte{0};
}

void CameraConsole::Say(const std::string& what) const {
  if (settings_.said) settings_.said(what);
}

void CameraConsole::Announce(UINT message, WPARAM wParam, LPARAM lParam, bool started_only) {
  // A subscriber whose window is gone is forgotten.
  std::erase_if(subscribers_, [&](const Subscriber& s) {
    if (started_only && !s.started) return false;
    // Posting inside the predicate sends the message once per subscriber, and a failed post
    // removes the entry in the same pass.
    return !PostMessage(s.window, message, wParam, lParam);
  });
}

}  // namespace sim
