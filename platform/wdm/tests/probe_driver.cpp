/*
 * Implements a small WDM function driver and the machine object that hosts it for tests. Plugging
 * in the simulated device leads to ProbeAddDevice, which builds a device object on top of the
 * bus's and registers an interface, and the PnP handler then enables or disables that interface.
 * Device control requests are copied into one process-wide log under a mutex, answered, and read
 * back through ProbeMachine::Seen. Teardown has an order to keep: the bus goes first, then the
 * publisher, then the driver, then the machine.
 */
#include "platform/wdm/tests/probe_driver.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/wdm/interface_publisher.h"
#include "platform/wdm/machine.h"
#include "platform/wdm/usb_bus.h"
#include "platform/wdm/usb_descriptors.h"
#include "platform/wdm/verifier.h"
#include "platform/wdm/wdm.h"

namespace wdm_testing {
namespace {

constexpr GUID kProbeClass = {0x5b0e7a41, 0x6c2d, 0x4f18, {0x8a, 0x93, 0x21, 0x43, 0x65, 0x87, 0xa9, 0xcb}};

// Lives in the device object's extension and goes when the device is deleted. The text in `link`
// is allocated by the interface registration and must be freed before that.
struct ProbeExtension {
  DEVICE_OBJECT* lower;
  UNICODE_STRING link;
};

ProbeExtension* ExtensionOf(DEVICE_OBJECT* device) { return static_cast<ProbeExtension*>(device->DeviceExtension); }

struct SeenLog {
  std::mutex mutex;
  std::vector<SeenControl> entries;
};
// The dispatch routines get no pointer to a ProbeMachine, so the log is one static shared by every
// instance. The constructor empties it for that reason.
SeenLog& Log() {
  static SeenLog log;
  return log;
}

std::vector<unsigned char> BytesAt(const void* address, ULONG length) {
  if (!address || length == 0) return {};
  const auto* bytes = static_cast<const unsigned char*>(address);
  return std::vector<unsigned char>(bytes, bytes + length);
}

// The status is returned from the parameter and not read back from the IRP, which may be freed as
// soon as it is completed.
NTSTATUS Complete(IRP* irp, NTSTATUS status, ULONG_PTR information = 0) {
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = information;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

// Skipping lets the lower driver reuse this driver's stack location with its parameters unchanged.
// The IRP belongs to the lower driver after the call and must not be touched.
NTSTATUS PassDown(DEVICE_OBJECT* device, IRP* irp) {
  IoSkipCurrentIrpStackLocation(irp);
  return IoCallDriver(ExtensionOf(device)->lower, irp);
}

NTSTATUS ProbeControl(DEVICE_OBJECT*, IRP* irp) {
  const IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
  const ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
  const ULONG in = stack->Parameters.DeviceIoControl.InputBufferLength;
  const ULONG out = stack->Parameters.DeviceIoControl.OutputBufferLength;
  const ULONG method = METHOD_FROM_CTL_CODE(code);
  void* system = irp->AssociatedIrp.SystemBuffer;
  void* mdl = irp->MdlAddress ? MmGetSystemAddressForMdlSafe(irp->MdlAddress, NormalPagePriority) : nullptr;
  SeenControl seen;
  seen.code = code;
  // A buffered request has one system buffer for both directions, as long as the longer of the
  // two: 4 bytes in and 16 out give 16 bytes to copy. For the other methods only the input length
  // counts.
  seen.system_buffer = BytesAt(system, method == METHOD_BUFFERED ? std::max(in, out) : in);
  seen.mdl = BytesAt(mdl, irp->MdlAddress ? MmGetMdlByteCount(irp->MdlAddress) : 0);
  if (method == METHOD_NEITHER) seen.type3_input = BytesAt(stack->Parameters.DeviceIoControl.Type3InputBuffer, in);
  seen.user_buffer = BytesAt(irp->UserBuffer, out);
  {
    // Requests can arrive on other threads than the one calling Seen, so both take this lock. The
    // buffers are copied before it is taken, and before any output is written, so the log shows
    // what the caller sent.
    std::lock_guard lock(Log().mutex);
    Log().entries.push_back(std::move(seen));
  }
  // The output goes where the method puts it.
  void* output = method == METHOD_BUFFERED ? system : method == METHOD_NEITHER ? irp->UserBuffer : mdl;
  // Two letters go out without a NUL, and an output shorter than 2 bytes is left as it was. The
  // request still reports `out` bytes: with 64 asked for, Information is 64.
  if (output && out >= 2) std::memcpy(output, "RS", 2);
  return Complete(irp, STATUS_SUCCESS, out);
}

NTSTATUS ProbeOpenClose(DEVICE_OBJECT*, IRP* irp) { return Complete(irp, STATUS_SUCCESS); }

NTSTATUS ProbePnp(DEVICE_OBJECT* device, IRP* irp) {
  ProbeExtension* extension = ExtensionOf(device);
  switch (IoGetCurrentIrpStackLocation(irp)->MinorFunction) {
    case IRP_MN_START_DEVICE:
      IoSetDeviceInterfaceState(&extension->link, TRUE);
      return PassDown(device, irp);
    case IRP_MN_SURPRISE_REMOVAL:
      IoSetDeviceInterfaceState(&extension->link, FALSE);
      return PassDown(device, irp);
    case IRP_MN_REMOVE_DEVICE: {
      // Gone from the stack first: the bus deletes its device when the
      // request reaches it.
      IoSetDeviceInterfaceState(&extension->link, FALSE);
      // The extension disappears with the device object, so the lower device is copied to a local
      // before the deletion and used for the final call.
      DEVICE_OBJECT* lower = extension->lower;
      RtlFreeUnicodeString(&extension->link);
      IoDetachDevice(lower);
      IoDeleteDevice(device);
      IoSkipCurrentIrpStackLocation(irp);
      return IoCallDriver(lower, irp);
    }
    default:
      return PassDown(device, irp);
  }
}

NTSTATUS ProbePower(DEVICE_OBJECT* device, IRP* irp) {
  // This has to come before the stack location is skipped, because it works on the current one.
  // Power requests then go down through PoCallDriver instead of IoCallDriver.
  PoStartNextPowerIrp(irp);
  IoSkipCurrentIrpStackLocation(irp);
  return PoCallDriver(ExtensionOf(device)->lower, irp);
}

NTSTATUS ProbeAddDevice(DRIVER_OBJECT* driver, DEVICE_OBJECT* physical_device) {
  DEVICE_OBJECT* device = nullptr;
  NTSTATUS status = IoCreateDevice(driver, sizeof(ProbeExtension), nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &device);
  if (!NT_SUCCESS(status)) return status;
  ProbeExtension* extension = ExtensionOf(device);
  *extension = ProbeExtension{};
  // Registration comes before attaching, so when it fails there is only the device object to
  // delete and no stack to leave.
  status = IoRegisterDeviceInterface(physical_device, &kProbeClass, nullptr, &extension->link);
  if (!NT_SUCCESS(status)) {
    IoDeleteDevice(device);
    return status;
  }
  extension->lower = IoAttachDeviceToDeviceStack(device, physical_device);
  // A device created in AddDevice keeps this flag until its driver clears it, and opens are
  // refused while it is set. It is cleared last, once the extension is filled and the device
  // attached.
  device->Flags &= ~DO_DEVICE_INITIALIZING;
  return STATUS_SUCCESS;
}

NTSTATUS ProbeEntry(DRIVER_OBJECT* driver, UNICODE_STRING*) {
  driver->MajorFunction[IRP_MJ_CREATE] = ProbeOpenClose;
  driver->MajorFunction[IRP_MJ_CLEANUP] = ProbeOpenClose;
  driver->MajorFunction[IRP_MJ_CLOSE] = ProbeOpenClose;
  driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = ProbeControl;
  driver->MajorFunction[IRP_MJ_PNP] = ProbePnp;
  driver->MajorFunction[IRP_MJ_POWER] = ProbePower;
  driver->DriverExtension->AddDevice = ProbeAddDevice;
  return STATUS_SUCCESS;
}

}  // namespace

ProbeMachine::ProbeMachine() {
  {
    // The log and the recorded faults outlive any one machine. Both are emptied before the driver
    // loads, so a test sees only its own.
    std::lock_guard lock(Log().mutex);
    Log().entries.clear();
  }
  wdm::ClearDriverFaults();
  machine_ = std::make_unique<wdm::Machine>();
  machine_->LoadDriver("Probe", ProbeEntry, &driver_);
  bus_ = std::make_unique<wdm::UsbBus>(*machine_, driver_);
  publisher_ = std::make_unique<wdm::InterfacePublisher>(*machine_);
  bus_->Plug(std::make_shared<wdm::SimUsbDevice>(
      wdm::DeviceDescriptorBytes(5, 0x1A5), std::vector<std::vector<UCHAR>>{wdm::BulkPairConfiguration(0x81, 0x02)}));
}

ProbeMachine::~ProbeMachine() { Shutdown(); }

// Gives the published path of the first enabled interface. Disabled ones are skipped, so the
// result is empty once the device has been removed.
std::string ProbeMachine::InterfacePath() {
  for (const wdm::Machine::InterfaceInfo& info : machine_->Interfaces()) {
    if (info.enabled) return publisher_->PublishedPath(info.user_path);
  }
  return "";
}

std::vector<SeenControl> ProbeMachine::Seen() {
  std::lock_guard lock(Log().mutex);
  return Log().entries;
}

// Only the first call tears down and counts. Later ones, such as the destructor's after a test has
// called this itself, return 0.
std::size_t ProbeMachine::Shutdown() {
  if (shut_down_) return 0;
  shut_down_ = true;
  // The bus goes while the driver is still loaded, so that the driver's own removal code can run.
  // The machine goes last because the bus and the publisher were built on it.
  bus_.reset();
  publisher_.reset();
  const std::size_t left = driver_ ? machine_->UnloadDriver(driver_) : 0;
  machine_.reset();
  return left;
}

}  // namespace wdm_testing
