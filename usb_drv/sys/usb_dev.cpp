// Driver entry and unload, the per-device object and its registry
// parameters, the pending-request count, and the pass-down of WMI requests.
#include <cstddef>

#include "usb_drv/sys/usb_drv.h"

// At 4 or above, DecrementIoCount breaks into the debugger when the request count falls below
// zero.
LONG DebugLevel = 5;
USBD_VERSION_INFORMATION UsbdVersion;

namespace {

// The service key path handed to DriverEntry, NUL-terminated; the driver's own.
UNICODE_STRING ServicePath;

// Used when the registry gives no valid ClassGUID. It is the same GUID as the default text in
// CreateDeviceObject, so change both together.
constexpr GUID kDefaultInterfaceClass = {0x00A72D2B, 0xF93A, 0x418E, {0xAB, 0x72, 0xD7, 0xC4, 0x31, 0x54, 0xCB, 0x75}};

// Counts characters, not bytes, and leaves out the NUL.
std::size_t WideLength(PCWSTR text) {
  std::size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// Appends `value` as four upper-case hexadecimal digits.
PWCH AppendHex4(PWCH out, USHORT value) {
  // Takes the highest digit first and keeps leading zeros, so the result is four characters wide:
  // 0x0A3F gives 0, A, 3, F.
  for (int shift = 12; shift >= 0; shift -= 4) {
    const int digit = (value >> shift) & 0xF;
    *out++ = static_cast<WCHAR>(digit < 10 ? u'0' + digit : u'A' + digit - 10);
  }
  return out;
}

// Writes no NUL. It returns the position after the last character so that calls can be chained,
// and the caller ends the string.
PWCH AppendText(PWCH out, PCWSTR text) {
  while (*text) *out++ = *text++;
  return out;
}

}  // namespace

// Fills in the dispatch table and keeps a copy of the service key path, which CreateDeviceObject
// and SetupConfig need later. The copy is the only allocation here, so a failure leaves nothing to
// release.
extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT DriverObject, PUNICODE_STRING RegistryPath) {
  Trace("*****************************\n");
  Trace("DriverEntry (build time/date: %s/%s\n", __TIME__, __DATE__);
  Trace("Registry path is %wZ\n", RegistryPath);

  if (!IoIsWdmVersionAvailable(1, 0)) return STATUS_UNSUCCESSFUL;

  DriverObject->MajorFunction[IRP_MJ_CREATE] = Create;
  DriverObject->MajorFunction[IRP_MJ_CLOSE] = Close;
  DriverObject->MajorFunction[IRP_MJ_READ] = DispatchRead;
  DriverObject->MajorFunction[IRP_MJ_WRITE] = DispatchWrite;
  DriverObject->MajorFunction[IRP_MJ_DEVICE_CONTROL] = ProcessIoctl;
  DriverObject->MajorFunction[IRP_MJ_POWER] = DispatchPower;
  DriverObject->MajorFunction[IRP_MJ_SYSTEM_CONTROL] = DispatchWMI;
  DriverObject->MajorFunction[IRP_MJ_PNP] = DispatchPnP;
  DriverObject->DriverUnload = Unload;
  DriverObject->DriverExtension->AddDevice = PnPAddDevice;

  USBD_GetUSBDIVersion(&UsbdVersion);
  Trace("USBDI Version = 0x%X\n", UsbdVersion.USBDI_Version);

  NTSTATUS ntStatus = STATUS_SUCCESS;
  // Length is in bytes and does not count a NUL. The extra character, zeroed below, ends the copy,
  // since the registry calls take it as a plain C string.
  const USHORT bytes = static_cast<USHORT>(RegistryPath->Length + sizeof(WCHAR));
  auto* buffer = static_cast<PWCH>(ExAllocatePoolWithTag(NonPagedPool, bytes, kPoolTag));
  if (!buffer) {
    ntStatus = STATUS_NO_MEMORY;
  } else {
    RtlZeroMemory(buffer, bytes);
    // RegistryPath's buffer is only valid until DriverEntry returns, so the text is copied, not
    // the pointer.
    RtlCopyMemory(buffer, RegistryPath->Buffer, RegistryPath->Length);
    ServicePath.Buffer = buffer;
    ServicePath.Length = RegistryPath->Length;
    ServicePath.MaximumLength = bytes;
  }
  Trace("DriverEntry exiting with ntStatus = 0x%X)\n", ntStatus);
  return ntStatus;
}

