// A machine with Kernova loaded, a USB bus to plug simulated devices into,
// and the device interfaces published to user mode, for the driver's tests
// and its fuzz target.
//
//   kernova_testing::Rig rig;
//   const int port = rig.Plug(kernova_testing::BulkDevice());
//   HANDLE pipe = CreateFile((rig.InterfacePath(port) + "\\PIPE00").c_str(), ...);   // user mode (user_mode.h)
//   ...
//   EXPECT_EQ(rig.Shutdown(), 0u);   // devices unplugged, driver unloaded, pool blocks left counted
//
// Kernel-side tests and the fuzz target use the machine's own user-mode entry
// instead (Open/Read/Ioctl below), which answers with the exact NTSTATUS.
//
// This header includes no kernel status or I/O headers, so a test of the
// user-mode path can include the win layer's file and device headers beside it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/wdm/ntdef.h"
#include "platform/wdm/po.h"
#include "platform/wdm/usb_descriptors.h"
#include "platform/wdm/usb_device.h"

struct DEVICE_OBJECT;

namespace wdm {
class InterfacePublisher;
class LoadedDriver;
class Machine;
class UsbBus;
class UserFile;
class UserRequest;
}  // namespace wdm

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

// An NTSTATUS as the unsigned number the issue and the traces write.
inline ULONG Hex(NTSTATUS status) { return static_cast<ULONG>(status); }

// --- The machine's own user-mode entry.
struct Result {
  NTSTATUS status;
  ULONG_PTR information;
};
struct KernelHandle {
  std::shared_ptr<wdm::UserFile> file;
};
class Pending {
 public:
  explicit Pending(std::shared_ptr<wdm::UserRequest> request) : request_(std::move(request)) {}
  bool done();
  Result Wait();

 private:
  std::shared_ptr<wdm::UserRequest> request_;
};

// Whether the rig publishes its interfaces to user mode (the fuzz target
// uses the machine's own entry only and needs no publication).
enum class Publish { kYes, kNo };

class Rig {
 public:
  // Clears the captured output and verifier reports, loads the driver, makes
  // the bus and publishes interfaces to user mode.
  explicit Rig(Publish publish = Publish::kYes);
  // Shuts down if the test did not.
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  wdm::Machine& machine() { return *machine_; }
  wdm::UsbBus& bus() { return *bus_; }
  NTSTATUS load_status() const { return load_status_; }

  // Plugs a device in; its arrival status goes to `arrival`.
  int Plug(std::shared_ptr<wdm::SimUsbDevice> device, NTSTATUS* arrival = nullptr);
  DEVICE_OBJECT* PhysicalDevice(int port);
  // Pulls the device out (a surprise removal).
  void Unplug(int port);
  // Transfers the bus holds (waiting for the device, delayed, being cancelled).
  std::size_t TransfersInProgress();
  // The path user mode opens for the device on `port`: the one the setup-API
  // functions list among the present interfaces of its class ("" when none).
  std::string InterfacePath(int port);
  // The class of that interface, in text form ("" when none is enabled).
  std::string InterfaceClass(int port);
  // The machine's own path of the same interface, for the in-process entry.
  std::string MachinePath(int port);
  // Waits until every user-mode request made so far has reached the driver
  // (it may still be pending there) and the machine's deferred work (closes,
  // removals) is done.
  void Settle();

  // Plug and play by hand: the requests' final statuses.
  NTSTATUS QueryRemove(int port);
  NTSTATUS CancelRemove(int port);
  NTSTATUS StopDevice(int port);     // query-stop, stop
  NTSTATUS RestartDevice(int port);  // start after a stop
  NTSTATUS RemoveDevice(int port);   // orderly: vetoed while a file is open
  // Whether the device still has its node (it has not been removed).
  bool HasNode(int port);

  // Power: a system power IRP to the device's stack, and any power IRP.
  NTSTATUS SetSystemPower(int port, SYSTEM_POWER_STATE state, POWER_ACTION action);
  NTSTATUS SendPower(int port, UCHAR minor_function, POWER_STATE_TYPE type, POWER_STATE state, POWER_ACTION action);
  // The device power states the driver asked for, in order, each with the
  // final status of its IRP.
  std::vector<std::pair<DEVICE_POWER_STATE, NTSTATUS>> RequestedDeviceStates();

  // The in-process entry.
  NTSTATUS Open(const std::string& machine_path, KernelHandle* handle);
  void Close(KernelHandle& handle);
  void Cancel(KernelHandle& handle);
  std::shared_ptr<Pending> ReadAsync(KernelHandle& handle, void* buffer, ULONG length);
  Result Read(KernelHandle& handle, void* buffer, ULONG length);
  Result Write(KernelHandle& handle, const void* buffer, ULONG length);
  Result Ioctl(KernelHandle& handle, ULONG code, const void* input, ULONG input_length, void* output,
               ULONG output_length);

  // Unplugs every device (closing what is still open), withdraws the
  // interfaces, unloads the driver; returns the pool blocks left (each also a
  // verifier report).
  std::size_t Shutdown();

 private:
  std::unique_ptr<wdm::Machine> machine_;
  wdm::LoadedDriver* driver_ = nullptr;
  NTSTATUS load_status_ = 0;
  std::unique_ptr<wdm::UsbBus> bus_;
  std::unique_ptr<wdm::InterfacePublisher> publisher_;
  bool shut_down_ = false;
};

}  // namespace kernova_testing
