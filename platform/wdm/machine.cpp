/*
 * Keeps the state of the one simulated machine in a process: its drivers, a worker thread for
 * queued work, and the device interfaces drivers publish. A driver is recorded once its entry
 * routine succeeds, and unloading first waits for queued work, then reports what the driver left
 * behind. The Io functions at the end reach the machine through Machine::Current. Separate mutexes
 * guard drivers, work and interfaces; driver entry and unload routines, work items and observer
 * calls run with none of them held, so they can call back into the machine.
 */
#include "platform/wdm/machine.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/wdm/ex.h"
#include "platform/wdm/internal/kernel.h"
#include "platform/wdm/internal/text.h"
#include "platform/wdm/pnp_manager.h"
#include "platform/wdm/power_manager.h"
#include "platform/wdm/user_io.h"

namespace wdm {
namespace {

std::atomic<Machine*> current_machine{nullptr};

// Fills the dispatch slots a driver leaves alone, so that IoCallDriver always finds a function and
// the sender gets its IRP completed. The status is returned as a constant because completion may
// free the IRP.
NTSTATUS RefuseRequest(DEVICE_OBJECT*, IRP* irp) {
  irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
  irp->IoStatus.Information = 0;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return STATUS_INVALID_DEVICE_REQUEST;
}

// Points into `text` without copying, so the text must outlive the string and not change. Length
// leaves out the terminator: 4 characters give Length 8 and MaximumLength 10.
void SetCounted(UNICODE_STRING* string, std::u16string& text) {
  string->Buffer = text.data();
  string->Length = static_cast<USHORT>(text.size() * sizeof(WCHAR));
  string->MaximumLength = static_cast<USHORT>((text.size() + 1) * sizeof(WCHAR));
}

}  // namespace

LoadedDriver::~LoadedDriver() {
  // Set only by LoadDriverLibrary; other drivers have no library to close.
  if (library_) ::dlclose(library_);
}

Machine::Machine() {
  Machine* expected = nullptr;
  if (!current_machine.compare_exchange_strong(expected, this)) {
    std::fprintf(stderr, "wdm: a second Machine in one process\n");
    std::abort();
  }
  pnp_ = std::make_unique<PnpManager>();
  power_ = std::make_unique<PowerManager>(*this);
  user_io_ = std::make_unique<UserIo>(*this);
  // Started last, so that work finds the managers already built.
  worker_ = std::thread([this] { WorkerMain(); });
}

// The order matters: user handles close and queued work drains before drivers unload, and the
// worker keeps running meanwhile because UnloadDriver waits on it. The managers go only after the
// join, when no work can use them, and the process-wide pointer is cleared last.
Machine::~Machine() {
  user_io_->CloseAll();
  WaitIdle();
  // Collected first because UnloadDriver takes the same mutex and erases from `drivers_`. System
  // drivers are left for the final clear.
  std::vector<LoadedDriver*> loaded;
  {
    std::lock_guard lock(drivers_mutex_);
    for (auto& driver : drivers_) {
      if (!driver->system_) loaded.push_back(driver.get());
    }
  }
  for (LoadedDriver* driver : loaded) UnloadDriver(driver);
  {
    std::lock_guard lock(work_mutex_);
    stopping_ = true;
  }
  work_changed_.notify_all();
  worker_.join();
  user_io_.reset();
  power_.reset();
  pnp_.reset();
  drivers_.clear();
  current_machine = nullptr;
}

Machine* Machine::Current() { return current_machine.load(); }

// `driver` receives a record only when the entry routine succeeds; on failure it stays null and
// the record is destroyed on return.
NTSTATUS Machine::LoadDriver(std::string_view service, PDRIVER_INITIALIZE entry, LoadedDriver** driver) {
  *driver = nullptr;
  std::unique_ptr<LoadedDriver> loaded(new LoadedDriver);
  loaded->service_ = service;
  loaded->name_ = u"\\Driver\\" + internal::Widen(service);
  loaded->registry_path_ = u"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\" + internal::Widen(service);
  DRIVER_OBJECT& object = loaded->object_;
  object.Type = IO_TYPE_DRIVER;
  object.Size = static_cast<CSHORT>(sizeof(DRIVER_OBJECT));
  object.DriverExtension = &loaded->extension_;
  loaded->extension_.DriverObject = &object;
  SetCounted(&object.DriverName, loaded->name_);
  SetCounted(&loaded->extension_.ServiceKeyName, loaded->name_);
  // Set before the entry routine runs, which then replaces only the slots it handles.
  for (PDRIVER_DISPATCH& dispatch : object.MajorFunction) dispatch = RefuseRequest;
  // This structure lives only for the entry call, though its text lasts as long as the record. A
  // driver that needs the path later must copy the structure, not keep its address.
  UNICODE_STRING registry_path;
  SetCounted(&registry_path, loaded->registry_path_);
  const NTSTATUS status = entry(&object, &registry_path);
  if (!NT_SUCCESS(status)) return status;
  *driver = loaded.get();
  std::lock_guard lock(drivers_mutex_);
  drivers_.push_back(std::move(loaded));
  return status;
}

NTSTATUS Machine::LoadDriverLibrary(const std::filesystem::path& library, std::string_view service,
                                    LoadedDriver** driver) {
  *driver = nullptr;
  // RTLD_NOW makes an unresolved kernel function fail the load here instead of at its first call.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "wdm: cannot load %s: %s\n", library.c_str(), ::dlerror());
    return STATUS_OBJECT_NAME_NOT_FOUND;
  }
  // Looked up by its plain name, so the library must export DriverEntry with C linkage.
  auto entry = reinterpret_cast<PDRIVER_INITIALIZE>(::dlsym(handle, "DriverEntry"));
  if (!entry) {
    ::dlclose(handle);
    return STATUS_OBJECT_NAME_NOT_FOUND;
  }
  const NTSTATUS status = LoadDriver(service, entry, driver);
  // Without a record nothing would close the library later, so it is closed here. Otherwise the
  // record takes the handle and its destructor closes it.
  if (!*driver) {
    ::dlclose(handle);
    return status;
  }
  (*driver)->library_ = handle;
  return status;
}