void Unload(PDRIVER_OBJECT) {
  Trace("*****************************\n");
  Trace("Unload\n");
  if (ServicePath.Buffer) ExFreePool(ServicePath.Buffer);
  ServicePath = {};
  Trace("Unload exiting (void)\n");
}

// Creates the device object, attaches it above the physical device and takes the first count on
// it. CreateDeviceObject must come first, because it sets up the lock that IncrementIoCount uses.
NTSTATUS PnPAddDevice(PDRIVER_OBJECT DriverObject, PDEVICE_OBJECT PhysicalDeviceObject) {
  Trace("*****************************\n");
  Trace("PnPAddDevice: Entering\n");
  PDEVICE_OBJECT deviceObject = nullptr;
  NTSTATUS ntStatus = CreateDeviceObject(DriverObject, PhysicalDeviceObject, &deviceObject);
  if (!NT_SUCCESS(ntStatus)) {
    Trace("PnPAddDevice Exiting With ntStatus 0x%x\n", ntStatus);
    return ntStatus;
  }
  PDEVICE_EXTENSION pdx = ExtensionOf(deviceObject);
  // With direct I/O, read and write requests arrive with their buffers described by an MDL.
  deviceObject->Flags |= DO_POWER_PAGABLE | DO_DIRECT_IO;
  deviceObject->Flags &= ~DO_DEVICE_INITIALIZING;

  pdx->PhysicalDeviceObject = PhysicalDeviceObject;
  // Returns the device that was on top of the stack until now. CallUSBD and DispatchWMI send their
  // requests to it.
  pdx->TopOfStackDeviceObject = IoAttachDeviceToDeviceStack(deviceObject, PhysicalDeviceObject);
  ASSERT(pdx->TopOfStackDeviceObject != NULL);
  if (!pdx->TopOfStackDeviceObject) {
    // The stack is going away under us: leave nothing behind.
    UNICODE_STRING name;
    // CreateDeviceObject has already freed the name it was given, so the copy in the extension is
    // used. It lives inside the device object, so the interface is disabled before the delete.
    RtlInitUnicodeString(&name, pdx->InterfaceName);
    IoSetDeviceInterfaceState(&name, FALSE);
    IoDeleteDevice(deviceObject);
    ntStatus = STATUS_NO_SUCH_DEVICE;
    Trace("PnPAddDevice Exiting With ntStatus 0x%x\n", ntStatus);
    return ntStatus;
  }
  pdx->DevicePowerState = PowerDeviceD0;
  pdx->SystemPowerState = PowerSystemWorking;
  pdx->PnPstate = eRemoved;
  pdx->InterfaceList = nullptr;

  // The device's own reference, dropped only by its removal.
  IncrementIoCount(deviceObject);
  Trace("PnPAddDevice Exiting With ntStatus 0x%x\n", ntStatus);
  return ntStatus;
}

