// The power manager calls drivers make.
#include "platform/wdm/internal/kernel.h"
#include "platform/wdm/machine.h"
#include "platform/wdm/po.h"
#include "platform/wdm/power_manager.h"

// The request goes to the current machine's power manager, so without a machine it fails and
// `completion` is never called. Callers learn the outcome through `completion`; `irp` comes back
// null even on success.
NTSTATUS PoRequestPowerIrp(DEVICE_OBJECT* physical_device, UCHAR minor_function, POWER_STATE state,
                           PREQUEST_POWER_COMPLETE completion, PVOID context, IRP** irp) {
  if (irp) *irp = nullptr;  // the IRP is made when it is sent
  wdm::Machine* machine = wdm::Machine::Current();
  if (!machine) return STATUS_UNSUCCESSFUL;
  return machine->power().RequestIrp(physical_device, minor_function, state, completion, context);
}

NTSTATUS PoCallDriver(DEVICE_OBJECT* device, IRP* irp) {
  // The caller has prepared the next stack location but not yet entered it, so the major function
  // is read there.
  if (IoGetNextIrpStackLocation(irp)->MajorFunction != IRP_MJ_POWER) {
    wdm::internal::ReportFault("PoCallDriver with an IRP that is not a power IRP");
  }
  return IoCallDriver(device, irp);
}

// Only marks the IRP; the finisher in SendPowerIrp reads the mark.
void PoStartNextPowerIrp(IRP* irp) { wdm::internal::HeaderOf(irp)->power_start_next = true; }

POWER_STATE PoSetPowerState(DEVICE_OBJECT*, POWER_STATE_TYPE, POWER_STATE state) { return state; }