// Returns the number of pool blocks still allocated after the unload routine, each reported as a
// fault. `driver` is dangling afterwards.
std::size_t Machine::UnloadDriver(LoadedDriver* driver) {
  WaitIdle();
  DRIVER_OBJECT* object = driver->object();
  for (DEVICE_OBJECT* device = object->DeviceObject; device; device = device->NextDevice) {
    internal::ReportFault("driver " + driver->service() + " unloads with a device object not deleted");
  }
  if (object->DriverUnload) object->DriverUnload(object);
  // Read after DriverUnload, so that what the routine frees is not counted.
  const std::vector<PoolBlock> blocks = PoolBlocks();
  for (const PoolBlock& block : blocks) {
    internal::ReportFault("pool leak at the unload of " + driver->service() + ": " + std::to_string(block.bytes) +
                          " bytes with tag \"" + PoolTagText(block.tag) + "\"");
  }
  std::lock_guard lock(drivers_mutex_);
  // Comes last, since destroying the record also closes the library that holds the driver's code.
  std::erase_if(drivers_, [driver](const auto& loaded) { return loaded.get() == driver; });
  return blocks.size();
}

// Has no entry routine: the caller fills in the dispatch table of the returned object. The pointer
// stays valid after the move because the record itself stays on the heap.
DRIVER_OBJECT* Machine::CreateSystemDriver(std::string_view name) {
  std::unique_ptr<LoadedDriver> loaded(new LoadedDriver);
  loaded->service_ = name;
  loaded->system_ = true;
  loaded->name_ = u"\\Driver\\" + internal::Widen(name);
  DRIVER_OBJECT& object = loaded->object_;
  object.Type = IO_TYPE_DRIVER;
  object.Size = static_cast<CSHORT>(sizeof(DRIVER_OBJECT));
  object.DriverExtension = &loaded->extension_;
  loaded->extension_.DriverObject = &object;
  SetCounted(&object.DriverName, loaded->name_);
  for (PDRIVER_DISPATCH& dispatch : object.MajorFunction) dispatch = RefuseRequest;
  std::lock_guard lock(drivers_mutex_);
  drivers_.push_back(std::move(loaded));
  return &object;
}

void Machine::QueueWork(std::function<void()> work) {
  {
    std::lock_guard lock(work_mutex_);
    work_.push_back(std::move(work));
  }
  // The worker and WaitIdle callers share this condition variable; waking just one could pick a
  // waiter that cannot proceed and leave the worker asleep.
  work_changed_.notify_all();
}

