// The camera console of the bench: the outside program that owns the console
// camera (a 124 x 124 sensor looking at the bench's beam) and serves its
// frames to the programs that subscribe to it, by window messages and a named
// shared memory, as the real console does.
//
//   window   class "TLogoAppForm", title "HeliVex III Control Console";
//   memory   "Heli3_<tab>", 31,744 bytes: the frame (124 x 124 signed 16-bit
//            pixels, little-endian, top row first), the console block (256
//            bytes of big-endian 32-bit words: Acquire at 0, the camera frames
//            since the previous frame in the memory at 80, the firmware text
//            at 88), the camera block (the pixel pitch in micrometres at 226
//            and 230, little-endian) and reserved bytes.
//
// Requests, sent with the subscriber's window in wParam:
//   0x52E subscribe; the answer is the camera's serial number (0: no camera)
//   0x530 start: send this subscriber every new frame
//   0x531 stop
//   0x532 / 0x534 unsubscribe (0x534: the subscriber closes)
// To each started subscriber it posts 0x52E (running frame count, tab) after
// writing a frame; a frame is written only while someone is started, so the
// memory holds still for a subscriber that has stopped to read it. When the
// console closes it posts 0x532 to every subscriber.
//
//   auto console = sim::CameraConsole::Start(bench_settings, {.tab = 1, .serial = 1001}, FrameClock::Mode::kTimer);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/windef.h"
#include "sim/bench_settings.h"
#include "sim/frame_clock.h"

namespace sim {

struct ConsoleSettings {
  int tab = 1;                   // names the frame memory
  std::int32_t serial = 1001;    // the camera's serial number; 0: no camera
  std::function<void()> closed;  // called once the console's window is gone
};

inline constexpr int kConsoleSide = 124;
inline constexpr double kConsolePixelPitchUm = 10.0;
inline constexpr int kConsoleMaxValue = 16383;  // 14-bit pixels

class CameraConsole {
 public:
  // On the calling thread, which must pump messages (a kTimer clock runs
  // there too). Null with the last error set when the window or the frame
  // memory cannot be made.
  static std::unique_ptr<CameraConsole> Start(const BenchSettings& bench, ConsoleSettings settings,
                                              FrameClock::Mode clock);
  ~CameraConsole();  // closes the window (telling the subscribers) and withdraws the memory
  CameraConsole(const CameraConsole&) = delete;
  CameraConsole& operator=(const CameraConsole&) = delete;

  HWND window() const { return window_; }
  int tab() const { return settings_.tab; }
  std::int32_t serial() const { return settings_.serial; }
  // Frames written into the memory so far.
  std::uint32_t frames_written() const { return frames_written_; }
  std::size_t subscribers() const { return subscribers_.size(); }

 private:
  struct Subscriber {
    HWND window;
    bool started;
  };

  CameraConsole(const BenchSettings& bench, ConsoleSettings settings);
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  Subscriber* Find(HWND window);
  void Remove(HWND window);
  void OnFrame(std::uint64_t frame);
  void Announce(UINT message, WPARAM wParam, LPARAM lParam, bool started_only);

  const BenchSettings bench_;
  ConsoleSettings settings_;
  HWND window_ = nullptr;
  HANDLE mapping_ = nullptr;
  std::byte* memory_ = nullptr;
  std::unique_ptr<FrameClock> clock_;
  std::vector<Subscriber> subscribers_;
  std::uint64_t last_written_frame_ = 0;
  std::uint32_t frames_written_ = 0;
};

}  // namespace sim
