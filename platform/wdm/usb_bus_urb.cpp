// The bus's answers to request blocks and internal device control codes.
#include <cstddef>
#include <cstring>

#include "platform/wdm/internal/kernel.h"
#include "platform/wdm/internal/usb_config_walk.h"
#include "platform/wdm/internal/usb_transfer.h"
#include "platform/wdm/usb_bus.h"
#include "platform/win/kernel/clock.h"

namespace wdm {
namespace {

// A request carries two results: the bus's own status in the block, written here, and the
// NTSTATUS, which travels back to DispatchInternalControl and goes into the IRP there.
NTSTATUS Fail(URB* urb, USBD_STATUS usbd_status, NTSTATUS status) {
  urb->UrbHeader.Status = usbd_status;
  return status;
}

NTSTATUS Succeed(URB* urb) {
  urb->UrbHeader.Status = USBD_STATUS_SUCCESS;
  return STATUS_SUCCESS;
}

// The least a request block of each function must hold; 0 for functions the bus does not know.
std::size_t NeededLength(USHORT function) {
  switch (function) {
    case URB_FUNCTION_SELECT_CONFIGURATION:
      // Stops before the interface records because a request that closes the configuration needs
      // none.
      return offsetof(URB_SELECT_CONFIGURATION, Interface);
    case URB_FUNCTION_SELECT_INTERFACE:
      // 20 + 16 = 36 bytes, less than sizeof(URB_SELECT_INTERFACE), which includes one pipe: a
      // setting without endpoints is a valid choice.
      return offsetof(URB_SELECT_INTERFACE, Interface) + GET_USBD_INTERFACE_SIZE(0);
    case URB_FUNCTION_ABORT_PIPE:
    case URB_FUNCTION_RESET_PIPE:
      return sizeof(URB_PIPE_REQUEST);
    case URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE:
      return sizeof(URB_CONTROL_DESCRIPTOR_REQUEST);
    case URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER:
      return sizeof(URB_BULK_OR_INTERRUPT_TRANSFER);
    case URB_FUNCTION_VENDOR_DEVICE:
    case URB_FUNCTION_VENDOR_INTERFACE:
    case URB_FUNCTION_VENDOR_ENDPOINT:
    case URB_FUNCTION_VENDOR_OTHER:
    case URB_FUNCTION_CLASS_DEVICE:
    case URB_FUNCTION_CLASS_INTERFACE:
    case URB_FUNCTION_CLASS_ENDPOINT:
    case URB_FUNCTION_CLASS_OTHER:
      return sizeof(URB_CONTROL_VENDOR_OR_CLASS_REQUEST);
    default:
      return 0;
  }
}

}  // namespace

// Looks up the port and answers the control code under the bus's mutex, then completes the IRP
// once the mutex is released. Completion routines run inside IoCompleteRequest and may send the
// next request to this bus, which would deadlock on the non-recursive mutex if it were still held.
NTSTATUS UsbBus::DispatchInternalControl(DEVICE_OBJECT* device, IRP* irp) {
  int number;
  UsbBus& bus = BusOf(device, &number);
  IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
  // This stays the answer for an unknown control code and for a null Argument1.
  NTSTATUS status = STATUS_INVALID_PARAMETER;
  {
    std::lock_guard lock(bus.mutex_);
    auto found = bus.ports_.find(number);
    if (found == bus.ports_.end()) {
      // Its device object outlived the port (someone still holds a reference).
      if (stack->Parameters.DeviceIoControl.IoControlCode == IOCTL_INTERNAL_USB_SUBMIT_URB) {
        if (auto* urb = static_cast<URB*>(stack->Parameters.Others.Argument1)) {
          urb->UrbHeader.Status = USBD_STATUS_DEVICE_GONE;
        }
      }
      status = STATUS_DEVICE_NOT_CONNECTED;
    }
    Port* port = found == bus.ports_.end() ? nullptr : &found->second;
    // Without a port the 0 leads to the default case, which keeps the STATUS_DEVICE_NOT_CONNECTED
    // set above.
    switch (port ? stack->Parameters.DeviceIoControl.IoControlCode : 0) {
      case IOCTL_INTERNAL_USB_SUBMIT_URB:
        status = bus.SubmitUrbLocked(number, irp, static_cast<URB*>(stack->Parameters.Others.Argument1));
        // The bus now owns the IRP, and its worker may complete it as soon as the mutex is free,
        // so it must not be touched or completed here.
        if (status == STATUS_PENDING) return STATUS_PENDING;
        break;
      case IOCTL_INTERNAL_USB_GET_PORT_STATUS:
        // A port whose device is gone still answers with success; its status word is simply 0.
        if (auto* port_status = static_cast<ULONG*>(stack->Parameters.Others.Argument1)) {
          *port_status = port->gone ? 0 : USBD_PORT_ENABLED | USBD_PORT_CONNECTED;
          status = STATUS_SUCCESS;
        }
        break;
      case IOCTL_INTERNAL_USB_RESET_PORT:
      case IOCTL_INTERNAL_USB_CYCLE_PORT:
        if (port->gone) {
          status = STATUS_DEVICE_NOT_CONNECTED;
        } else {
          // A reset or cycle is only counted, for PortResets and PortCycles; pipes and
          // configuration stay as they are.
          ++(stack->Parameters.DeviceIoControl.IoControlCode == IOCTL_INTERNAL_USB_RESET_PORT ? port->resets
                                                                                              : port->cycles);
          status = STATUS_SUCCESS;
        }
        break;
      default:
        break;
    }
  }
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = 0;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

// Checks the block from the outside in before a handler sees it: header, function, length for that
// function, device present, transfer buffer. The handlers rely on this and read their own part of
// the union without checking its size again.
NTSTATUS UsbBus::SubmitUrbLocked(int port_number, IRP* irp, URB* urb) {
  if (!urb) return STATUS_INVALID_PARAMETER;
  // The caller found the port under the same lock, so `at` does not throw.
  Port& port = ports_.at(port_number);
  const USHORT function = urb->UrbHeader.Function;
  const std::size_t needed = NeededLength(function);
  if (urb->UrbHeader.Length < sizeof(URB_HEADER)) {
    return Fail(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
  }
  if (!needed) return Fail(urb, USBD_STATUS_INVALID_URB_FUNCTION, STATUS_INVALID_PARAMETER);
  if (urb->UrbHeader.Length < needed) return Fail(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
  // Comes after the length checks, so a malformed request is reported as malformed even when the
  // device is gone.
  if (port.gone) return Fail(urb, USBD_STATUS_DEVICE_GONE, STATUS_DEVICE_NOT_CONNECTED);
  const internal::TransferFields fields = internal::TransferFieldsOf(urb);
  // Requests without a transfer length skip this check. For the others the handlers copy up to
  // TransferBufferLength bytes, so the buffer has to be proven large enough first.
  if (fields.length && !internal::TransferBufferFits(fields)) {
    return Fail(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
  }
  switch (function) {
    case URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE:
      return DescriptorLocked(port, port_number, irp, urb);
    case URB_FUNCTION_SELECT_CONFIGURATION:
      return SelectConfigurationLocked(port, port_number, urb);
    case URB_FUNCTION_SELECT_INTERFACE:
      return SelectInterfaceLocked(port, port_number, urb);
    case URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER:
      return BulkLocked(port, port_number, irp, urb);
    case URB_FUNCTION_ABORT_PIPE:
      return AbortPipeLocked(port, port_number, urb);
    case URB_FUNCTION_RESET_PIPE: {
      auto it = port.pipes.find(urb->UrbPipeRequest.PipeHandle);
      if (it == port.pipes.end()) return Fail(urb, USBD_STATUS_INVALID_PIPE_HANDLE, STATUS_INVALID_PARAMETER);
      port.device->ResetPipe(it->second.endpoint);
      return Succeed(urb);
    }
    // Only the vendor and class functions get here: NeededLength returned 0 for unknown ones, and
    // they were refused above.
    default:
      return VendorOrClassLocked(port, port_number, irp, urb);
  }
}

NTSTATUS UsbBus::DescriptorLocked(Port& port, int port_number, IRP* irp, URB* urb) {
  URB_CONTROL_DESCRIPTOR_REQUEST& request = urb->UrbControlDescriptorRequest;
  // Marked as a control transfer, so RetryWaitingLocked passes it over; it waits until it is
  // cancelled or the device is unplugged.
  if (!port.device->answers_control()) return PendLocked(Transfer::Of(irp, urb, port_number, 0, true));
  const std::optional<std::vector<UCHAR>> bytes =
      port.device->Descriptor(request.DescriptorType, request.Index, request.LanguageId);
  // A descriptor the device does not have is answered with a stall.
  if (!bytes) return Fail(urb, USBD_STATUS_STALL_PID, STATUS_UNSUCCESSFUL);
  // The shorter side wins: 255 bytes asked of an 18-byte descriptor move 18, and 9 asked of a
  // 32-byte configuration move its first 9. Both succeed, and the caller learns the count from
  // TransferBufferLength.
  const ULONG n = std::min<ULONG>(request.TransferBufferLength, static_cast<ULONG>(bytes->size()));
  if (n) std::memcpy(internal::TransferBuffer(internal::TransferFieldsOf(urb)), bytes->data(), n);
  request.TransferBufferLength = n;
  return Succeed(urb);
}

namespace {

// Fills an interface information record from the device's own descriptors
// and adds its pipes to `pipes`.
template <class Pipe, class NewHandle>
NTSTATUS FillInterface(const std::vector<internal::InterfaceInfo>& interfaces, USBD_INTERFACE_INFORMATION* info,
                       URB* urb, NewHandle&& new_handle, std::map<USBD_PIPE_HANDLE, Pipe>& pipes) {
  // The record's InterfaceNumber and AlternateSetting are input and must both match, as alternate
  // settings share an interface number.
  const internal::InterfaceInfo* found = nullptr;
  for (const internal::InterfaceInfo& interface : interfaces) {
    if (interface.number == info->InterfaceNumber && interface.alternate == info->AlternateSetting) {
      found = &interface;
      break;
    }
  }
  if (!found) return Fail(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
  const ULONG count = static_cast<ULONG>(found->endpoints.size());
  // Tested before any output is written. Two endpoints need 16 + 2 × 20 = 56 bytes; a larger
  // Length is accepted and the surplus left alone.
  if (GET_USBD_INTERFACE_SIZE(count) > info->Length) {
    return Fail(urb, USBD_STATUS_BUFFER_TOO_SMALL, STATUS_BUFFER_TOO_SMALL);
  }
  info->Class = found->interface_class;
  info->SubClass = found->subclass;
  info->Protocol = found->protocol;
  // Handles come from the bus's running counter and are not given back if a later record of the
  // same request fails.
  info->InterfaceHandle = new_handle();
  info->NumberOfPipes = count;
  for (ULONG i = 0; i < count; ++i) {
    const internal::EndpointInfo& endpoint = found->endpoints[i];
    // Pipes is declared with one element, so later entries are reached through PipeAt.
    USBD_PIPE_INFORMATION* pipe = internal::PipeAt(info, i);
    // MaximumTransferSize is input here: 0 selects the default of 4096. The result is written back
    // and also kept in the pipe, where BulkLocked enforces it.
    const ULONG max_transfer =
        pipe->MaximumTransferSize ? pipe->MaximumTransferSize : USBD_DEFAULT_MAXIMUM_TRANSFER_SIZE;
    pipe->MaximumPacketSize = endpoint.max_packet;
    pipe->EndpointAddress = endpoint.address;
    pipe->Interval = endpoint.interval;
    // The two type bits of the endpoint have the same numbering as USBD_PIPE_TYPE, so the masked
    // value converts directly.
    pipe->PipeType = static_cast<USBD_PIPE_TYPE>(endpoint.attributes & USB_ENDPOINT_TYPE_MASK);
    pipe->PipeHandle = new_handle();
    pipe->MaximumTransferSize = max_transfer;
    // `Pipe` is a template parameter because UsbBus::Pipe is private and a free function could not
    // name it.
    pipes[pipe->PipeHandle] = Pipe{endpoint.address, static_cast<UCHAR>(endpoint.attributes & USB_ENDPOINT_TYPE_MASK),
                                   endpoint.max_packet, max_transfer, info->InterfaceNumber};
  }
  return STATUS_SUCCESS;
}

}  // namespace

// Drops the old configuration before looking at the new one, so a request that fails further down
// leaves the port unconfigured. New pipes are gathered in a local map and reach the port only when
// every interface record has been filled.
NTSTATUS UsbBus::SelectConfigurationLocked(Port& port, int port_number, URB* urb) {
  USB_CONFIGURATION_DESCRIPTOR* descriptor = urb->UrbSelectConfiguration.ConfigurationDescriptor;
  DropPipesLocked(port, port_number, -1);
  port.configuration = 0;
  port.configuration_bytes = nullptr;
  if (!descriptor) return Succeed(urb);  // the configuration is closed
  const std::vector<UCHAR>* bytes = nullptr;
  for (const std::vector<UCHAR>& configuration : port.device->configurations()) {
    // Only bConfigurationValue is taken from the driver's descriptor; interfaces and endpoints
    // come from the device's own bytes. The size test must come first, as byte 5 is read next.
    if (configuration.size() >= sizeof(USB_CONFIGURATION_DESCRIPTOR) &&
        configuration[5] == descriptor->bConfigurationValue) {
      bytes = &configuration;
      break;
    }
  }
  if (!bytes) return Fail(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
  const std::vector<internal::InterfaceInfo> interfaces = internal::WalkConfiguration(*bytes);
  std::map<USBD_PIPE_HANDLE, Pipe> pipes;
  auto* base = reinterpret_cast<UCHAR*>(urb);
  const std::size_t end = urb->UrbHeader.Length;
  // Steps through the records by their own Length: with a two-pipe record first, the second starts
  // 56 bytes later. It ends when fewer than 16 bytes remain, so a request without records also
  // succeeds, with no pipes.
  for (std::size_t offset = offsetof(URB_SELECT_CONFIGURATION, Interface);
       offset + GET_USBD_INTERFACE_SIZE(0) <= end;) {
    auto* info = reinterpret_cast<USBD_INTERFACE_INFORMATION*>(base + offset);
    // The minimum of 16 keeps the loop advancing, since a Length of 0 would never move the offset;
    // the second test keeps the record and its pipes inside the request.
    if (info->Length < GET_USBD_INTERFACE_SIZE(0) || offset + info->Length > end) {
      return Fail(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
    }
    const NTSTATUS status = FillInterface(
        interfaces, info, urb, [this] { return next_handle_++; }, pipes);
    if (!NT_SUCCESS(status)) return status;
    offset += info->Length;
  }
  port.configuration = next_handle_++;
  // A pointer, not a copy: SelectInterfaceLocked walks these bytes again, so the device's
  // configuration must stay in place while it is selected.
  port.configuration_bytes = bytes;
  port.pipes = std::move(pipes);
  urb->UrbSelectConfiguration.ConfigurationHandle = port.configuration;
  return Succeed(urb);
}

NTSTATUS UsbBus::SelectInterfaceLocked(Port& port, int port_number, URB* urb) {
  URB_SELECT_INTERFACE& request = urb->UrbSelectInterface;
  // The test for 0 is needed because an unconfigured port also holds 0, which a zero handle would
  // otherwise match.
  if (!request.ConfigurationHandle || request.ConfigurationHandle != port.configuration || !port.configuration_bytes) {
    return Fail(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
  }
  USBD_INTERFACE_INFORMATION* info = &request.Interface;
  // Cannot wrap around: SubmitUrbLocked demanded at least 36 bytes, and the record starts at 20.
  const std::size_t room = urb->UrbHeader.Length - offsetof(URB_SELECT_INTERFACE, Interface);
  if (info->Length < GET_USBD_INTERFACE_SIZE(0) || info->Length > room) {
    return Fail(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
  }
  const std::vector<internal::InterfaceInfo> interfaces = internal::WalkConfiguration(*port.configuration_bytes);
  std::map<USBD_PIPE_HANDLE, Pipe> pipes;
  // Runs before the old pipes are dropped, so a refused setting leaves the current one working,
  // unlike a failed SelectConfigurationLocked.
  const NTSTATUS status = FillInterface(
      interfaces, info, urb, [this] { return next_handle_++; }, pipes);
  if (!NT_SUCCESS(status)) return status;
  // Removes the pipes of whichever alternate setting was active. It must precede the merge,
  // because the new pipes carry the same interface number and would be dropped too.
  DropPipesLocked(port, port_number, info->InterfaceNumber);
  // The handles are freshly drawn, so none collides with a remaining key and every pipe moves
  // over.
  port.pipes.merge(pipes);
  return Succeed(urb);
}

void UsbBus::DropPipesLocked(Port& port, int port_number, int interface_number) {
  for (auto it = port.pipes.begin(); it != port.pipes.end();) {
    if (interface_number >= 0 && it->second.interface_number != interface_number) {
      ++it;
      continue;
    }
    // Transfers are taken before their pipe is erased; RetryWaitingLocked skips a transfer whose
    // pipe is missing, so one left behind would wait on. They go to ready_ for the worker to
    // complete, since the mutex is held here.
    for (Transfer& transfer : TakeTransfersLocked(port_number, false, it->first)) {
      transfer.status = STATUS_CANCELLED;
      transfer.usbd_status = USBD_STATUS_CANCELED;
      transfer.has_data = false;
      transfer.length = 0;
      ready_.push_back(std::move(transfer));
    }
    it = port.pipes.erase(it);
  }
  if (!ready_.empty()) Wake();
}

// Cancels what is in progress on the pipe but keeps the pipe and its handle usable. The abort
// request itself succeeds at once, possibly before the worker has completed the cancelled
// transfers.
NTSTATUS UsbBus::AbortPipeLocked(Port& port, int port_number, URB* urb) {
  const USBD_PIPE_HANDLE pipe = urb->UrbPipeRequest.PipeHandle;
  if (!port.pipes.count(pipe)) return Fail(urb, USBD_STATUS_INVALID_PIPE_HANDLE, STATUS_INVALID_PARAMETER);
  for (Transfer& transfer : TakeTransfersLocked(port_number, false, pipe)) {
    transfer.status = STATUS_CANCELLED;
    transfer.usbd_status = USBD_STATUS_CANCELED;
    transfer.has_data = false;
    transfer.length = 0;
    ready_.push_back(std::move(transfer));
  }
  Wake();
  return Succeed(urb);
}

NTSTATUS UsbBus::BulkLocked(Port& port, int port_number, IRP* irp, URB* urb) {
  URB_BULK_OR_INTERRUPT_TRANSFER& request = urb->UrbBulkOrInterruptTransfer;
  auto it = port.pipes.find(request.PipeHandle);
  if (it == port.pipes.end()) return Fail(urb, USBD_STATUS_INVALID_PIPE_HANDLE, STATUS_INVALID_PARAMETER);
  const Pipe& pipe = it->second;
  // Control and isochronous pipes are refused, as is a length above the limit set at selection:
  // with the default, 4096 bytes pass and 4097 do not.
  if ((pipe.type != USB_ENDPOINT_TYPE_BULK && pipe.type != USB_ENDPOINT_TYPE_INTERRUPT) ||
      request.TransferBufferLength > pipe.max_transfer) {
    return Fail(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
  }
  // Tested before the device is asked, so a stalled endpoint neither gives up nor receives data.
  if (port.device->Stalled(pipe.endpoint)) return Fail(urb, USBD_STATUS_STALL_PID, STATUS_UNSUCCESSFUL);
  void* buffer = internal::TransferBuffer(internal::TransferFieldsOf(urb));
  const ULONG length = request.TransferBufferLength;
  Transfer transfer = Transfer::Of(irp, urb, port_number, request.PipeHandle, false);
  if (USB_ENDPOINT_DIRECTION_IN(pipe.endpoint)) {
    std::optional<SimUsbDevice::InData> in = port.device->TakeIn(pipe.endpoint, length);
    // No data yet: the transfer waits, and RetryWaitingLocked asks the device again later.
    if (!in) return PendLocked(std::move(transfer));
    if (in->delay_ms == 0) {
      // The copy is as long as the device's answer, so it depends on TakeIn keeping to the
      // `length` it was given.
      if (!in->data.empty()) std::memcpy(buffer, in->data.data(), in->data.size());
      request.TransferBufferLength = static_cast<ULONG>(in->data.size());
      return Succeed(urb);
    }
    // The data has already left the device; the transfer carries it until the delay is over, and
    // it is copied to the caller's buffer at completion.
    transfer.has_data = true;
    const DWORD delay = in->delay_ms;
    transfer.data = std::move(in->data);
    ScheduleLocked(std::move(transfer), delay);
    return STATUS_PENDING;
  }
  // The device gets the data at once, even when it asks for a delay; only the completion is put
  // off. Without a buffer it gets an empty span.
  const DWORD delay =
      port.device->Write(pipe.endpoint, std::span<const UCHAR>(static_cast<const UCHAR*>(buffer), buffer ? length : 0));
  if (!delay) return Succeed(urb);
  transfer.length = length;
  ScheduleLocked(std::move(transfer), delay);
  return STATUS_PENDING;
}

NTSTATUS UsbBus::VendorOrClassLocked(Port& port, int port_number, IRP* irp, URB* urb) {
  URB_CONTROL_VENDOR_OR_CLASS_REQUEST& request = urb->UrbControlVendorClassRequest;
  // The vendor cases below set only the recipient and keep this type.
  UCHAR type = 2;  // vendor
  UCHAR recipient = 0;
  switch (urb->UrbHeader.Function) {
    case URB_FUNCTION_CLASS_DEVICE:
      type = 1;
      recipient = 0;
      break;
    case URB_FUNCTION_CLASS_INTERFACE:
      type = 1;
      recipient = 1;
      break;
    case URB_FUNCTION_CLASS_ENDPOINT:
      type = 1;
      recipient = 2;
      break;
    case URB_FUNCTION_CLASS_OTHER:
      type = 1;
      recipient = 3;
      break;
    case URB_FUNCTION_VENDOR_DEVICE:
      recipient = 0;
      break;
    case URB_FUNCTION_VENDOR_INTERFACE:
      recipient = 1;
      break;
    case URB_FUNCTION_VENDOR_ENDPOINT:
      recipient = 2;
      break;
    case URB_FUNCTION_VENDOR_OTHER:
      recipient = 3;
      break;
  }
  // The setup packet's length field has 16 bits; 0x10000 would be cut to 0 by the cast below.
  if (request.TransferBufferLength > 0xFFFF) return Fail(urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
  const bool in = (request.TransferFlags & USBD_TRANSFER_DIRECTION_IN) != 0;
  const USHORT length = static_cast<USHORT>(request.TransferBufferLength);
  // The request type byte holds direction in bit 7, type in bits 6..5 and recipient in the low
  // bits: a vendor read from the device is 0x80 | 0x40 | 0 = 0xC0, a class write to an interface
  // 0x20 | 1 = 0x21.
  const UsbSetupPacket setup{static_cast<UCHAR>((in ? 0x80 : 0) | (type << 5) | recipient), request.Request,
                             request.Value, request.Index, length};
  auto* buffer = static_cast<UCHAR*>(internal::TransferBuffer(internal::TransferFieldsOf(urb)));
  // Only a write has data to show the device; for a read the buffer is where the answer goes, so
  // an empty span is passed.
  const ControlAnswer answer =
      port.device->Control(setup, in || !buffer ? std::span<const UCHAR>() : std::span<const UCHAR>(buffer, length));
  switch (answer.kind) {
    case ControlAnswer::Kind::kNoAnswer:
      return PendLocked(Transfer::Of(irp, urb, port_number, 0, true));
    case ControlAnswer::Kind::kStall:
      return Fail(urb, USBD_STATUS_STALL_PID, STATUS_UNSUCCESSFUL);
    case ControlAnswer::Kind::kData:
      break;
  }
  // A read moves the shorter of request and answer: 64 bytes asked and 8 answered gives 8. A write
  // that is not stalled counts as moved in full.
  const ULONG moved = in ? std::min<ULONG>(length, static_cast<ULONG>(answer.data.size())) : length;
  if (!answer.delay_ms) {
    if (in && moved) std::memcpy(buffer, answer.data.data(), moved);
    request.TransferBufferLength = moved;
    return Succeed(urb);
  }
  Transfer transfer = Transfer::Of(irp, urb, port_number, 0, false);
  transfer.has_data = in;
  // Trimmed to `moved`, so completion has no more to copy than the caller asked for; for a write
  // the range is empty.
  transfer.data.assign(answer.data.begin(), answer.data.begin() + (in ? moved : 0));
  transfer.length = moved;
  ScheduleLocked(std::move(transfer), answer.delay_ms);
  return STATUS_PENDING;
}

// Offers each waiting bulk or interrupt IN transfer to its device again, in the order they were
// queued. A transfer leaves waiting_ for ready_ on a stall or for scheduled_ once data has come;
// nothing is completed here because the mutex is held.
void UsbBus::RetryWaitingLocked() {
  const std::uint64_t now = winlayer::CurrentClock().NowMs();
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    Transfer& transfer = *it;
    auto port_it = ports_.find(transfer.port);
    // These cannot be answered by asking again, so they stay in the list until something else
    // takes them out.
    if (transfer.control || port_it == ports_.end() || port_it->second.gone) {
      ++it;
      continue;
    }
    Port& port = port_it->second;
    auto pipe_it = port.pipes.find(transfer.pipe);
    if (pipe_it == port.pipes.end()) {
      ++it;
      continue;
    }
    const UCHAR endpoint = pipe_it->second.endpoint;
    if (port.device->Stalled(endpoint)) {
      transfer.status = STATUS_UNSUCCESSFUL;
      transfer.usbd_status = USBD_STATUS_STALL_PID;
      // `transfer` refers to the list node, so it is moved out before the node is erased, and
      // erase supplies the next position.
      ready_.push_back(std::move(transfer));
      it = waiting_.erase(it);
      continue;
    }
    std::optional<SimUsbDevice::InData> in =
        port.device->TakeIn(endpoint, *internal::TransferFieldsOf(transfer.urb).length);
    if (!in) {
      ++it;
      continue;
    }
    transfer.has_data = true;
    transfer.data = std::move(in->data);
    // The delay counts from this pass, not from when the request was made: at 1000 ms a delay of
    // 20 is due at 1020. With no delay it is due now, but still goes through scheduled_.
    transfer.due_ms = now + in->delay_ms;
    // A multimap keeps entries with equal keys in insertion order, so transfers due at the same
    // time stay in the order they waited.
    scheduled_.emplace(transfer.due_ms, std::move(transfer));
    it = waiting_.erase(it);
  }
}

}  // namespace wdm
