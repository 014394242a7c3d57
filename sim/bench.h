// The simulated optical bench as one object: the shared state (table and
// filter wheels), the camera with the beam it sees, the frame grabber (and
// the further boards the settings ask for, each under its own interface path,
// all seeing the same camera),
// registered as the driver's device so that programs find it with the
// setup-API functions and open it by its path or its device names, and the
// motor controller that moves the table and turns the wheels, registered as
// its USB device (motor_device.h) and as two serial ports (motor_serial.h). The
// program beam-sim serves it to other processes; a test may run it in its own
// process (with a kTimer clock and lockstep on the virtual clock).
//
//   auto bench = sim::Bench::Start(settings, {});
//   ... programs open bench->device_path() ...
//   bench.reset();   // the camera stops, the device goes away
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/kernel/device_endpoint.h"
#include "sim/bench_settings.h"
#include "sim/frame_clock.h"
#include "sim/frame_grabber.h"
#include "sim/motor_controller.h"
#include "sim/motor_serial.h"
#include "sim/optical_bench.h"

namespace sim {

struct BenchOptions {
  FrameClock::Mode clock = FrameClock::Mode::kThread;
  bool lockstep = false;  // see FrameGrabber::SetLockstep
};

class Bench {
 public:
  // Null with the last error set when a device cannot be registered.
  static std::unique_ptr<Bench> Start(const BenchSettings& settings, BenchOptions options);
  ~Bench();  // stops the camera and the motor controller, then withdraws the devices
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  const BenchSettings& settings() const { return settings_; }
  OpticalBench& optical_bench() { return *optical_bench_; }
  FrameGrabber& frame_grabber() { return *frame_grabber_; }
  const std::string& device_path() const { return interface_->path(); }
  // Board `index` (0: the first) of board_count().
  std::size_t board_count() const { return 1 + more_grabbers_.size(); }
  FrameGrabber& frame_grabber(std::size_t index) {
    return index == 0 ? *frame_grabber_ : *more_grabbers_.at(index - 1);
  }
  const std::string& device_path(std::size_t index) const {
    return index == 0 ? interface_->path() : more_interfaces_.at(index - 1)->path();
  }
  MotorController& motor() { return *motor_; }
  const std::string& motor_device_path() const { return motor_interface_->path(); }
  const MotorSerialPorts& motor_ports() const { return *motor_ports_; }

 private:
  explicit Bench(const BenchSettings& settings) : settings_(settings) {}

  const BenchSettings settings_;
  std::shared_ptr<OpticalBench> optical_bench_;
  std::shared_ptr<FrameGrabber> frame_grabber_;
  std::unique_ptr<winlayer::DeviceInterface> interface_;
  std::vector<std::shared_ptr<FrameGrabber>> more_grabbers_;
  std::vector<std::unique_ptr<winlayer::DeviceInterface>> more_interfaces_;
  std::unique_ptr<FrameClock> clock_;
  std::shared_ptr<MotorController> motor_;
  std::unique_ptr<winlayer::DeviceInterface> motor_interface_;
  std::unique_ptr<MotorSerialPorts> motor_ports_;
};

}  // namespace sim
