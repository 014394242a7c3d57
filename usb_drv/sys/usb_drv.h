// Kernova's private header: the per-device record, the per-pipe record, the
// trace helpers and the routines the driver's modules share.
//
// Modules, in the order a device lives through them:
//   usb_dev          DriverEntry, unload, add device, registry parameters, I/O count, WMI
//   usb_pnp          plug and play: start, stop, removal
//   usb_config       descriptors, configuration and interface selection, the pipe table
//   usb_io           create and close; the device control codes
//   usb_file         the pipe a file name names
//   usb_file_simple  reads and writes on pipes
//   usb_func         pipe reset and abort, vendor and class requests, bulk transfers, the parent port
//   usb_call         synchronous submission of request blocks to the bus
//   usb_pwr          power
#pragma once

#include "platform/wdm/wdm.h"

// --- Tracing. Ordinary lines print while the level is above 1, pipe handle
// lines above 2, per-transfer detail above 4; "always" lines ignore it.
extern LONG DebugLevel;

template <class... Args>
void Trace(PCSTR format, Args... args) {
  if (DebugLevel > 1) DbgPrint(format, args...);
}
template <class... Args>
void TraceHandles(PCSTR format, Args... args) {
  if (DebugLevel > 2) DbgPrint(format, args...);
}
template <class... Args>
void TraceTransfers(PCSTR format, Args... args) {
  if (DebugLevel > 4) DbgPrint(format, args...);
}
template <class... Args>
void TraceAlways(PCSTR format, Args... args) {
  DbgPrint(format, args...);
}
// A pointer as the 32-bit number the traces show.
inline ULONG TraceValue(const void* pointer) { return static_cast<ULONG>(reinterpret_cast<ULONG_PTR>(pointer)); }

inline constexpr ULONG kPoolTag = MakePoolTag('W', 'd', 'm', ' ');

// Runs its function when the scope ends, unless dismissed: the one unwind
// path of a routine that takes several resources.
template <class Function>
class ScopeExit {
 public:
  explicit ScopeExit(Function function) : function_(function) {}
  ~ScopeExit() {
    if (armed_) function_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  void Dismiss() { armed_ = false; }

 private:
  Function function_;
  bool armed_ = true;
};

// Entry `index` of an interface information record's pipes.
inline PUSBD_PIPE_INFORMATION PipeEntry(PUSBD_INTERFACE_INFORMATION Interface, ULONG Index) {
  return reinterpret_cast<PUSBD_PIPE_INFORMATION>(reinterpret_cast<PUCHAR>(Interface) + GET_USBD_INTERFACE_SIZE(0) +
                                                  Index * sizeof(USBD_PIPE_INFORMATION));
}
inline constexpr NTSTATUS STATUS_NAME_TOO_LONG = static_cast<NTSTATUS>(0xC0000106);

// Names of power states and actions for the traces; a value outside a table
// prints as "Unknown".
PCSTR SystemPowerStateName(LONG state);
PCSTR DevicePowerStateName(LONG state);
PCSTR PowerActionName(LONG action);

enum PNP_STATE : int {
  eRemoved = 0,
  eStarted = 1,
  eRemovePending = 2,
  eSurpriseRemoved = 3,
  eStopPending = 4,
  eStopped = 5
};

struct PIPE_TABLE;

// One pipe of the selected interface.
struct PIPE_INFO {
  KSPIN_LOCK Lock;                        // guards Urb and BaseIrp
  USBD_PIPE_INFORMATION PipeInformation;  // the bus's 20-byte record of the pipe
  USBD_PIPE_HANDLE USBD_PipeHandle;       // second copy of the handle, checked against the first
  ULONG PipeIndex;                        // position in the interface
  LONG OpenCount;                         // handles open on this pipe
  PURB Urb;                               // transfer request of the read or write in flight, or none
  PIRP BaseIrp;                           // the read or write in flight, or none
  UCHAR bRead;                            // 1 for an IN endpoint
  char Tag[11];                           // "USB_DRV"
};

// The pipes of one interface selection. Handles and transfers in flight hold
// references to it, so a restart that selects the interface again does not
// free records an open handle still names; the replaced table turns stale
// and refuses I/O until its last handle closes.
struct PIPE_TABLE {
  LONG References;  // the device's own while current, one per open pipe handle, one per transfer in flight
  LONG Stale;       // non-zero once replaced by a newer selection; interlocked
  ULONG Count;
  PIPE_INFO Pipes[1];  // Count entries
};

struct DEVICE_EXTENSION {
  ULONG RenumOnHibernate;                            // registry: non-zero, hibernation disables the interface
  ULONG MaxTransfer;                                 // registry: largest read or write, bytes
  LONG OpenHandleCount;                              // pipe handles open on the device
  ULONG PipeCount;                                   // entries of PipeTable
  PIPE_INFO* PipeTable;                              // pipes of the selected interface, or none
  PDEVICE_OBJECT TopOfStackDeviceObject;             // where every request goes down
  PDEVICE_OBJECT PhysicalDeviceObject;               // the bus's device object: target of device power IRPs
  DEVICE_CAPABILITIES DeviceCapabilities;            // from the query-capabilities answer
  USBD_CONFIGURATION_HANDLE ConfigurationHandle;     // the selected configuration
  PUSB_DEVICE_DESCRIPTOR DeviceDescriptor;           // 18 bytes, or none
  PUSB_CONFIGURATION_DESCRIPTOR* ConfigDescriptors;  // one full descriptor per configuration
  ULONG CurrentConfigIndex;                          // always 0
  ULONG CurrentInterfaceIndex;                       // index into InterfaceList (0 after each selection)
  LONG CancelAllCount;                               // non-zero: new I/O fails as cancelled; interlocked only
  PUSBD_INTERFACE_INFORMATION* InterfaceList;        // slot 0: copy of the selected interface's information
  PNP_STATE PnPstate;
  SYSTEM_POWER_STATE SystemPowerState;      // last system state received
  DEVICE_POWER_STATE DevicePowerState;      // D0 = 1 .. D3 = 4
  DEVICE_POWER_STATE NextDevicePowerState;  // wanted for the system change under way
  WCHAR InterfaceName[256];                 // symbolic link of the device interface
  KEVENT RemoveEvent;                       // set when PendingIoCount reaches 0
  KEVENT StopEvent;                         // set when PendingIoCount falls to 1; never reset
  KSPIN_LOCK IoCountLock;                   // guards PendingIoCount and the two events
  LONG PendingIoCount;

