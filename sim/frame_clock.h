// The camera's frame clock: calls a tick at every frame of the camera, on the
// platform clock (so a test's virtual clock drives it too).
//
//   kThread  a thread of its own that waits for each frame's time; what a
//            bench serving other processes uses.
//   kTimer   a timer of the thread that starts the clock, run by that
//            thread's message pump (WM_TIMER); a test on the virtual clock
//            then sees every frame happen inside its own pump, in order.
//
// A tick gets the camera's frame number (counted from the start; frames the
// tick could not keep up with are skipped over, as a camera does not wait)
// and the clock's time in milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace sim {

class FrameClock {
 public:
  using Tick = std::function<void(std::uint64_t frame, std::uint64_t now_ms)>;
  enum class Mode { kThread, kTimer };

  // Null when no thread or timer can be had. A kTimer clock must be
  // destroyed on the thread that started it.
  static std::unique_ptr<FrameClock> Start(Mode mode, double frames_per_second, Tick tick);
  virtual ~FrameClock() = default;
};

}  // namespace sim
