// The bench's controller in the test's process, the application object
// that runs the readers' hand-overs, and a wait for a hand-over: a reader is
// a real thread, so the test gives it real time (bounded) to hand its line
// over before the virtual clock moves on.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "platform/vcl/synchronize.h"
#include "testing/motor_bench.h"

namespace tablix_test {

inline bool AwaitHandOver(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < give_up) {
    vcl::CheckSynchronize();
    if (vcl::Application) vcl::Application->ProcessMessages();
    if (done()) return true;
    std::this_thread::yield();
  }
  return done();
}

class TransportTest : public ::testing::Test {
 protected:
  explicit TransportTest(testing_kit::MotorBench::Clock clock = testing_kit::MotorBench::Clock::kVirtual,
                         sim::BenchSettings settings = {})
      : bench_(TABLIX_PROGRAM_DIR, settings, clock) {}

  sim::MotorController& motor() { return bench_.motor(); }

  testing_kit::MotorBench bench_;
  vcl::TApplication app_;
};

}  // namespace tablix_test
