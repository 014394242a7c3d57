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
//            at 88, the frame state at 12: 2 on every frame, 4 once
//            calibrated; the calibration result at 20, 1 once calibrated; the
//            frame's mean at 84), the camera block (the sensor's width and
//            height big-endian at 6 and 8, the pixel pitch in micrometres at
//            226 and 230, little-endian) and reserved bytes;
//   memory   "HIIICommand", 1,024 bytes: the camera block after a subscription
//            or a selection, the serial list after 0x53B, the setup file's
//            name before 0x538 (written by the subscriber).
//
// Requests, sent with the subscriber's window in wParam:
//   0x52E subscribe; the answer is the camera's serial number (0: no camera)
//   0x52F calibrate: from then on the frames are dark-subtracted (signed,
//         noise around 0); posts 0x53D (calibration finished) to the caller
//   0x530 start: send this subscriber every new frame
//   0x531 stop
//   0x532 / 0x534 unsubscribe (0x534: the subscriber closes)
//   0x536 select the camera of serial lParam: 1 and a posted 0x536 (serial,
//         tab) when it is this console's, else 0
//   0x537 menus locked (lParam 0) or free (1); 0x538 load the setup file named
//   in "HIIICommand"; 0x539 / 0x53A pixel / gain correction on (1) or off (0);
//   0x53B write the serial list; 0x53C the gain factor. Each of these tells
//   `said` what it did ("menus locked", "setup file NAME", ...).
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
#include <string>
#include <vector>

#include "platform/win/kernel/windef.h"
#include "sim/bench_settings.h"
#include "sim/frame_clock.h"

namespace sim {

struct ConsoleSettings {
  int tab = 1;                                   // names the frame memory
  std::int32_t serial = 1001;                    // the camera's serial number; 0: no camera
  std::function<void()> closed;                  // called once the console's window is gone
  std::string serial_list;                       // the answer to 0x53B; empty: the serial number
  std::function<void(const std::string&)> said;  // what a command did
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
  bool calibrated() const { return calibrated_; }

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
  void WriteCommandText(const std::string& text);
  void Say(const std::string& what) const;

  const BenchSettings bench_;
  ConsoleSettings settings_;
  HWND window_ = nullptr;
  HANDLE mapping_ = nullptr;
  std::byte* memory_ = nullptr;
  HANDLE command_mapping_ = nullptr;
  std::byte* command_ = nullptr;
  bool calibrated_ = false;
  std::unique_ptr<FrameClock> clock_;
  std::vector<Subscriber> subscribers_;
  std::uint64_t last_written_frame_ = 0;
  std::uint32_t frames_written_ = 0;
};

}  // namespace sim
