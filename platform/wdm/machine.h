// The simulated system a driver runs in: it loads drivers, keeps their
// device stacks, device interfaces and device nodes, and owns the managers
// that send them requests (plug and play, power, user-mode I/O). One Machine
// exists at a time in a process; the kernel calls of the layer use it.
//
//   wdm::Machine machine;
//   wdm::LoadedDriver* driver;
//   machine.LoadDriver("Sample", DriverEntry, &driver);    // or LoadDriverLibrary
//   wdm::UsbBus bus(machine, driver);                       // usb_bus.h
//   auto port = bus.Plug(device);                           // arrival: AddDevice, start
//   machine.user_io().Open(path, &file) ...                 // user_io.h
//   bus.Unplug(port); machine.UnloadDriver(driver);         // leaks reported
//
// Services live under HKLM\System\CurrentControlSet\Services\<service> of the
// layer's registry; DriverEntry gets the registry path
// "\Registry\Machine\System\CurrentControlSet\Services\<service>".
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/wdm/io.h"

namespace wdm {

class PnpManager;
class PowerManager;
class UserIo;

// A driver the machine has loaded.
class LoadedDriver {
 public:
  ~LoadedDriver();
  LoadedDriver(const LoadedDriver&) = delete;
  LoadedDriver& operator=(const LoadedDriver&) = delete;

  DRIVER_OBJECT* object() { return &object_; }
  const std::string& service() const { return service_; }

 private:
  friend class Machine;
  LoadedDriver() = default;

  std::string service_;
  std::u16string name_;           // "\Driver\<service>"
  std::u16string registry_path_;  // what DriverEntry is given
  DRIVER_OBJECT object_{};
  DRIVER_EXTENSION extension_{};
  void* library_ = nullptr;  // dlopen handle of a driver library
  bool system_ = false;      // a driver of the machine itself (a bus)
};

// Told about device interfaces being enabled and disabled (a host publishes
// them to user mode). Called on the thread that changes the state.
class InterfaceObserver {
 public:
  virtual ~InterfaceObserver() = default;
  virtual void InterfaceEnabled(const GUID& interface_class, const std::string& user_path) = 0;
  virtual void InterfaceDisabled(const GUID& interface_class, const std::string& user_path) = 0;
  // Its device is gone for good (after InterfaceDisabled).
  virtual void InterfaceRemoved(const GUID& interface_class, const std::string& user_path) = 0;
};

class Machine {
 public:
  Machine();
  // Unloads the drivers still loaded (reporting their leaks) and stops the
  // system worker. Buses must be gone first.
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine of this process, or null.
  static Machine* Current();

  // Calls `entry` as DriverEntry of service `service` at PASSIVE_LEVEL; the
  // driver stays loaded only when it succeeds.
  NTSTATUS LoadDriver(std::string_view service, PDRIVER_INITIALIZE entry, LoadedDriver** driver);
  // The same for a driver built as a shared library exporting DriverEntry.
  // STATUS_OBJECT_NAME_NOT_FOUND when the library or its entry is missing.
  NTSTATUS LoadDriverLibrary(const std::filesystem::path& library, std::string_view service, LoadedDriver** driver);
  // Calls the driver's unload routine, then reports as driver faults every
  // device object it left and every pool block still allocated. Returns the
  // number of pool blocks left.
  std::size_t UnloadDriver(LoadedDriver* driver);
  // A driver object for a part of the machine itself (a bus driver): it
  // fills the dispatch table; it is never unloaded by tests.
  DRIVER_OBJECT* CreateSystemDriver(std::string_view name);

  PnpManager& pnp() { return *pnp_; }
  PowerManager& power() { return *power_; }
  UserIo& user_io() { return *user_io_; }

  // The system worker thread: runs work at PASSIVE_LEVEL, one item at a time,
  // in order (closes deferred until a file's last request is done, requested
  // power IRPs, removals after the last close).
  void QueueWork(std::function<void()> work);
  // Returns when the worker has nothing queued or running.
  void WaitIdle();

  // The WDM version IoIsWdmVersionAvailable answers for (1.10 by default).
  void SetWdmVersion(UCHAR major, UCHAR minor);
  bool WdmVersionAvailable(UCHAR major, UCHAR minor) const;

  // --- Device interfaces (io.h IoRegisterDeviceInterface and friends).
  struct InterfaceInfo {
    GUID interface_class;
    std::string user_path;  // "\\?\USB#VID_0005&PID_01A5#1#{...}"
    DEVICE_OBJECT* physical_device;
    bool enabled;
  };
  std::vector<InterfaceInfo> Interfaces() const;
  std::vector<std::string> EnabledInterfacePaths(const GUID& interface_class) const;
  // The physical device and the rest of the path (the file name, "\PIPE00")
  // of a user-mode path that names an enabled interface.
  bool FindInterface(std::string_view user_path, DEVICE_OBJECT** physical_device, std::string* file_name) const;
  void SetInterfaceObserver(InterfaceObserver* observer);

  // For io.h: register, enable, disable; forget a deleted device's interfaces.
  NTSTATUS RegisterInterface(DEVICE_OBJECT* physical_device, const GUID& interface_class,
                             const UNICODE_STRING* reference, std::u16string* link);
  NTSTATUS SetInterfaceState(std::u16string_view link, bool enable);
  void ForgetInterfaces(DEVICE_OBJECT* physical_device);

 private:
  void WorkerMain();

  std::unique_ptr<PnpManager> pnp_;
  std::unique_ptr<PowerManager> power_;
  std::unique_ptr<UserIo> user_io_;

  std::mutex drivers_mutex_;
  std::vector<std::unique_ptr<LoadedDriver>> drivers_;  // under drivers_mutex_

  mutable std::mutex interfaces_mutex_;
  struct Interface {
    GUID interface_class;
    std::string user_path;
    DEVICE_OBJECT* physical_device;
    bool enabled = false;
  };
  std::map<std::u16string, Interface> interfaces_;  // by link name in lower case; under interfaces_mutex_
  InterfaceObserver* observer_ = nullptr;           // under interfaces_mutex_

  UCHAR wdm_major_ = 1;
  UCHAR wdm_minor_ = 0x10;

  std::mutex work_mutex_;
  std::condition_variable work_changed_;
  std::deque<std::function<void()>> work_;  // under work_mutex_
  bool working_ = false;                    // under work_mutex_
  bool stopping_ = false;                   // under work_mutex_
  std::thread worker_;
};

}  // namespace wdm
