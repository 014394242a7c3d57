// The simulated frame grabber: the board and its driver, served as a device
// (platform/win device_endpoint.h) under the driver's interface class and its
// device names, answering every control code as the board does.
//
// Identify answers the model, version, serial number and DAC values of its
// settings. The FPGA load takes any configuration of 1 to 6000 bytes; until
// one is loaded, and while the board is shut down, a run is refused
// (ERROR_NOT_READY). Settings packets are checked at the door and kept; a
// capture window that does not fit a buffer is refused and the old one kept.
// Three capture buffers with their information blocks, and a display bitmap
// buffer, are shared memory named in the buffer table by 32-bit handles.
//
// The camera runs at its frame rate (OnFrame, driven by a FrameClock). While
// a run is on, every `interval`-th camera frame is captured into the oldest
// buffer the program has handed over (IncrCaptureOk), and the wait request
// completes with "buffer n filled" (0x3402, lParam n). Video sync is reported
// (0x3404) to each new user and whenever it changes; a counted run stops by
// itself after its frames; with a watchdog set, a run not kicked in time
// stops with a capture error (0x3401). The release request ends the waits
// pending (0x3406). The board's TTL output and its 256 bytes of flash memory are read
// and written by their own codes. Notifications wait in a short queue
// when nobody waits; a wait is kept until one comes or it is cancelled.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/win/kernel/device_endpoint.h"
#include "platform/win/kernel/guid.h"
#include "sim/bench_settings.h"
#include "sim/frame_grabber_packets.h"
#include "sim/optical_bench.h"

namespace sim {

// The driver's device-interface class, and its device names on the older
// Windows families.
inline constexpr GUID kFrameGrabberClass = {
    0xF1751146, 0xE162, 0x4384, {0x99, 0x41, 0x86, 0x57, 0xEB, 0x74, 0x92, 0x8A}};
inline constexpr char kFrameGrabberNtName[] = "ZevPCDevice0";
inline constexpr char kFrameGrabber95Name[] = "ZAVID32";

// The capture error a run stopped by the watchdog reports.
inline constexpr std::uint32_t kWatchdogError = 0x0000000A;

class FrameGrabber final : public winlayer::DeviceEndpoint {
 public:
  // Null (last error set) when its buffers cannot be had.
  static std::shared_ptr<FrameGrabber> Make(const BenchSettings& settings, std::shared_ptr<OpticalBench> bench);

  DWORD Create(winlayer::DeviceFile& file) override;
  void Close(winlayer::DeviceFile& file) override;
  void Dispatch(std::shared_ptr<winlayer::DeviceRequest> request) override;
  void Cancel(const std::shared_ptr<winlayer::DeviceRequest>& request) override;
  std::shared_ptr<winlayer::DeviceBuffer> FindBuffer(winlayer::DeviceFile& file, DWORD handle) override;

  // Camera frame `frame` (counted from the camera's start; a step of more than
  // one means frames went by unseen) at `now_ms` of the platform clock.
  void OnFrame(std::uint64_t frame, std::uint64_t now_ms);

  // Lockstep (for tests on the virtual clock): a frame with news for a user
  // who has not asked yet waits for the asking, and a frame whose news was
  // taken returns only once the user asks again (each wait ends when nobody
  // has the board open, or after a second of real time), so whatever the
  // news made the program post is queued before the test moves time on.
  void SetLockstep(bool on);

  // The camera's sync cable (fault injection).
  void SetVideoSync(bool present);

  // What a test can see of the board.
  struct State {
    bool fpga_loaded = false;
    bool shut_down = true;
    bool running = false;
    int captures = 0;
    int ttl_pulses = 0;
    bool ttl_level = false;  // the TTL output's level
    int watchdog_kicks = 0;
    std::uint32_t test_value = 0;
    std::uint32_t window = 0;  // where notifications go
    int open_files = 0;
    std::size_t waits = 0;  // wait requests kept
  };
  State state() const;

  FrameGrabber(const BenchSettings& settings, std::shared_ptr<OpticalBench> bench);

 private:
  using Request = winlayer::DeviceRequest;
  struct Delivery {
    std::shared_ptr<Request> wait;
    Notification note;
  };

  void Control(Request& request);
  // The codes with steps of their own. Those returning bool complete the
  // request, or return false for an input they refuse (Control then
  // completes it as a wrong parameter).
  void Identify(Request& request);
  bool Test(Request& request);
  bool CaptureOk(Request& request);
  bool LoadFpga(Request& request);
  bool Camera(Request& request);
  bool ShutDown(Request& request);
  bool TtlOutput(Request& request);
  bool ReadFlash(Request& request);
  bool WriteFlash(Request& request);
  void Release(Request& request);
  void Capture(Request& request);
  void RunStop(Request& request);
  void Buffers(Request& request);
  void Queue(std::uint32_t message, std::uint32_t lparam);
  std::vector<Delivery> TakeDeliveries();
  void Deliver(std::vector<Delivery> deliveries);
  bool IsSevenHundred() const { return settings_.board.model / 100 == 7; }
  // One capture as the settings stood when its frame came; rendered without
  // the lock, the buffer being the board's alone until it is announced.
  struct Job;
  Job PrepareLocked(int index, std::uint32_t frames, std::uint64_t now_ms) const;
  void Fill(const Job& job);

  const BenchSettings settings_;
  const std::shared_ptr<OpticalBench> bench_;
  const std::size_t buffer_bytes_;
  std::array<std::shared_ptr<winlayer::DeviceBuffer>, 3> capture_;
  std::array<std::shared_ptr<winlayer::DeviceBuffer>, 3> info_;
  std::shared_ptr<winlayer::DeviceBuffer> bitmap_;

  mutable std::mutex mutex_;
  std::condition_variable asked_;                 // a wait came, or the last user left
  State state_;                                   // under mutex_
  std::optional<CameraPacket> camera_;            // under mutex_
  std::optional<CapturePacket> capture_packet_;   // under mutex_
  bool video_sync_;                               // under mutex_
  std::optional<bool> sync_reported_;             // under mutex_
  bool counted_ = false;                          // under mutex_
  std::int64_t frames_left_ = 0;                  // under mutex_
  std::uint64_t last_frame_ = 0;                  // under mutex_
  std::uint64_t frames_since_capture_ = 0;        // under mutex_
  std::uint64_t last_kick_ms_ = 0;                // under mutex_
  std::deque<int> handed_;                        // under mutex_: buffers (0..2) given to the board, oldest first
  std::deque<Notification> notes_;                // under mutex_
  std::deque<std::shared_ptr<Request>> waits_;    // under mutex_
  bool lockstep_ = false;                         // under mutex_
  std::uint64_t delivered_ = 0;                   // under mutex_: notifications handed to waits
  std::array<std::uint8_t, kFlashSize> flash_{};  // under mutex_
};

}  // namespace sim
