// Device objects, their stacks and references.
#include <cstring>
#include <mutex>
#include <new>

#include "platform/wdm/internal/kernel.h"
#include "platform/wdm/io.h"
#include "platform/wdm/machine.h"

namespace {

// Guards AttachedDevice links, driver device lists and deletion state.
std::recursive_mutex stack_mutex;

// One allocation per device object: the object, the I/O manager's record and
// the extension (allocated apart, exactly its size, so overruns are caught).
struct DeviceBlock {
  // The object has to stay the first member: its address is then also the block's address, and
  // FreeDevice casts one back to the other.
  DEVICE_OBJECT object{};
  DEVOBJ_EXTENSION record;
};

// The extension goes first because its pointer is stored inside the block. Callers get here once
// the object is marked deleted and its ReferenceCount is 0.
void FreeDevice(DEVICE_OBJECT* device) {
  ::operator delete(device->DeviceExtension);
  delete reinterpret_cast<DeviceBlock*>(device);
}

// Returns the device itself when nothing is attached to it. Callers hold stack_mutex, since the
// links may change otherwise.
DEVICE_OBJECT* TopOf(DEVICE_OBJECT* device) {
  while (device->AttachedDevice) device = device->AttachedDevice;
  return device;
}

}  // namespace

NTSTATUS IoCreateDevice(PDRIVER_OBJECT driver, ULONG extension_size, PUNICODE_STRING device_name, ULONG device_type,
                        ULONG characteristics, BOOLEAN exclusive, PDEVICE_OBJECT* device) {
  *device = nullptr;
  if (device_name && device_name->Length) return STATUS_NOT_SUPPORTED;  // named devices are not offered
  if (wdm::internal::AllocationFails(wdm::AllocationKind::kPool)) return STATUS_INSUFFICIENT_RESOURCES;
  auto* block = new (std::nothrow) DeviceBlock;
  // An extension size of 0 still gets one byte, so DeviceExtension is non-null for a device
  // without an extension too.
  void* extension = ::operator new(extension_size ? extension_size : 1, std::nothrow);
  if (!block || !extension) {
    // Either allocation may have failed alone; deleting null does nothing, so this one path
    // releases whichever succeeded.
    delete block;
    ::operator delete(extension);
    return STATUS_INSUFFICIENT_RESOURCES;
  }
  std::memset(extension, 0, extension_size ? extension_size : 1);
  DEVICE_OBJECT& object = block->object;
  object.Type = IO_TYPE_DEVICE;
  object.Size = static_cast<USHORT>(sizeof(DEVICE_OBJECT));
  object.DriverObject = driver;
  object.Flags = DO_DEVICE_INITIALIZING | (exclusive ? DO_EXCLUSIVE : 0);
  object.Characteristics = characteristics;
  object.DeviceExtension = extension;
  object.DeviceType = device_type;
  // A device on its own needs one IRP stack location; IoAttachDeviceToDeviceStack raises this when
  // the device joins a stack.
  object.StackSize = 1;
  object.DeviceObjectExtension = &block->record;
  block->record.device = &object;
  // The lock starts here because the object was unknown to other threads until now. It goes to the
  // head of the driver's list, so the newest device comes first.
  std::lock_guard lock(stack_mutex);
  object.NextDevice = driver->DeviceObject;
  driver->DeviceObject = &object;
  *device = &object;
  return STATUS_SUCCESS;
}