// Picks the interface class, registers and enables the interface, then creates the device object
// and prepares its extension. On failure *DeviceObject stays null, which also tells the cleanup to
// disable the interface again.
NTSTATUS CreateDeviceObject(PDRIVER_OBJECT DriverObject, PDEVICE_OBJECT PhysicalDeviceObject,
                            PDEVICE_OBJECT* DeviceObject) {
  Trace("*****************************\n");
  Trace("CreateDeviceObject\n");
  *DeviceObject = nullptr;

  // The default text also sets the room the registry value may take: 38
  // characters and the NUL, so a longer value counts as not found.
  WCHAR guidText[] = u"{00A72D2B-F93A-418E-AB72-D7C43154CB75}";
  GUID interfaceClass = kDefaultInterfaceClass;
  ULONG length = 0;
  // On success the registry text has overwritten guidText, and length holds its size in bytes. On
  // failure interfaceClass keeps the default.
  if (!NT_SUCCESS(GetRegistryString(ServicePath.Buffer, u"ClassGUID", guidText, &length))) {
    TraceAlways("ClassGUID not found in Registry!\n");
    TraceAlways("Using default ClassGUID.\n");
  } else {
    UNICODE_STRING text;
    text.Buffer = guidText;
    text.Length = static_cast<USHORT>(length);
    text.MaximumLength = sizeof guidText;
    GUID parsed;
    // Text that is not a GUID does not stop the device from being added; the default class is
    // used.
    if (!NT_SUCCESS(RtlGUIDFromString(&text, &parsed))) {
      TraceAlways("Invalid ClassGUID found in Registry!\n");
      TraceAlways("Using default ClassGUID.\n");
    } else {
      interfaceClass = parsed;
    }
  }

  // Starts out empty so that the cleanup can tell from Buffer whether a name was returned, even
  // when registration fails.
  UNICODE_STRING linkName = {};
  bool enabled = false;
  // Whatever happens below, the name the registration returned is freed, and
  // an interface enabled for a device that was not made is disabled again.
  ScopeExit cleanup([&] {
    if (enabled && !*DeviceObject) IoSetDeviceInterfaceState(&linkName, FALSE);
    if (linkName.Buffer) RtlFreeUnicodeString(&linkName);
  });

  NTSTATUS ntStatus = IoRegisterDeviceInterface(PhysicalDeviceObject, &interfaceClass, nullptr, &linkName);
  if (NT_SUCCESS(ntStatus)) {
    ntStatus = IoSetDeviceInterfaceState(&linkName, TRUE);
    if (!NT_SUCCESS(ntStatus)) {
      Trace("IoSetDeviceInterfaceState() failed ntStatus = 0x%X\n", ntStatus);
    } else {
      enabled = true;
    }
  }
  // The name must fit InterfaceName with its NUL, or it could not be disabled later.
  if (NT_SUCCESS(ntStatus) && linkName.Length >= sizeof(DEVICE_EXTENSION::InterfaceName)) {
    // Length leaves out the NUL, so a length equal to the array's size is already too long. If the
    // array had 256 bytes, 254 would fit with the NUL at index 127, and 256 would not.
    ntStatus = STATUS_NAME_TOO_LONG;
  }
  PDEVICE_OBJECT deviceObject = nullptr;
  if (NT_SUCCESS(ntStatus)) {
    // The system zeroes the new extension, so PendingIoCount starts at 0 without being set here.
    ntStatus = IoCreateDevice(DriverObject, sizeof(DEVICE_EXTENSION), nullptr, FILE_DEVICE_UNKNOWN,
                              FILE_AUTOGENERATED_DEVICE_NAME, FALSE, &deviceObject);
    if (!NT_SUCCESS(ntStatus)) Trace("IoCreateDevice() failed ntStatus = 0x%X\n", ntStatus);
  }
  if (NT_SUCCESS(ntStatus)) {
    PDEVICE_EXTENSION pdx = ExtensionOf(deviceObject);
    RtlCopyMemory(pdx->InterfaceName, linkName.Buffer, linkName.Length);
    pdx->InterfaceName[linkName.Length / sizeof(WCHAR)] = 0;
    pdx->ConfigurationHandle = 0;
    pdx->DeviceDescriptor = nullptr;
    pdx->InterfaceList = nullptr;
    // Notification events stay signalled until they are reset, so a wait that begins after the
    // count has dropped still succeeds.
    KeInitializeEvent(&pdx->RemoveEvent, NotificationEvent, FALSE);
    KeInitializeEvent(&pdx->StopEvent, NotificationEvent, FALSE);
    KeInitializeSpinLock(&pdx->IoCountLock);
    KeInitializeSpinLock(&pdx->ConfigLock);
    *DeviceObject = deviceObject;
  }
  Trace("CreateDeviceObject exiting With ntStatus 0x%X\n", ntStatus);
  return ntStatus;
}

