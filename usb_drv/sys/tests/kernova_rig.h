// A machine with Kernova loaded, a USB bus to plug simulated devices into,
// and the user-mode side of a test: open an interface path, read, write,
// send control codes. Shared by the driver's tests and its fuzz target.
//
//   kernova_testing::Rig rig;
//   const int port = rig.Plug(kernova_testing::BulkDevice());
//   kernova_testing::Handle pipe;
//   rig.Open(rig.InterfacePath(port) + "\\PIPE00", &pipe);
//   auto read = rig.ReadAsync(pipe, buffer, 64);
//   ... read->Wait() ...
//   rig.Close(pipe);
//   EXPECT_EQ(rig.Shutdown(), 0u);   // devices unplugged, driver unloaded, leaks counted
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/wdm/machine.h"
#include "platform/wdm/usb_bus.h"
#include "platform/wdm/usb_descriptors.h"
#include "platform/wdm/usb_device.h"
#include "platform/wdm/user_io.h"

namespace kernova_testing {

inline constexpr char kService[] = "Kernova";
inline constexpr UCHAR kBulkIn = 0x81;
inline constexpr UCHAR kBulkOut = 0x02;

// The service's registry key, and a device's subkey "Vid_XXXX&Pid_XXXX".
std::string ServiceKey();
std::string DeviceKey(USHORT vendor, USHORT product);
void SetRegistryString(const std::string& key, const std::string& name, const std::string& value);
void SetRegistryDword(const std::string& key, const std::string& name, DWORD value);

// One configuration, one interface (class 0xFF) with a bulk IN endpoint 0x81
// and a bulk OUT endpoint 0x02; with `class_descriptor`, a class-specific
// descriptor stands between the interface and its endpoints.
std::vector<UCHAR> BulkConfiguration(bool class_descriptor = false);
std::shared_ptr<wdm::SimUsbDevice> BulkDevice(USHORT vendor = 0x0005, USHORT product = 0x01A5,
                                              bool class_descriptor = false);

struct Result {
  NTSTATUS status;
  ULONG_PTR information;
};

// A user-mode handle.
struct Handle {
  std::shared_ptr<wdm::UserFile> file;
};

// A request in progress.
class Pending {
 public:
  explicit Pending(std::shared_ptr<wdm::UserRequest> request) : request_(std::move(request)) {}
  bool done() { return request_->done(); }
  Result Wait();

 private:
  std::shared_ptr<wdm::UserRequest> request_;
};

class Rig {
 public:
  // Clears the captured output and verifier reports, then loads the driver.
  Rig();
  // Shuts down if the test did not.
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  wdm::Machine& machine() { return *machine_; }
  wdm::UsbBus& bus() { return *bus_; }
  wdm::LoadedDriver* driver() { return driver_; }
  NTSTATUS load_status() const { return load_status_; }

  // Plugs a device in; its arrival status goes to `arrival`.
  int Plug(std::shared_ptr<wdm::SimUsbDevice> device, NTSTATUS* arrival = nullptr);
  DEVICE_OBJECT* PhysicalDevice(int port) { return bus_->PhysicalDevice(port); }
  // The path of the enabled interface of the device on `port` ("" when none).
  std::string InterfacePath(int port);

  NTSTATUS Open(const std::string& path, Handle* handle);
  void Close(Handle& handle);
  void Cancel(Handle& handle);
  std::shared_ptr<Pending> ReadAsync(Handle& handle, void* buffer, ULONG length);
  std::shared_ptr<Pending> IoctlAsync(Handle& handle, ULONG code, const void* input, ULONG input_length,
                                     void* output, ULONG output_length);
  Result Read(Handle& handle, void* buffer, ULONG length);
  Result Write(Handle& handle, const void* buffer, ULONG length);
  Result Ioctl(Handle& handle, ULONG code, const void* input, ULONG input_length, void* output,
               ULONG output_length);

  // Closes what is open, unplugs every device, unloads the driver; returns the
  // pool blocks left (each also a verifier report).
  std::size_t Shutdown();

 private:
  std::unique_ptr<wdm::Machine> machine_;
  wdm::LoadedDriver* driver_ = nullptr;
  NTSTATUS load_status_ = STATUS_SUCCESS;
  std::unique_ptr<wdm::UsbBus> bus_;
  bool shut_down_ = false;
};

}  // namespace kernova_testing
