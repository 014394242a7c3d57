// A machine with one simulated USB device served by a probe driver, and its
// interface published to user mode, for tests of what the interface
// publisher hands a driver. The probe answers every device control code by
// noting where the I/O manager put the caller's buffers and what they held,
// then writing "RS" at the start of the output.
//
// This header includes no kernel headers, so a test of the user-mode path
// can include the win layer's device headers beside it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace wdm {
class InterfacePublisher;
class LoadedDriver;
class Machine;
class UsbBus;
}  // namespace wdm

namespace wdm_testing {

// One device control request as the probe found it in its IRP. An empty
// vector means the IRP had no such buffer (every buffer the tests pass has
// bytes).
struct SeenControl {
  unsigned long code = 0;
  std::vector<unsigned char> system_buffer;  // AssociatedIrp.SystemBuffer
  std::vector<unsigned char> mdl;            // the memory MdlAddress describes
  std::vector<unsigned char> type3_input;    // Parameters.DeviceIoControl.Type3InputBuffer (METHOD_NEITHER)
  std::vector<unsigned char> user_buffer;    // UserBuffer
};

class ProbeMachine {
 public:
  ProbeMachine();
  ~ProbeMachine();  // shuts down if the test did not
  ProbeMachine(const ProbeMachine&) = delete;
  ProbeMachine& operator=(const ProbeMachine&) = delete;

  // The path a program opens ("" when nothing is published).
  std::string InterfacePath();
  // The device control requests the probe saw so far, in order.
  std::vector<SeenControl> Seen();
  // Unplugs the device, withdraws the interface and unloads the probe;
  // returns the pool blocks left.
  std::size_t Shutdown();

 private:
  std::unique_ptr<wdm::Machine> machine_;
  wdm::LoadedDriver* driver_ = nullptr;
  std::unique_ptr<wdm::UsbBus> bus_;
  std::unique_ptr<wdm::InterfacePublisher> publisher_;
  bool shut_down_ = false;
};

}  // namespace wdm_testing