// Reads the per-device settings from a subkey of the service key named after the vendor and
// product IDs. The device descriptor must have been read first. Missing settings are not an error:
// the defaults stay in force.
NTSTATUS SetupConfig(PDEVICE_OBJECT DeviceObject) {
  Trace("*****************************\n");
  Trace("SetupConfig\n");
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  if (!pdx->DeviceDescriptor) return STATUS_INVALID_PARAMETER;

  // "Vid_XXXX&Pid_XXXX"
  WCHAR subkey[18];
  // The name takes 4 + 4 + 5 + 4 = 17 characters, which with the NUL fills subkey exactly. A
  // longer prefix needs a larger array.
  PWCH end = AppendText(subkey, u"Vid_");
  end = AppendHex4(end, pdx->DeviceDescriptor->idVendor);
  end = AppendText(end, u"&Pid_");
  end = AppendHex4(end, pdx->DeviceDescriptor->idProduct);
  *end = 0;
  const std::size_t subkeyBytes = static_cast<std::size_t>(end - subkey) * sizeof(WCHAR);

  // The 4 bytes are two characters: the backslash between the two parts and the final NUL.
  const std::size_t bytes = ServicePath.Length + subkeyBytes + 4;
  auto* keyPath = static_cast<PWCH>(ExAllocatePoolWithTag(PagedPool, bytes, kPoolTag));
  if (!keyPath) return STATUS_NO_MEMORY;
  RtlCopyMemory(keyPath, ServicePath.Buffer, ServicePath.Length);
  PWCH p = keyPath + ServicePath.Length / sizeof(WCHAR);
  *p++ = u'\\';
  // The extra character copied is the NUL that ends the whole path.
  RtlCopyMemory(p, subkey, subkeyBytes + sizeof(WCHAR));

  // Set before the query because GetRegistryDword takes the variable's current content as the
  // default.
  pdx->MaxTransfer = 0x10000;
  if (!NT_SUCCESS(GetRegistryDword(keyPath, u"MaxTransfer", &pdx->MaxTransfer))) {
    // Sets the default again, so a failed query cannot leave anything else in the field.
    pdx->MaxTransfer = 0x10000;
    TraceAlways("MaxTransfer not found in Registry!  Defaulting to %d, 0x%X\n", 65536, 0x10000);
  } else {
    TraceAlways("MaxTransferSize set to %d, 0x%X\n", pdx->MaxTransfer, pdx->MaxTransfer);
  }
  pdx->RenumOnHibernate = 0;
  if (!NT_SUCCESS(GetRegistryDword(keyPath, u"RenumOnHibernate", &pdx->RenumOnHibernate))) {
    pdx->RenumOnHibernate = 0;
    TraceAlways("RenumOnHibernate not found in Registry!  Defaulting to 0x%X\n", 0);
  } else {
    TraceAlways("RenumOnHibernate set to 0x%X\n", pdx->RenumOnHibernate);
  }
  ExFreePool(keyPath);
  return STATUS_SUCCESS;
}

// Value is both input and output: it must hold the default on entry, and a value missing from the
// key leaves that default in place.
NTSTATUS GetRegistryDword(PCWSTR KeyPath, PCWSTR ValueName, PULONG Value) {
  // The second entry stays zeroed and marks the end of the table.
  RTL_QUERY_REGISTRY_TABLE table[2] = {};
  // Has the value stored straight at EntryContext, with no callback routine.
  table[0].Flags = RTL_QUERY_REGISTRY_DIRECT;
  table[0].Name = const_cast<PWSTR>(ValueName);
  table[0].EntryContext = Value;
  table[0].DefaultType = REG_DWORD;
  table[0].DefaultData = Value;
  table[0].DefaultLength = sizeof(ULONG);
  const NTSTATUS ntStatus =
      RtlQueryRegistryValues(RTL_REGISTRY_ABSOLUTE | RTL_REGISTRY_OPTIONAL, KeyPath, table, nullptr, nullptr);
  Trace("GetRegistryDword exiting with ntStatus 0x%x\n", ntStatus);
  return ntStatus;
}

