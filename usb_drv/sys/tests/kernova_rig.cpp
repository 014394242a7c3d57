/*
 * Builds a simulated machine with the Kernova driver loaded and gives tests one object to drive it
 * through. The constructor loads the driver, then adds a bus and, on request, a publisher for user
 * mode. Port numbers select a device: plug-and-play and power calls turn the port into its
 * physical device object and hand that to the machine's managers. File I/O goes through the
 * machine's own user-mode entry, where each request is wrapped in a Pending and waited on for
 * status and byte count. Shutdown takes everything down in dependency order and can run only once
 * to effect.
 */
#include "usb_drv/sys/tests/kernova_rig.h"

#include <cstdio>

#include "platform/wdm/debug_output.h"
#include "platform/wdm/interface_publisher.h"
#include "platform/wdm/machine.h"
#include "platform/wdm/pnp_manager.h"
#include "platform/wdm/power_manager.h"
#include "platform/wdm/usb_bus.h"
#include "platform/wdm/user_io.h"
#include "platform/wdm/verifier.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/setupapi.h"
#include "usb_drv/sys/usb_drv.h"

namespace kernova_testing {

std::string ServiceKey() { return std::string("System\\CurrentControlSet\\Services\\") + kService; }

std::string DeviceKey(USHORT vendor, USHORT product) {
  // The longest result is 18 characters, such as "\Vid_0005&Pid_01A5", plus the terminator,
  // because a USHORT never needs more than four hex digits.
  char subkey[32];
  std::snprintf(subkey, sizeof subkey, "\\Vid_%04X&Pid_%04X", vendor, product);
  return ServiceKey() + subkey;
}

namespace {

// Opens the key if it already exists, so several values can be set under one key in separate
// calls. The caller closes the handle.
HKEY CreateKey(const std::string& key) {
  HKEY handle = nullptr;
  RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &handle,
                 nullptr);
  return handle;
}

// The paths the setup-API functions list for the present interfaces of a class.
std::vector<std::string> ListedPaths(const GUID& interface_class) {
  std::vector<std::string> paths;
  HDEVINFO set = SetupDiGetClassDevs(&interface_class, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return paths;
  SP_DEVICE_INTERFACE_DATA data{};
  // The setup API checks cbSize to learn the structure's version, so it must be set before the
  // first enumeration call.
  data.cbSize = sizeof data;
  for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &interface_class, i, &data); ++i) {
    DWORD size = 0;
    // This call passes no buffer and is expected to fail; it is made only for the required size it
    // leaves in `size`.
    SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &size, nullptr);
    std::vector<char> buffer(size);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
    // cbSize is the size of the fixed structure, not of the buffer; the full buffer length is
    // passed separately in the next call.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (SetupDiGetDeviceInterfaceDetailA(set, &data, detail, size, nullptr, nullptr)) {
      paths.push_back(detail->DevicePath);
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return paths;
}

}  // namespace

void SetRegistryString(const std::string& key, const std::string& name, const std::string& value) {
  HKEY handle = CreateKey(key);
  // The stored size includes the terminating null, as REG_SZ expects: "abc" is written as 4 bytes.
  RegSetValueEx(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                static_cast<DWORD>(value.size() + 1));
  RegCloseKey(handle);
}