void IoDeleteDevice(PDEVICE_OBJECT device) {
  bool free_now = false;
  {
    std::lock_guard lock(stack_mutex);
    DEVOBJ_EXTENSION* record = device->DeviceObjectExtension;
    if (record->deleted) {
      wdm::internal::ReportFault("IoDeleteDevice of a device object already deleted");
      return;
    }
    if (record->attached_to) {
      wdm::internal::ReportFault(
          "IoDeleteDevice of a device object still attached to the device below it "
          "(IoDetachDevice first)");
      // Deletion continues after the report, so the link is cut on both sides; otherwise the
      // device below would keep pointing at memory that may be freed.
      record->attached_to->AttachedDevice = nullptr;
      record->attached_to = nullptr;
    }
    if (device->AttachedDevice) {
      wdm::internal::ReportFault("IoDeleteDevice of a device object that another device is still attached to");
    }
    // Walking the links rather than the devices lets the list head and a later entry be unhooked
    // by the same assignment.
    for (DEVICE_OBJECT** link = &device->DriverObject->DeviceObject; *link; link = &(*link)->NextDevice) {
      if (*link == device) {
        *link = device->NextDevice;
        break;
      }
    }
    device->NextDevice = nullptr;
    record->deleted = true;
    // With references left, the memory outlives this call, and the ObDereferenceObject that drops
    // the last one frees it.
    free_now = device->ReferenceCount == 0;
  }
  // A deleted object is found by nobody, so it can be freed outside the lock.
  if (wdm::Machine* machine = wdm::Machine::Current()) machine->ForgetInterfaces(device);
  if (free_now) FreeDevice(device);
}

// The source lands on top of the whole stack, not directly on the target. With B already on A,
// attaching C to A puts C on B and returns B; the StackSize values are then 1, 2 and 3.
PDEVICE_OBJECT IoAttachDeviceToDeviceStack(PDEVICE_OBJECT source, PDEVICE_OBJECT target) {
  std::lock_guard lock(stack_mutex);
  DEVICE_OBJECT* top = TopOf(target);
  if (top->DeviceObjectExtension->deleted) return nullptr;
  top->AttachedDevice = source;
  source->DeviceObjectExtension->attached_to = top;
  source->StackSize = static_cast<CCHAR>(top->StackSize + 1);
  // The requirement is only ever raised, so a buffer aligned for the source also suits the device
  // below it.
  if (top->AlignmentRequirement > source->AlignmentRequirement) {
    source->AlignmentRequirement = top->AlignmentRequirement;
  }
  return top;
}

// The target is the lower device, the one IoAttachDeviceToDeviceStack returned. The StackSize of
// the device above is left as it was.
void IoDetachDevice(PDEVICE_OBJECT target) {
  std::lock_guard lock(stack_mutex);
  DEVICE_OBJECT* above = target->AttachedDevice;
  if (!above) {
    wdm::internal::ReportFault("IoDetachDevice of a device nothing is attached to");
    return;
  }
  above->DeviceObjectExtension->attached_to = nullptr;
  target->AttachedDevice = nullptr;
}

// Finding the top and counting the reference happen under one lock, so the top cannot be freed in
// between. The caller gives the reference back with ObDereferenceObject.
PDEVICE_OBJECT IoGetAttachedDeviceReference(PDEVICE_OBJECT device) {
  std::lock_guard lock(stack_mutex);
  DEVICE_OBJECT* top = TopOf(device);
  ++top->ReferenceCount;
  return top;
}

void ObReferenceObject(PVOID object) {
  std::lock_guard lock(stack_mutex);
  ++static_cast<DEVICE_OBJECT*>(object)->ReferenceCount;
}

void ObDereferenceObject(PVOID object) {
  std::lock_guard lock(stack_mutex);
  auto* device = static_cast<DEVICE_OBJECT*>(object);
  if (device->ReferenceCount <= 0) {
    wdm::internal::ReportFault("ObDereferenceObject of a device object without references");
    return;
  }
  // Reaching 0 frees only a deleted device; a live one stays until IoDeleteDevice, which then sees
  // the 0 and frees it.
  if (--device->ReferenceCount == 0 && device->DeviceObjectExtension->deleted) FreeDevice(device);
}

BOOLEAN IoIsWdmVersionAvailable(UCHAR major, UCHAR minor) {
  wdm::Machine* machine = wdm::Machine::Current();
  return machine && machine->WdmVersionAvailable(major, minor);
}
