// The simulated bench with its motor controller, in the test's process and on
// a virtual clock (or one that keeps going by itself, kept_time.h, for tests
// whose thread blocks in the code under test; or the real one, for tests
// whose peers are real: the serial ports' pseudo-terminals), and the program folder pointed at the build's, where
// LoadLibrary("Motor1.dll") finds libmotor1.so (the layer lower-cases module names). Header only; a test that uses
// it links sim.
//
//   testing_kit::MotorBench bench(MOTOR1_PROGRAM_DIR);
//   bench.motor().SetFault(sim::MotorFault::kStuckX);
//   ... load Motor1, talk to the controller, pump ...
//
// It ends in the safe order: the Motor1 library's link (when loaded) is
// closed, so its thread no longer waits on the clock, then the bench, then
// the clock.
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win/module.h"
#include "sim/bench.h"
#include "testing/kept_time.h"
#include "testing/message_pump.h"

namespace testing_kit {

class MotorBench {
 public:
  enum class Clock { kVirtual, kKept, kReal };
  static constexpr double kRealClockSpeedUp = 10.0;

  explicit MotorBench(const std::string& program_dir, sim::BenchSettings settings = {}, Clock clock = Clock::kVirtual) {
    if (clock == Clock::kVirtual) time_.emplace(1000);
    if (clock == Clock::kKept) kept_.emplace(1000);
    // On the real clock a move would take a real table's seconds; unless the
    // test chose a speed, the motors run faster (motor().SetSpeedUp(1) for a
    // test that must catch a move under way).
    if (clock == Clock::kReal && settings.motor.speed_up == 1.0) settings.motor.speed_up = kRealClockSpeedUp;
    ::setenv("WIN_LAYER_PROGRAM_DIR", program_dir.c_str(), 1);
    settings_ = settings;
    StartAgain();
  }
  ~MotorBench() {
    if (HMODULE motor1 = GetModuleHandle("Motor1.dll")) {
      if (FARPROC close = GetProcAddress(motor1, "_Motor1Close")) winlayer::ProcAs<void (*)()>(close)();
    }
    bench_.reset();
    ::unsetenv("WIN_LAYER_PROGRAM_DIR");
  }
  MotorBench(const MotorBench&) = delete;
  MotorBench& operator=(const MotorBench&) = delete;

  // Returns once some thread waits on the clock until `deadline` (a worker
  // that has just started, or gone back to its wait), so that moving the
  // clock there wakes it.
  void AwaitWaiter(std::uint64_t deadline) {
    while (time_->clock().NextWaitDeadline() != deadline) std::this_thread::yield();
  }

  // The bench goes away (its devices with it), as when its program ends; a
  // new one then starts as the program started anew: motors at home.
  void Stop() { bench_.reset(); }
  void StartAgain() {
    bench_ = sim::Bench::Start(settings_, {sim::FrameClock::Mode::kTimer, /*lockstep=*/false});
    EXPECT_TRUE(bench_) << "the bench did not start";
  }

  sim::Bench& bench() { return *bench_; }
  sim::MotorController& motor() { return bench_->motor(); }
  VirtualTime& time() { return *time_; }
  KeptTime& kept() { return *kept_; }

 private:
  std::optional<VirtualTime> time_;  // first in, last out
  std::optional<KeptTime> kept_;
  sim::BenchSettings settings_;
  std::unique_ptr<sim::Bench> bench_;
};

}  // namespace testing_kit