void Machine::WaitIdle() {
  if (worker_.get_id() == std::this_thread::get_id()) return;  // the worker's own work waits for nothing
  std::unique_lock lock(work_mutex_);
  // An empty queue is not enough, as the last item may have been taken but still be running;
  // `working_` covers that time.
  work_changed_.wait(lock, [this] { return work_.empty() && !working_; });
}

void Machine::WorkerMain() {
  std::unique_lock lock(work_mutex_);
  for (;;) {
    work_changed_.wait(lock, [this] { return stopping_ || !work_.empty(); });
    // Empty here means `stopping_` is set, so work queued before the stop still runs first.
    if (work_.empty()) return;
    std::function<void()> work = std::move(work_.front());
    work_.pop_front();
    // Set under the same lock as the removal, so WaitIdle cannot see an empty queue and an idle
    // worker in between.
    working_ = true;
    lock.unlock();
    work();
    work = nullptr;  // what it held goes now, outside the lock (it may queue more)
    lock.lock();
    working_ = false;
    work_changed_.notify_all();
  }
}

void Machine::SetWdmVersion(UCHAR major, UCHAR minor) {
  wdm_major_ = major;
  wdm_minor_ = minor;
}

// With 1.5 set, 1.3 and 0.9 are available, while 1.6 and 2.0 are not.
bool Machine::WdmVersionAvailable(UCHAR major, UCHAR minor) const {
  return major < wdm_major_ || (major == wdm_major_ && minor <= wdm_minor_);
}

// --- Device interfaces.

std::vector<Machine::InterfaceInfo> Machine::Interfaces() const {
  // The result is a snapshot that includes disabled interfaces, which EnabledInterfacePaths leaves
  // out.
  std::lock_guard lock(interfaces_mutex_);
  std::vector<InterfaceInfo> list;
  for (const auto& [link, entry] : interfaces_) {
    list.push_back({entry.interface_class, entry.user_path, entry.physical_device, entry.enabled});
  }
  return list;
}

std::vector<std::string> Machine::EnabledInterfacePaths(const GUID& interface_class) const {
  std::lock_guard lock(interfaces_mutex_);
  std::vector<std::string> paths;
  for (const auto& [link, entry] : interfaces_) {
    if (entry.enabled && entry.interface_class == interface_class) paths.push_back(entry.user_path);
  }
  return paths;
}

// Matches an enabled interface as a prefix, ignoring ASCII case; what follows becomes the file
// name, in the caller's own case. The outputs are untouched when nothing matches.
bool Machine::FindInterface(std::string_view user_path, DEVICE_OBJECT** physical_device, std::string* file_name) const {
  const std::string lower = internal::AsciiLower(user_path);
  std::lock_guard lock(interfaces_mutex_);
  for (const auto& [link, entry] : interfaces_) {
    if (!entry.enabled) continue;
    const std::string path = internal::AsciiLower(entry.user_path);
    if (lower.compare(0, path.size(), path) != 0) continue;
    // The rest must be empty or start a new component. For an interface path ending in "#b",
    // "#b\pipe0" matches with the file name "\pipe0", but "#bc" does not.
    if (lower.size() > path.size() && lower[path.size()] != '\\') continue;
    *physical_device = entry.physical_device;
    *file_name = std::string(user_path.substr(path.size()));
    return true;
  }
  return false;
}

void Machine::SetInterfaceObserver(InterfaceObserver* observer) {
  std::lock_guard lock(interfaces_mutex_);
  // Kept without ownership; null turns the notices off.
  observer_ = observer;
}

NTSTATUS Machine::RegisterInterface(DEVICE_OBJECT* physical_device, const GUID& interface_class,
                                    const UNICODE_STRING* reference, std::u16string* link) {
  const DEVOBJ_EXTENSION* record = physical_device->DeviceObjectExtension;
  // Only a live device with a device node has an instance to name the interface after.
  if (!record->node || record->deleted) return STATUS_INVALID_DEVICE_REQUEST;
  std::string instance = record->instance_id;
  // A backslash in the finished path starts the reference string or file name, so those in the
  // instance are replaced: A\B\1 becomes A#B#1.
  for (char& c : instance) {
    if (c == '\\') c = '#';
  }
  std::string tail = "#" + winlayer::FormatGuid(interface_class, true);
  if (reference && reference->Length) tail += "\\" + internal::Narrow(internal::View(*reference));
  *link = internal::Widen("\\??\\" + instance + tail);
  std::lock_guard lock(interfaces_mutex_);
  // The key is lower case, so lookups ignore case. Registering the same interface again returns
  // the same link and leaves the entry, with its enabled state, unchanged.
  auto [it, inserted] = interfaces_.try_emplace(internal::AsciiLower(*link));
  if (inserted) {
    it->second.interface_class = interface_class;
    it->second.user_path = "\\\\?\\" + instance + tail;
    it->second.physical_device = physical_device;
  }
  return STATUS_SUCCESS;
}

