// The USB form of the bench's motor controller as a device (platform/win
// device_endpoint.h), registered under the controller's interface class and
// the device name "UsbMotor0": the way the Motor1 library (sim/motor1) finds
// and talks to it, from this process or another.
//
// What it speaks is in motor_wire.h. Besides its control requests it takes
// plain writes (one command line per packet, as the vantrel library and the
// "\\.\UsbMotorN" names send them) and reads (the answer bytes as a stream; a
// read waits until some come, and fails when the controller loses power).
#pragma once

#include <memory>

#include "platform/win/kernel/device_endpoint.h"
#include "sim/motor_controller.h"
#include "sim/motor_wire.h"

namespace sim {

class MotorDevice final : public winlayer::DeviceEndpoint {
 public:
  explicit MotorDevice(std::shared_ptr<MotorController> controller) : controller_(std::move(controller)) {}

  DWORD Create(winlayer::DeviceFile& file) override;
  void Close(winlayer::DeviceFile& file) override;
  void Dispatch(std::shared_ptr<winlayer::DeviceRequest> request) override;
  void Cancel(const std::shared_ptr<winlayer::DeviceRequest>& request) override;

 private:
  const std::shared_ptr<MotorController> controller_;
};

}  // namespace sim
