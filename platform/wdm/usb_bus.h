// A simulated USB bus driver: one physical device object per plugged device,
// serving the URBs and internal device control codes of usb.h the way a host
// controller and hub would, with the behaviour the device's script asks for
// (usb_device.h).
//
// Transfers that can finish at once complete inside IoCallDriver, at the
// caller's IRQL. Transfers that wait (no IN data yet, a control transfer the
// device never answers, a scripted delay) are marked pending, can be
// cancelled, and complete later on the bus's own thread at DISPATCH_LEVEL, as
// a host controller's deferred procedure call would; delays run on the
// platform clock. A cancelled transfer is completed by that thread too,
// never inside IoCancelIrp.
//
// Unplug is a surprise removal: every transfer in progress on the device
// completes with STATUS_DEVICE_NOT_CONNECTED, then the plug-and-play manager
// tells the stack.
#pragma once

#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/wdm/io.h"
#include "platform/wdm/usb.h"
#include "platform/wdm/usb_device.h"

namespace wdm {

class Machine;
class LoadedDriver;

class UsbBus {
 public:
  // A bus whose devices `function_driver` serves.
  UsbBus(Machine& machine, LoadedDriver* function_driver);
  // Unplugs every device, closes the files still open on them (as at the end
  // of a process) and waits for their removal.
  ~UsbBus();
  UsbBus(const UsbBus&) = delete;
  UsbBus& operator=(const UsbBus&) = delete;

  // Plugs a device into a new port and has its stack built. Returns the port
  // (1, 2, ...); `arrival` gets the status of AddDevice or of the start.
  int Plug(std::shared_ptr<SimUsbDevice> device, NTSTATUS* arrival = nullptr);
  // Pulls the device out (surprise removal).
  void Unplug(int port);

  // The port's physical device object (null once it is deleted).
  DEVICE_OBJECT* PhysicalDevice(int port);
  // "USB\VID_0005&PID_01A5\<port>".
  std::string InstanceId(int port);
  // The device power state the bus last set for the port.
  DEVICE_POWER_STATE DevicePower(int port);
  // Transfers waiting on the bus (pending, delayed or being cancelled).
  std::size_t TransfersInProgress();
  // Port resets and cycles asked for by the driver.
  int PortResets(int port);
  int PortCycles(int port);

 private:
  struct Pipe {
    UCHAR endpoint;
    UCHAR type;  // USB_ENDPOINT_TYPE_*
    USHORT max_packet;
    ULONG max_transfer;
    UCHAR interface_number;
  };
  struct Port {
    std::shared_ptr<SimUsbDevice> device;
    DEVICE_OBJECT* physical_device = nullptr;
    std::string instance_id;
    bool gone = false;
    USBD_CONFIGURATION_HANDLE configuration = 0;
    const std::vector<UCHAR>* configuration_bytes = nullptr;
    std::map<USBD_PIPE_HANDLE, Pipe> pipes;
    DEVICE_POWER_STATE power = PowerDeviceD0;
    int resets = 0;
    int cycles = 0;
  };
  // A transfer the bus holds: waiting, scheduled, or to be completed now.
  struct Transfer {
    IRP* irp = nullptr;
    URB* urb = nullptr;
    int port = 0;
    USBD_PIPE_HANDLE pipe = 0;  // bulk transfers
    bool control = false;       // a control transfer the device does not answer
    NTSTATUS status = STATUS_SUCCESS;
    USBD_STATUS usbd_status = USBD_STATUS_SUCCESS;
    bool has_data = false;  // device-to-host data to copy at completion
    std::vector<UCHAR> data;
    ULONG length = 0;  // what goes into TransferBufferLength
    std::uint64_t due_ms = 0;

    static Transfer Of(IRP* irp, URB* urb, int port, USBD_PIPE_HANDLE pipe, bool control) {
      Transfer transfer;
      transfer.irp = irp;
      transfer.urb = urb;
      transfer.port = port;
      transfer.pipe = pipe;
      transfer.control = control;
      return transfer;
    }
  };

  static NTSTATUS DispatchInternalControl(DEVICE_OBJECT* device, IRP* irp);
  static NTSTATUS DispatchPnp(DEVICE_OBJECT* device, IRP* irp);
  static NTSTATUS DispatchPower(DEVICE_OBJECT* device, IRP* irp);
  static NTSTATUS DispatchSystemControl(DEVICE_OBJECT* device, IRP* irp);
  static void CancelTransfer(DEVICE_OBJECT* device, IRP* irp);
  static UsbBus& BusOf(DEVICE_OBJECT* device, int* port);

  // URB handling, with mutex_ held. Returns the final status, or
  // STATUS_PENDING when the bus keeps the IRP.
  NTSTATUS SubmitUrbLocked(int port_number, IRP* irp, URB* urb);
  NTSTATUS DescriptorLocked(Port& port, int port_number, IRP* irp, URB* urb);
  NTSTATUS SelectConfigurationLocked(Port& port, int port_number, URB* urb);
  NTSTATUS SelectInterfaceLocked(Port& port, int port_number, URB* urb);
  NTSTATUS BulkLocked(Port& port, int port_number, IRP* irp, URB* urb);
  NTSTATUS VendorOrClassLocked(Port& port, int port_number, IRP* irp, URB* urb);
  NTSTATUS AbortPipeLocked(Port& port, int port_number, URB* urb);
  NTSTATUS PendLocked(Transfer transfer);
  void ScheduleLocked(Transfer transfer, DWORD delay_ms);
  void DropPipesLocked(Port& port, int port_number, int interface_number);  // -1: all
  void RetryWaitingLocked();
  std::vector<Transfer> TakeTransfersLocked(int port_number, bool all, USBD_PIPE_HANDLE pipe);
  static void Finish(Transfer& transfer);
  void Wake();
  void WorkerMain();

  Machine& machine_;
  LoadedDriver* function_driver_;
  DRIVER_OBJECT* driver_;  // the bus driver's own object

  std::mutex mutex_;
  std::map<int, Port> ports_;                         // under mutex_
  int next_port_ = 1;                                 // under mutex_
  ULONG next_handle_ = 0x1000;                        // under mutex_
  std::list<Transfer> waiting_;                       // pending until the device answers; under mutex_
  std::multimap<std::uint64_t, Transfer> scheduled_;  // by due time; under mutex_
  std::list<Transfer> ready_;                         // to complete at once (cancelled); under mutex_
  bool stopping_ = false;                             // under mutex_

  void* wake_;  // the worker's wake-up event (a platform/win HANDLE)
  std::thread worker_;
};

}  // namespace wdm
