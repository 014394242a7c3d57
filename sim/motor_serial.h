// The serial form of the bench's motor controller: one pseudo-terminal per
// axis, each the port of an older single-axis controller, registered as
// COMn under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM (the ports the settings
// name), with modem lines (platform/win pty_modem_lines.h): CTS off while the
// axis moves, DSR on while the controller has power; an RTS pulse resets the
// controller, raising DTR stops its axis. A thread of its own carries the
// bytes both ways and watches the lines.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "sim/motor_controller.h"

namespace sim {

class MotorSerialPorts {
 public:
  // Null with the last error set when a pseudo-terminal, its lines or its
  // registration cannot be had.
  static std::unique_ptr<MotorSerialPorts> Start(std::shared_ptr<MotorController> controller,
                                                 const MotorSettings& settings);
  ~MotorSerialPorts();  // withdraws the ports and stops the thread
  MotorSerialPorts(const MotorSerialPorts&) = delete;
  MotorSerialPorts& operator=(const MotorSerialPorts&) = delete;

  // "COM3" and the device path of the table's port; the wheels' likewise.
  const std::string& port_name(MotorAxis axis) const;
  const std::string& device_path(MotorAxis axis) const;

 private:
  struct Port;
  explicit MotorSerialPorts(std::shared_ptr<MotorController> controller);
  void Run();

  const std::shared_ptr<MotorController> controller_;
  std::unique_ptr<Port> x_;
  std::unique_ptr<Port> y_;
  int stop_fd_ = -1;  // an eventfd that ends the thread
  std::thread thread_;
};

}  // namespace sim
