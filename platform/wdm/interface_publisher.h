// Publishes the device interfaces a machine's drivers enable through the win
// layer's device I/O (platform/win/kernel/device_endpoint.h), so that a program's
// CreateFile on the published path, and ReadFile, WriteFile, DeviceIoControl,
// CancelIo and CloseHandle on the handle, reach the driver as the IRPs the
// user-mode I/O manager builds (user_io.h). This process and others of the
// same layer home find the interfaces with the setup-API functions.
//
//   wdm::Machine machine;  ... load the driver, make a bus ...
//   wdm::InterfacePublisher publisher(machine);   // from now on, and while it lives
//
// Requests run on threads of the publisher, so a driver that blocks (a control
// transfer waiting for its device) holds up only its own caller. Statuses
// become Win32 errors at this boundary (win32_status.h).
//
// Every transfer method reaches the driver as the I/O manager would build it
// (user_io.h) from the buffers the win layer hands over, which are copies in
// this process of the caller's: a METHOD_BUFFERED code gets one system buffer
// with the input, whose output part starts zeroed; a direct method gets the
// input in a system buffer and the output buffer, holding what the caller put
// there, described by an MDL (so the data of a bulk write or a host-to-device
// request by control code reaches the device); METHOD_NEITHER gets the input as
// Type3InputBuffer and that output buffer as UserBuffer. What the driver leaves
// in the output, up to the information count, goes back to the caller.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/wdm/machine.h"
#include "platform/win/kernel/device_endpoint.h"

namespace wdm {

namespace internal {
class DispatchPool;
class EndpointLink;
}  // namespace internal

class InterfacePublisher final : public InterfaceObserver {
 public:
  // Publishes the interfaces enabled now and follows the changes.
  explicit InterfacePublisher(Machine& machine);
  // Withdraws every publication; handles of this process stay open but fail.
  ~InterfacePublisher() override;
  InterfacePublisher(const InterfacePublisher&) = delete;
  InterfacePublisher& operator=(const InterfacePublisher&) = delete;

  // The path CreateFile takes for the machine interface `user_path`, "" when
  // it is not published.
  std::string PublishedPath(const std::string& user_path);
  // Returns when every request handed over so far has gone to its driver
  // (it may still be pending there).
  void WaitIdle();

  void InterfaceEnabled(const GUID& interface_class, const std::string& user_path) override;
  void InterfaceDisabled(const GUID& interface_class, const std::string& user_path) override;
  void InterfaceRemoved(const GUID& interface_class, const std::string& user_path) override;

 private:
  Machine& machine_;
  std::unique_ptr<internal::DispatchPool> pool_;
  std::shared_ptr<internal::EndpointLink> link_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<winlayer::DeviceInterface>> published_;  // by machine path
};

}  // namespace wdm
