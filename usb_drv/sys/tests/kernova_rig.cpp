#include "usb_drv/sys/tests/kernova_rig.h"

#include "platform/wdm/debug_output.h"
#include "platform/wdm/verifier.h"
#include "platform/win/last_error.h"
#include "platform/win/registry.h"
#include "usb_drv/sys/usb_drv.h"

namespace kernova_testing {

std::string ServiceKey() { return std::string("System\\CurrentControlSet\\Services\\") + kService; }

std::string DeviceKey(USHORT vendor, USHORT product) {
  char subkey[32];
  std::snprintf(subkey, sizeof subkey, "\\Vid_%04X&Pid_%04X", vendor, product);
  return ServiceKey() + subkey;
}

namespace {

HKEY CreateKey(const std::string& key) {
  HKEY handle = nullptr;
  RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                 &handle, nullptr);
  return handle;
}

}  // namespace

void SetRegistryString(const std::string& key, const std::string& name, const std::string& value) {
  HKEY handle = CreateKey(key);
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
  wdm::ConfigurationBuilder builder;
  builder.Interface(0, 0, 2);
  if (class_descriptor) builder.Raw({5, 0x24, 0x00, 0x10, 0x01});  // a class-specific header
  builder.Endpoint(kBulkIn, USB_ENDPOINT_TYPE_BULK, 64).Endpoint(kBulkOut, USB_ENDPOINT_TYPE_BULK, 64);
  return builder.Build();
}

std::shared_ptr<wdm::SimUsbDevice> BulkDevice(USHORT vendor, USHORT product, bool class_descriptor) {
  return std::make_shared<wdm::SimUsbDevice>(wdm::DeviceDescriptorBytes(vendor, product),
                                             std::vector<std::vector<UCHAR>>{BulkConfiguration(class_descriptor)});
}

Result Pending::Wait() {
  const IO_STATUS_BLOCK io_status = request_->Wait();
  return {io_status.Status, io_status.Information};
}

Rig::Rig() {
  wdm::ClearDebugOutput();
  wdm::ClearAssertionFailures();
  wdm::ClearDriverFaults();
  machine_ = std::make_unique<wdm::Machine>();
  load_status_ = machine_->LoadDriver(kService, DriverEntry, &driver_);
  bus_ = std::make_unique<wdm::UsbBus>(*machine_, driver_);
}

Rig::~Rig() { Shutdown(); }

int Rig::Plug(std::shared_ptr<wdm::SimUsbDevice> device, NTSTATUS* arrival) {
  return bus_->Plug(std::move(device), arrival);
}

std::string Rig::InterfacePath(int port) {
  DEVICE_OBJECT* physical_device = bus_->PhysicalDevice(port);
  for (const wdm::Machine::InterfaceInfo& info : machine_->Interfaces()) {
    if (info.physical_device == physical_device && info.enabled) return info.user_path;
  }
  return "";
}

NTSTATUS Rig::Open(const std::string& path, Handle* handle) {
  return machine_->user_io().Open(path, &handle->file);
}

void Rig::Close(Handle& handle) {
  if (handle.file) machine_->user_io().Close(handle.file);
  handle.file.reset();
  machine_->WaitIdle();
}

void Rig::Cancel(Handle& handle) { machine_->user_io().Cancel(*handle.file); }

std::shared_ptr<Pending> Rig::ReadAsync(Handle& handle, void* buffer, ULONG length) {
  return std::make_shared<Pending>(machine_->user_io().Read(*handle.file, buffer, length));
}

std::shared_ptr<Pending> Rig::IoctlAsync(Handle& handle, ULONG code, const void* input, ULONG input_length,
                                         void* output, ULONG output_length) {
  return std::make_shared<Pending>(
      machine_->user_io().DeviceIoControl(*handle.file, code, input, input_length, output, output_length));
}

Result Rig::Read(Handle& handle, void* buffer, ULONG length) { return ReadAsync(handle, buffer, length)->Wait(); }

Result Rig::Write(Handle& handle, const void* buffer, ULONG length) {
  return Pending(machine_->user_io().Write(*handle.file, buffer, length)).Wait();
}

Result Rig::Ioctl(Handle& handle, ULONG code, const void* input, ULONG input_length, void* output,
                  ULONG output_length) {
  return IoctlAsync(handle, code, input, input_length, output, output_length)->Wait();
}

std::size_t Rig::Shutdown() {
  if (shut_down_) return 0;
  shut_down_ = true;
  bus_.reset();
  std::size_t left = 0;
  if (driver_) left = machine_->UnloadDriver(driver_);
  machine_.reset();
  return left;
}

}  // namespace kernova_testing