  // Kept beside the records above, so that concurrent requests never meet a
  // freed pipe table or interface block.
  KSPIN_LOCK ConfigLock;        // guards PipeTable, PipeCount, PipeTableBlock, InterfaceList,
                                // OpenHandleCount, SyncTransfers and Selecting
  PIPE_TABLE* PipeTableBlock;   // the table PipeTable lies in
  ULONG ConfigDescriptorCount;  // entries of ConfigDescriptors
  ULONG InterfaceListCount;     // slots of InterfaceList
  LONG SyncTransfers;           // bulk transfers by control code in progress
  BOOLEAN Selecting;            // an interface selection is under way
};
using PDEVICE_EXTENSION = DEVICE_EXTENSION*;

inline PDEVICE_EXTENSION ExtensionOf(PDEVICE_OBJECT DeviceObject) {
  return static_cast<PDEVICE_EXTENSION>(DeviceObject->DeviceExtension);
}

// --- usb_dev
// The one symbol the driver library exports.
extern "C" __attribute__((visibility("default"))) NTSTATUS DriverEntry(PDRIVER_OBJECT DriverObject,
                                                                       PUNICODE_STRING RegistryPath);
void Unload(PDRIVER_OBJECT DriverObject);
NTSTATUS PnPAddDevice(PDRIVER_OBJECT DriverObject, PDEVICE_OBJECT PhysicalDeviceObject);
NTSTATUS CreateDeviceObject(PDRIVER_OBJECT DriverObject, PDEVICE_OBJECT PhysicalDeviceObject,
                            PDEVICE_OBJECT* DeviceObject);
NTSTATUS SetupConfig(PDEVICE_OBJECT DeviceObject);
NTSTATUS GetRegistryDword(PCWSTR KeyPath, PCWSTR ValueName, PULONG Value);
NTSTATUS GetRegistryString(PCWSTR KeyPath, PCWSTR ValueName, PWCH Buffer, PULONG Length);
void IncrementIoCount(PDEVICE_OBJECT DeviceObject);
LONG DecrementIoCount(PDEVICE_OBJECT DeviceObject);
NTSTATUS DispatchWMI(PDEVICE_OBJECT DeviceObject, PIRP Irp);
extern USBD_VERSION_INFORMATION UsbdVersion;

// --- usb_pnp
NTSTATUS DispatchPnP(PDEVICE_OBJECT DeviceObject, PIRP Irp);
NTSTATUS StartDevice(PDEVICE_OBJECT DeviceObject);
NTSTATUS StopDevice(PDEVICE_OBJECT DeviceObject);
NTSTATUS RemoveDevice(PDEVICE_OBJECT DeviceObject);
NTSTATUS USR_PnpStartDevice(PDEVICE_OBJECT DeviceObject);
NTSTATUS USR_PnpStopDevice(PDEVICE_OBJECT DeviceObject);
NTSTATUS USR_PnpRemoveDevice(PDEVICE_OBJECT DeviceObject);

// --- usb_config
NTSTATUS GetDescriptor(PDEVICE_OBJECT DeviceObject, UCHAR DescriptorType, UCHAR Index, USHORT LanguageId, PVOID Buffer,
                       ULONG Length, PULONG Transferred);
NTSTATUS ConfigureDevice(PDEVICE_OBJECT DeviceObject, ULONG ConfigIndex);
NTSTATUS SelectInterface(PDEVICE_OBJECT DeviceObject, UCHAR InterfaceNumber, UCHAR AlternateSetting);
NTSTATUS UpdatePipeInfo(PDEVICE_OBJECT DeviceObject, PUSBD_INTERFACE_INFORMATION Interface);
void FreeInterfaceList(PDEVICE_OBJECT DeviceObject);
BOOLEAN CancelPendingIo(PDEVICE_OBJECT DeviceObject);
// Drops one reference to a pipe table, freeing it with the last.
void ReleasePipeTable(PIPE_TABLE* Table);

// --- usb_pwr
NTSTATUS DispatchPower(PDEVICE_OBJECT DeviceObject, PIRP Irp);

// --- usb_io
NTSTATUS Create(PDEVICE_OBJECT DeviceObject, PIRP Irp);
NTSTATUS Close(PDEVICE_OBJECT DeviceObject, PIRP Irp);
NTSTATUS ProcessIoctl(PDEVICE_OBJECT DeviceObject, PIRP Irp);

// --- usb_file
PIPE_INFO* USB_PipeWithName(PDEVICE_OBJECT DeviceObject, PUNICODE_STRING FileName);

// --- usb_file_simple
NTSTATUS DispatchRead(PDEVICE_OBJECT DeviceObject, PIRP Irp);
NTSTATUS DispatchWrite(PDEVICE_OBJECT DeviceObject, PIRP Irp);
NTSTATUS ReadWrite(PDEVICE_OBJECT DeviceObject, PIRP Irp, BOOLEAN Read);
PURB USB_BuildAsyncRequest(PDEVICE_OBJECT DeviceObject, PIRP Irp, PUSBD_PIPE_INFORMATION PipeHandle, BOOLEAN Read);

// --- usb_func
NTSTATUS ResetPipe(PDEVICE_OBJECT DeviceObject, USBD_PIPE_INFORMATION PipeEntry);
NTSTATUS AbortPipe(PDEVICE_OBJECT DeviceObject, USBD_PIPE_INFORMATION PipeEntry);
NTSTATUS GetParentPortStatus(PDEVICE_OBJECT DeviceObject, PULONG PortStatus);
NTSTATUS ResetParentPort(PDEVICE_OBJECT DeviceObject);
NTSTATUS CyclePort(PDEVICE_OBJECT DeviceObject);
NTSTATUS VendorRequest(PDEVICE_OBJECT DeviceObject, PIRP Irp);
NTSTATUS VendorOrClassRequest(PDEVICE_OBJECT DeviceObject, PIRP Irp);
NTSTATUS BulkRead(PDEVICE_OBJECT DeviceObject, ULONG PipeNumber, PMDL Mdl, ULONG Length, PULONG Count);
NTSTATUS BulkWrite(PDEVICE_OBJECT DeviceObject, ULONG PipeNumber, PMDL Mdl, ULONG Length, PULONG Count);

// --- usb_call
NTSTATUS CallUSBD(PDEVICE_OBJECT DeviceObject, PURB Urb);
NTSTATUS CallUSBDTimeout(PDEVICE_OBJECT DeviceObject, PURB Urb);
NTSTATUS CallUSBDComplete(PDEVICE_OBJECT DeviceObject, PIRP Irp, PVOID Context);
