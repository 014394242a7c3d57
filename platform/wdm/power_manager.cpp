/*
 * Sends power IRPs down a device stack and keeps a record of the device IRPs that drivers request.
 * Send and the work queued by RequestIrp both go through SendPowerIrp, which blocks until the IRP
 * is done. A driver handling a system IRP may call RequestIrp meanwhile; that only records and
 * queues the request, and Send then waits for the machine to go idle. The record is shared between
 * callers and the worker under `mutex_`, which is not held while an IRP is sent.
 */
#include "platform/wdm/power_manager.h"

#include "platform/wdm/internal/kernel.h"
#include "platform/wdm/internal/manager_request.h"
#include "platform/wdm/machine.h"

namespace wdm {
namespace {

// Sends one power IRP to the top of the stack and waits for it.
IO_STATUS_BLOCK SendPowerIrp(DEVICE_OBJECT* physical_device, UCHAR minor_function, POWER_STATE_TYPE type,
                             POWER_STATE state, POWER_ACTION action) {
  // Takes a reference on the top device, which is dropped only after the wait.
  DEVICE_OBJECT* top = IoGetAttachedDeviceReference(physical_device);
  auto request = internal::ManagerRequest::Create(top);
  // This status stands if no driver in the stack sets another.
  request->irp()->IoStatus.Status = STATUS_NOT_SUPPORTED;
  IO_STACK_LOCATION* location = request->location();
  location->MajorFunction = IRP_MJ_POWER;
  location->MinorFunction = minor_function;
  // Wait-wake has its own parameter layout and carries just a system state, so `type` and `action`
  // go unused here.
  if (minor_function == IRP_MN_WAIT_WAKE) {
    location->Parameters.WaitWake.PowerState = state.SystemState;
  } else {
    location->Parameters.Power.Type = type;
    location->Parameters.Power.State = state;
    location->Parameters.Power.ShutdownType = action;
  }
  request->SetFinisher([](IRP* irp) {
    if (!internal::HeaderOf(irp)->power_start_next) {
      internal::ReportFault("a power IRP completed without any driver calling PoStartNextPowerIrp");
    }
  });
  request->Send();
  const IO_STATUS_BLOCK io_status = request->Wait();
  ObDereferenceObject(top);
  return io_status;
}

}  // namespace

NTSTATUS PowerManager::SetSystemPower(DEVICE_OBJECT* physical_device, SYSTEM_POWER_STATE state, POWER_ACTION action) {
  POWER_STATE power_state;
  power_state.SystemState = state;
  return Send(physical_device, IRP_MN_SET_POWER, SystemPowerState, power_state, action);
}

NTSTATUS PowerManager::Send(DEVICE_OBJECT* physical_device, UCHAR minor_function, POWER_STATE_TYPE type,
                            POWER_STATE state, POWER_ACTION action) {
  const IO_STATUS_BLOCK io_status = SendPowerIrp(physical_device, minor_function, type, state, action);
  machine_.WaitIdle();  // the device IRPs requested meanwhile
  // This is the status of the IRP sent here; the outcomes of the requested device IRPs are found
  // through Requests().
  return io_status.Status;
}

std::vector<PowerManager::Request> PowerManager::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

NTSTATUS PowerManager::RequestIrp(DEVICE_OBJECT* physical_device, UCHAR minor_function, POWER_STATE state,
                                  PREQUEST_POWER_COMPLETE completion, PVOID context) {
  if ((minor_function != IRP_MN_SET_POWER && minor_function != IRP_MN_QUERY_POWER) ||
      !(physical_device->Flags & DO_BUS_ENUMERATED_DEVICE)) {
    return STATUS_INVALID_PARAMETER;
  }
  std::size_t index;
  {
    std::lock_guard lock(mutex_);
    // The entry is added before the work is queued, so the worker finds it. Entries are only
    // appended, so the index stays right where a pointer could dangle when the vector grows.
    index = requests_.size();
    requests_.push_back({physical_device, minor_function, state.DeviceState, STATUS_PENDING});
  }
  // Keeps the device alive until the worker has sent the IRP and run the completion; the work item
  // drops the reference last.
  ObReferenceObject(physical_device);
  machine_.QueueWork([this, physical_device, minor_function, state, completion, context, index] {
    IO_STATUS_BLOCK io_status = SendPowerIrp(physical_device, minor_function, DevicePowerState, state, PowerActionNone);
    {
      std::lock_guard lock(mutex_);
      requests_[index].status = io_status.Status;
    }
    // Called without the mutex, so the callback may request another power IRP. `io_status` is a
    // local, valid only during the call.
    if (completion) completion(physical_device, minor_function, state, context, &io_status);
    ObDereferenceObject(physical_device);
  });
  return STATUS_PENDING;
}

}  // namespace wdm
