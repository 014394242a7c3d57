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

constexpr std::size_t kMemoryBytes = 31744;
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

std::unique_ptr<CameraConsole> CameraConsole::Start(const BenchSettings& bench, ConsoleSettings settings,
                                                    FrameClock::Mode clock) {
  std::unique_ptr<CameraConsole> console(new CameraConsole(bench, std::move(settings)));
  const std::string name = "Heli3_" + std::to_string(console->settings_.tab);
  console->mapping_ = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMemoryBytes, name.c_str());
  if (!console->mapping_) return nullptr;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {  // another console serves this tab
    SetLastError(ERROR_ALREADY_EXISTS);
    return nullptr;
  }
  console->memory_ = static_cast<std::byte*>(MapViewOfFile(console->mapping_, FILE_MAP_WRITE, 0, 0, kMemoryBytes));
  if (!console->memory_) return nullptr;
  std::byte* camera = console->memory_ + kCameraBlock;
  PutLittleEndian(camera + 226, static_cast<std::uint32_t>(kConsolePixelPitchUm));
  PutLittleEndian(camera + 230, static_cast<std::uint32_t>(kConsolePixelPitchUm));
  camera[238] = std::byte{'0'};
  std::memcpy(console->memory_ + kConsoleBlock + 88, kFirmware, sizeof kFirmware);

  if (!RegisterConsoleClass(&CameraConsole::Procedure)) return nullptr;
  console->window_ = CreateWindow(kClass, kTitle, WS_OVERLAPPED, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
  if (!console->window_) return nullptr;
  SetWindowLongPtr(console->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(console.get()));
  CameraConsole* self = console.get();
  console->clock_ = FrameClock::Start(clock, bench.camera.frame_rate,
                                      [self](std::uint64_t frame, std::uint64_t) { self->OnFrame(frame); });
  if (!console->clock_) return nullptr;
  return console;
}

CameraConsole::~CameraConsole() {
  clock_.reset();
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  if (memory_) UnmapViewOfFile(memory_);
  if (mapping_) CloseHandle(mapping_);
}

LRESULT CameraConsole::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* console = reinterpret_cast<CameraConsole*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (!console) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message == WM_DESTROY) {
    // Gone for good: tell everyone, once.
    console->Announce(kUnsubscribe, 0, 0, false);
    console->subscribers_.clear();
    console->window_ = nullptr;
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
      if (!Find(peer)) subscribers_.push_back({peer, false});
      return settings_.serial;
    case kStart:
    case kStop:
      if (Subscriber* subscriber = Find(peer)) subscriber->started = message == kStart;
      return 0;
    case kUnsubscribe:
    case kClientCloses:
      Remove(peer);
      return 0;
    default:
      return DefWindowProc(window_, message, wParam, lParam);
  }
}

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
  PutBigEndian(memory_ + kConsoleBlock, wanted ? 1 : 0);  // Acquire
  if (!wanted) return;

  // The bench's beam on the console's small sensor: where it meets the bench
  // camera's sensor, scaled to this one.
  BeamSettings beam = bench_.beam;
  beam.centre_x *= static_cast<double>(kConsoleSide) / bench_.camera.width;
  beam.centre_y *= static_cast<double>(kConsoleSide) / bench_.camera.height;
  Exposure exposure;
  exposure.spot = SpotAt(beam, kConsolePixelPitchUm, bench_.bench.table_position_mm);
  exposure.scale = kConsoleGain * std::pow(10.0, -bench_.bench.attenuation);
  exposure.read_noise = bench_.camera.read_noise;
  exposure.max_value = kConsoleMaxValue;
  exposure.seed = std::uint64_t{bench_.camera.noise_seed} << 32 | frame;
  const CaptureGeometry geometry{kConsoleSide, kConsoleSide, 0, 0, 0, /*lens=*/true};
  RenderCapture(geometry, kConsoleSide, kConsoleSide, exposure, memory_);

  const std::uint64_t covered = last_written_frame_ ? frame - last_written_frame_ : 1;
  last_written_frame_ = frame;
  PutBigEndian(memory_ + kConsoleBlock + 80, static_cast<std::uint32_t>(covered));
  ++frames_written_;
  const auto count = static_cast<std::uint32_t>(frame);
  Announce(kSubscribe, count ? count : 1, settings_.tab, true);
}

void CameraConsole::Announce(UINT message, WPARAM wParam, LPARAM lParam, bool started_only) {
  // A subscriber whose window is gone is forgotten.
  std::erase_if(subscribers_, [&](const Subscriber& s) {
    if (started_only && !s.started) return false;
    return !PostMessage(s.window, message, wParam, lParam);
  });
}

}  // namespace sim
