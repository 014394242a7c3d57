// The bench's controller found by a TMotor1 on a form, and the commands the
// controller received. The search and the replies come through real reader
// threads, while this thread waits inside the bars' own loops: so this runs
// on a clock that keeps going by itself (testing/kept_time.h), or on the
// real one for a test whose peers are real (the serial ports).
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "sim/motor_controller.h"
#include "tablix/motion/motor1.h"
#include "tablix/trackbars/pump.h"
#include "testing/motor_bench.h"

namespace tablix_test {

class BenchTest : public ::testing::Test {
 protected:
  explicit BenchTest(sim::BenchSettings settings = {},
                     testing_kit::MotorBench::Clock clock = testing_kit::MotorBench::Clock::kKept)
      : bench_(TABLIX_PROGRAM_DIR, Quiet(settings), clock) {
    form_ = new vcl::TForm(nullptr);
    motor1_ = new tablix::TMotor1(form_);
    motor1_->OnOpen = [](vcl::TObject*) {};
    EXPECT_EQ(motor1_->Open(), 1);
  }
  ~BenchTest() override {
    form_->DestroyHandle();
    delete form_;
  }

  // The bars look at no camera frame: frames few and far between, which the
  // clock then need not stop at.
  static sim::BenchSettings Quiet(sim::BenchSettings settings) {
    settings.camera.frame_rate = 0.1;
    return settings;
  }

  sim::MotorController& motor() { return bench_.motor(); }
  // The lines received since the last call, without their "\r".
  std::vector<std::string> Received() { return motor().TakeReceivedText(sim::MotorFront::kUsb); }
  // Pumps until `done`, at most a minute of real time (a bound on a hang).
  template <class Done>
  bool PumpUntil(Done done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < give_up) tablix::PumpOnce();
    return done();
  }

  testing_kit::MotorBench bench_;
  vcl::TApplication app_;
  vcl::TForm* form_ = nullptr;
  tablix::TMotor1* motor1_ = nullptr;
};

}  // namespace tablix_test