void SetRegistryDword(const std::string& key, const std::string& name, DWORD value) {
  HKEY handle = CreateKey(key);
  RegSetValueEx(handle, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(handle);
}

std::vector<UCHAR> BulkConfiguration(bool class_descriptor) {
  return wdm::BulkPairConfiguration(kBulkIn, kBulkOut, class_descriptor);
}

std::shared_ptr<wdm::SimUsbDevice> BulkDevice(USHORT vendor, USHORT product, bool class_descriptor) {
  return std::make_shared<wdm::SimUsbDevice>(wdm::DeviceDescriptorBytes(vendor, product),
                                             std::vector<std::vector<UCHAR>>{BulkConfiguration(class_descriptor)});
}

bool Pending::done() { return request_->done(); }

Result Pending::Wait() {
  const IO_STATUS_BLOCK io_status = request_->Wait();
  return {io_status.Status, io_status.Information};
}

Rig::Rig(Publish publish) {
  // Cleared before the driver loads, so whatever DriverEntry prints or trips is kept and belongs
  // to this rig.
  wdm::ClearDebugOutput();
  wdm::ClearAssertionFailures();
  wdm::ClearDriverFaults();
  machine_ = std::make_unique<wdm::Machine>();
  load_status_ = machine_->LoadDriver(kService, DriverEntry, &driver_);
  // The bus takes the driver pointer that LoadDriver has just filled in, so the load must come
  // first.
  bus_ = std::make_unique<wdm::UsbBus>(*machine_, driver_);
  if (publish == Publish::kYes) publisher_ = std::make_unique<wdm::InterfacePublisher>(*machine_);
}

Rig::~Rig() { Shutdown(); }

int Rig::Plug(std::shared_ptr<wdm::SimUsbDevice> device, NTSTATUS* arrival) {
  return bus_->Plug(std::move(device), arrival);
}

DEVICE_OBJECT* Rig::PhysicalDevice(int port) { return bus_->PhysicalDevice(port); }

void Rig::Unplug(int port) { bus_->Unplug(port); }

std::size_t Rig::TransfersInProgress() { return bus_->TransfersInProgress(); }

// Matches on the physical device and skips disabled interfaces, so a device whose interface was
// switched off gives "" just like one that has none.
std::string Rig::MachinePath(int port) {
  DEVICE_OBJECT* physical_device = bus_->PhysicalDevice(port);
  for (const wdm::Machine::InterfaceInfo& info : machine_->Interfaces()) {
    if (info.physical_device == physical_device && info.enabled) return info.user_path;
  }
  return "";
}

std::string Rig::InterfaceClass(int port) {
  DEVICE_OBJECT* physical_device = bus_->PhysicalDevice(port);
  for (const wdm::Machine::InterfaceInfo& info : machine_->Interfaces()) {
    if (info.physical_device == physical_device && info.enabled) return winlayer::FormatGuid(info.interface_class);
  }
  return "";
}

// Takes the machine's path, asks the publisher for its user-mode form, and returns that only if
// the setup API lists it too. A rig built with Publish::kNo therefore gives "" here, while
// MachinePath still works.
std::string Rig::InterfacePath(int port) {
  const std::string machine_path = MachinePath(port);
  if (machine_path.empty()) return "";
  if (!publisher_) return "";
  const std::string published = publisher_->PublishedPath(machine_path);
  // A non-empty machine path means an enabled interface was found, and InterfaceClass runs the
  // same search, so ParseGuid receives a real class.
  for (const std::string& path : ListedPaths(*winlayer::ParseGuid(InterfaceClass(port)))) {
    if (path == published) return path;
  }
  return "";
}

void Rig::Settle() {
  // The publisher goes first because the requests it passes on can give the machine new work; in
  // the reverse order that work could be missed.
  if (publisher_) publisher_->WaitIdle();
  machine_->WaitIdle();
}

NTSTATUS Rig::QueryRemove(int port) { return machine_->pnp().Send(PhysicalDevice(port), IRP_MN_QUERY_REMOVE_DEVICE); }

NTSTATUS Rig::CancelRemove(int port) { return machine_->pnp().Send(PhysicalDevice(port), IRP_MN_CANCEL_REMOVE_DEVICE); }

NTSTATUS Rig::StopDevice(int port) { return machine_->pnp().StopDevice(PhysicalDevice(port)); }

NTSTATUS Rig::RestartDevice(int port) { return machine_->pnp().RestartDevice(PhysicalDevice(port)); }

NTSTATUS Rig::RemoveDevice(int port) { return machine_->pnp().RemoveDevice(PhysicalDevice(port)); }

bool Rig::HasNode(int port) {
  DEVICE_OBJECT* physical_device = PhysicalDevice(port);
  // A port without a physical device counts as having no node, and the manager is not asked.
  return physical_device && machine_->pnp().HasNode(physical_device);
}

NTSTATUS Rig::SetSystemPower(int port, SYSTEM_POWER_STATE state, POWER_ACTION action) {
  return machine_->power().SetSystemPower(PhysicalDevice(port), state, action);
}

NTSTATUS Rig::SendPower(int port, UCHAR minor_function, POWER_STATE_TYPE type, POWER_STATE state, POWER_ACTION action) {
  return machine_->power().Send(PhysicalDevice(port), minor_function, type, state, action);
}

// The list covers all requests the power manager has recorded, so a sleep followed by a wake shows
// both D3 and D0.
std::vector<std::pair<DEVICE_POWER_STATE, NTSTATUS>> Rig::RequestedDeviceStates() {
  std::vector<std::pair<DEVICE_POWER_STATE, NTSTATUS>> states;
  for (const wdm::PowerManager::Request& request : machine_->power().Requests()) {
    states.emplace_back(request.state, request.status);
  }
  return states;
}

NTSTATUS Rig::Open(const std::string& machine_path, KernelHandle* handle) {
  return machine_->user_io().Open(machine_path, &handle->file);
}

// An empty handle skips the close, so a second call does no harm. The final wait lets the deferred
// part of the close finish before the caller goes on.
void Rig::Close(KernelHandle& handle) {
  if (handle.file) machine_->user_io().Close(handle.file);
  handle.file.reset();
  machine_->WaitIdle();
}

// Dereferences the file, as the read, write and ioctl calls do, so the handle must be open.
void Rig::Cancel(KernelHandle& handle) { machine_->user_io().Cancel(*handle.file); }

std::shared_ptr<Pending> Rig::ReadAsync(KernelHandle& handle, void* buffer, ULONG length) {
  return std::make_shared<Pending>(machine_->user_io().Read(*handle.file, buffer, length));
}

// Blocks until the request completes; a test that must act while a read is pending uses ReadAsync.
Result Rig::Read(KernelHandle& handle, void* buffer, ULONG length) { return ReadAsync(handle, buffer, length)->Wait(); }

Result Rig::Write(KernelHandle& handle, const void* buffer, ULONG length) {
  return Pending(machine_->user_io().Write(*handle.file, buffer, length)).Wait();
}

Result Rig::Ioctl(KernelHandle& handle, ULONG code, const void* input, ULONG input_length, void* output,
                  ULONG output_length) {
  return Pending(machine_->user_io().DeviceIoControl(*handle.file, code, input, input_length, output, output_length))
      .Wait();
}

// The bus and the publisher were built on the machine, so they go before it, and the driver is
// unloaded once its devices are gone. A repeated call, including the destructor's, returns 0 and
// not the earlier count. Other rig methods must not be called afterwards, since they use the
// objects released here.
std::size_t Rig::Shutdown() {
  if (shut_down_) return 0;
  shut_down_ = true;
  bus_.reset();
  publisher_.reset();
  std::size_t left = 0;
  // If the load left no driver there is nothing to unload, and the count stays 0.
  if (driver_) left = machine_->UnloadDriver(driver_);
  machine_.reset();
  return left;
}

}  // namespace kernova_testing