NTSTATUS Machine::SetInterfaceState(std::u16string_view link, bool enable) {
  InterfaceObserver* observer;
  GUID interface_class;
  std::string user_path;
  {
    std::lock_guard lock(interfaces_mutex_);
    auto it = interfaces_.find(internal::AsciiLower(link));
    if (it == interfaces_.end()) return STATUS_OBJECT_NAME_NOT_FOUND;
    // No change means no notice, so the observer hears only real transitions.
    if (it->second.enabled == enable) return STATUS_SUCCESS;
    it->second.enabled = enable;
    // Copied under the lock and used after it, so that an observer may query the machine without
    // deadlock.
    observer = observer_;
    interface_class = it->second.interface_class;
    user_path = it->second.user_path;
  }
  if (observer) {
    if (enable) {
      observer->InterfaceEnabled(interface_class, user_path);
    } else {
      observer->InterfaceDisabled(interface_class, user_path);
    }
  }
  return STATUS_SUCCESS;
}

// Links are gathered first because SetInterfaceState takes the same mutex. For an enabled
// interface the observer hears of the disabling before the removal.
void Machine::ForgetInterfaces(DEVICE_OBJECT* physical_device) {
  std::vector<std::u16string> links;
  {
    std::lock_guard lock(interfaces_mutex_);
    for (const auto& [link, entry] : interfaces_) {
      if (entry.physical_device == physical_device) links.push_back(link);
    }
  }
  for (const std::u16string& link : links) {
    SetInterfaceState(link, false);
    InterfaceObserver* observer;
    Interface removed;
    {
      std::lock_guard lock(interfaces_mutex_);
      auto it = interfaces_.find(link);
      // The lock was released since the links were gathered, so the entry may already be gone.
      if (it == interfaces_.end()) continue;
      removed = it->second;
      interfaces_.erase(it);
      observer = observer_;
    }
    if (observer) observer->InterfaceRemoved(removed.interface_class, removed.user_path);
  }
}

}  // namespace wdm

// On success the driver owns the pool buffer behind `symbolic_link_name` and must free it, or
// UnloadDriver reports it as a leak.
NTSTATUS IoRegisterDeviceInterface(PDEVICE_OBJECT physical_device, const GUID* interface_class,
                                   PUNICODE_STRING reference_string, PUNICODE_STRING symbolic_link_name) {
  wdm::Machine* machine = wdm::Machine::Current();
  if (!machine) return STATUS_UNSUCCESSFUL;
  std::u16string link;
  const NTSTATUS status = machine->RegisterInterface(physical_device, *interface_class, reference_string, &link);
  if (!NT_SUCCESS(status)) return status;
  // Includes the terminator: a link of 40 characters takes 82 bytes, with Length 80.
  const std::size_t bytes = (link.size() + 1) * sizeof(WCHAR);
  auto* buffer = static_cast<PWCH>(ExAllocatePoolWithTag(PagedPool, bytes, MakePoolTag('I', 'o', 'S', 'L')));
  if (!buffer) return STATUS_INSUFFICIENT_RESOURCES;
  std::memcpy(buffer, link.c_str(), bytes);
  symbolic_link_name->Buffer = buffer;
  symbolic_link_name->Length = static_cast<USHORT>(link.size() * sizeof(WCHAR));
  symbolic_link_name->MaximumLength = static_cast<USHORT>(bytes);
  return STATUS_SUCCESS;
}

// Takes the link that IoRegisterDeviceInterface returned; one that was not registered gives
// STATUS_OBJECT_NAME_NOT_FOUND.
NTSTATUS IoSetDeviceInterfaceState(PUNICODE_STRING symbolic_link_name, BOOLEAN enable) {
  wdm::Machine* machine = wdm::Machine::Current();
  if (!machine || !symbolic_link_name) return STATUS_INVALID_PARAMETER;
  return machine->SetInterfaceState(wdm::internal::View(*symbolic_link_name), enable != FALSE);
}