// Buffer must already hold a NUL-terminated text, since its length sets how much may be written.
// Length receives bytes without the NUL and is set only if the query succeeds.
NTSTATUS GetRegistryString(PCWSTR KeyPath, PCWSTR ValueName, PWCH Buffer, PULONG Length) {
  UNICODE_STRING value;
  value.Buffer = Buffer;
  value.Length = 0;
  // Room for the present text and its NUL: the 38-character GUID text gives 38 * 2 + 2 = 78 bytes.
  value.MaximumLength = static_cast<USHORT>(WideLength(Buffer) * sizeof(WCHAR) + sizeof(WCHAR));
  WCHAR empty[] = u"";
  RTL_QUERY_REGISTRY_TABLE table[2] = {};
  table[0].Flags = RTL_QUERY_REGISTRY_DIRECT;
  table[0].Name = const_cast<PWSTR>(ValueName);
  table[0].EntryContext = &value;
  table[0].DefaultType = REG_SZ;
  table[0].DefaultData = empty;
  table[0].DefaultLength = 0;
  NTSTATUS ntStatus =
      RtlQueryRegistryValues(RTL_REGISTRY_ABSOLUTE | RTL_REGISTRY_OPTIONAL, KeyPath, table, nullptr, nullptr);
  if (NT_SUCCESS(ntStatus)) {
    *Length = value.Length;
    // An empty result is turned into a failure, so the caller needs only one check before it falls
    // back to its default.
    if (value.Length == 0) ntStatus = STATUS_INVALID_PARAMETER;
  }
  Trace("GetRegistryString exiting with ntStatus 0x%x\n", ntStatus);
  return ntStatus;
}

// Each call needs a matching DecrementIoCount. The device's own reference keeps the count at 1
// while no request is running.
void IncrementIoCount(PDEVICE_OBJECT DeviceObject) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  KIRQL irql;
  KeAcquireSpinLock(&pdx->IoCountLock, &irql);
  InterlockedIncrement(&pdx->PendingIoCount);
  KeReleaseSpinLock(&pdx->IoCountLock, irql);
}

// Drops one count and signals the two levels that matter. With one request running the count is 2;
// its end brings it to 1 and sets StopEvent, and giving up the device's own reference brings it to
// 0 and sets RemoveEvent.
LONG DecrementIoCount(PDEVICE_OBJECT DeviceObject) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  KIRQL irql;
  // IncrementIoCount takes the same lock, so no new request can be counted between the decrement
  // and the signal that follows from it.
  KeAcquireSpinLock(&pdx->IoCountLock, &irql);
  const LONG count = InterlockedDecrement(&pdx->PendingIoCount);
  if (count == 1) KeSetEvent(&pdx->StopEvent, 1, FALSE);
  if (count == 0) KeSetEvent(&pdx->RemoveEvent, 1, FALSE);
  // Once RemoveEvent is set the device may go: nothing below touches it.
  KeReleaseSpinLock(&pdx->IoCountLock, irql);
  if (count < 0 && DebugLevel >= 4) DbgBreakPoint();
  return count;
}

// Passes the request down unchanged and returns the lower driver's status as its own. The count is
// held across the call, so it cannot reach 0 while TopOfStackDeviceObject is in use.
NTSTATUS DispatchWMI(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  IncrementIoCount(DeviceObject);
  Trace("*****************************\n");
  Trace("DispatchWMI\n");
  PIO_STACK_LOCATION irpStack = IoGetCurrentIrpStackLocation(Irp);
  ASSERT(0x17 == irpStack->MajorFunction);
  // The lower driver gets this same stack location and no completion routine is set, so Irp must
  // not be touched after IoCallDriver.
  IoSkipCurrentIrpStackLocation(Irp);
  const NTSTATUS ntStatus = IoCallDriver(pdx->TopOfStackDeviceObject, Irp);
  DecrementIoCount(DeviceObject);
  Trace("DispatchWMI exiting with ntStatus 0x%X\n", ntStatus);
  return ntStatus;
}
