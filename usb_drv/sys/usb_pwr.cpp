// Power: the device follows the system (D0 in the working state, D3 in any
// other) through device power IRPs the driver asks for once the system IRP
// has gone down; leaving D0 cancels pipe I/O and holds new I/O off.
#include <cstddef>

#include "usb_drv/sys/usb_drv.h"

namespace {

// Looks a value up in a fixed name table; N is deduced from the array, so a table can grow without
// touching this check. A value below zero or at or past N gives "Unknown" instead of reading
// outside the table: with the six device names, 5 gives "PowerDeviceMaximum" while 6 and -1 give
// "Unknown". The result points at a string literal, so callers must not free it.
template <std::size_t N>
PCSTR NameIn(const PCSTR (&names)[N], LONG value) {
  return value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : "Unknown";
}

NTSTATUS PoChangeDeviceStateRoutine(PDEVICE_OBJECT DeviceObject, PIRP Irp, PVOID);
NTSTATUS PoSetDevicePowerStateComplete(PDEVICE_OBJECT DeviceObject, PIRP Irp, PVOID);
NTSTATUS HandleSetSytemPowerState(PDEVICE_OBJECT DeviceObject, PIRP Irp);
NTSTATUS HandleSetDevicePowerState(PDEVICE_OBJECT DeviceObject, PIRP Irp);
NTSTATUS HandleSystemQueryIrp(PDEVICE_OBJECT DeviceObject, PIRP Irp);
NTSTATUS HandleDeviceQueryIrp(PDEVICE_OBJECT DeviceObject, PIRP Irp);
NTSTATUS PassDownPowerIrp(PDEVICE_OBJECT DeviceObject, PIRP Irp, BOOLEAN Pass, BOOLEAN Skip);
NTSTATUS SetDevicePowerState(PDEVICE_OBJECT DeviceObject, DEVICE_POWER_STATE State);
void ChangeDevicePowerStateCompletion(PDEVICE_OBJECT DeviceObject, UCHAR MinorFunction, POWER_STATE State,
                                      PVOID Context, PIO_STATUS_BLOCK IoStatus);
NTSTATUS USR_PwrSystemSetState(PDEVICE_OBJECT DeviceObject, SYSTEM_POWER_STATE State, POWER_ACTION Action);
NTSTATUS USR_PwrDeviceSetState(PDEVICE_OBJECT DeviceObject, DEVICE_POWER_STATE State, POWER_ACTION Action);
NTSTATUS USR_PwrSystemQuery(PDEVICE_OBJECT DeviceObject, SYSTEM_POWER_STATE State, POWER_ACTION Action);
NTSTATUS USR_PwrDeviceQuery(PDEVICE_OBJECT DeviceObject, DEVICE_POWER_STATE State, POWER_ACTION Action);

}  // namespace

// The table is indexed by the numeric value of SYSTEM_POWER_STATE, so its order must match the
// enum: 1 gives "PowerSystemWorking", 4 gives "PowerSystemSleeping3".
PCSTR SystemPowerStateName(LONG state) {
  static constexpr PCSTR kNames[] = {"PowerSystemUnspecified", "PowerSystemWorking",   "PowerSystemSleeping1",
                                     "PowerSystemSleeping2",   "PowerSystemSleeping3", "PowerSystemHibernate",
                                     "PowerSystemShutdown",    "PowerSystemMaximum"};
  return NameIn(kNames, state);
}

// Entries follow the numeric order of DEVICE_POWER_STATE. D0 has value 1, not 0, because
// PowerDeviceUnspecified comes first.
PCSTR DevicePowerStateName(LONG state) {
  static constexpr PCSTR kNames[] = {"PowerDeviceUnspecified", "PowerDeviceD0", "PowerDeviceD1",
                                     "PowerDeviceD2",          "PowerDeviceD3", "PowerDeviceMaximum"};
  return NameIn(kNames, state);
}

// Indexed by POWER_ACTION, so the entries must stay in enum order; 3 gives "PowerActionHibernate"
// and 8 gives "Unknown".
PCSTR PowerActionName(LONG action) {
  static constexpr PCSTR kNames[] = {"PowerActionNone",        "PowerActionReserved", "PowerActionSleep",
                                     "PowerActionHibernate",   "PowerActionShutdown", "PowerActionShutdownReset",
                                     "PowerActionShutdownOff", "PowerActionWarmEject"};
  return NameIn(kNames, action);
}

// Entry point for power IRPs. Set and query requests are split again by whether they concern the
// system or the device; the rest go down the stack with no completion routine. A system change
// comes through here twice: once as the system IRP, then as the device IRP that
// SetDevicePowerState requests from the first one's completion routine.
NTSTATUS DispatchPower(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("*****************************\n");
  Trace("DispatchPower() IRP_MJ_POWER\n");
  // Balanced by the DecrementIoCount at the single exit, so a new case must leave by break and not
  // by an early return.
  IncrementIoCount(DeviceObject);
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(Irp);
  NTSTATUS ntStatus;
  switch (stack->MinorFunction) {
    case IRP_MN_WAIT_WAKE:
      Trace("IRP_MN_WAIT_WAKE\n");
      IoSkipCurrentIrpStackLocation(Irp);
      PoStartNextPowerIrp(Irp);
      ntStatus = PoCallDriver(pdx->TopOfStackDeviceObject, Irp);
      break;
    case IRP_MN_SET_POWER:
      Trace("IRP_MN_SET_POWER\n");
      // The Type field tells which member of the State union is valid; the handlers read
      // SystemState or DeviceState on the strength of this test.
      ntStatus = stack->Parameters.Power.Type == SystemPowerState ? HandleSetSytemPowerState(DeviceObject, Irp)
                                                                  : HandleSetDevicePowerState(DeviceObject, Irp);
      break;
    case IRP_MN_QUERY_POWER:
      Trace("IRP_MN_QUERY_POWER\n");
      ntStatus = stack->Parameters.Power.Type == SystemPowerState ? HandleSystemQueryIrp(DeviceObject, Irp)
                                                                  : HandleDeviceQueryIrp(DeviceObject, Irp);
      // A query is granted; only a lower driver still working on it is told as such.
      if (ntStatus != STATUS_PENDING) ntStatus = STATUS_SUCCESS;
      break;
    default:
      Trace("UNKNOWN POWER MESSAGE (%X)\n", stack->MinorFunction);
      IoCopyCurrentIrpStackLocationToNext(Irp);
      PoStartNextPowerIrp(Irp);
      ntStatus = PoCallDriver(pdx->TopOfStackDeviceObject, Irp);
      break;
  }
  Trace("DispatchPower() exiting with ntStatus = 0x%X\n", ntStatus);
  DecrementIoCount(DeviceObject);
  return ntStatus;
}

namespace {

// Chooses the device state that goes with the new system state and passes the IRP down. For a wake
// with the device in D3, Next becomes D0, the two states differ, and PoChangeDeviceStateRoutine is
// hooked in to ask for D0. For a move between two sleep states with the device already in D3, both
// are D3 and no device IRP is requested.
NTSTATUS HandleSetSytemPowerState(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(Irp);
  const SYSTEM_POWER_STATE state = stack->Parameters.Power.State.SystemState;
  Trace("*****************************\n");
  Trace("HandleSetSytemPowerState enter, go to ->%s\n", SystemPowerStateName(state));
  // Called before SystemPowerState is overwritten, so its trace shows the state being left. Its
  // result is not used: a failure there does not hold up the system IRP.
  USR_PwrSystemSetState(DeviceObject, state, stack->Parameters.Power.ShutdownType);
  pdx->SystemPowerState = state;
  if (state == PowerSystemWorking) {
    // NextDevicePowerState has to be stored before PoCallDriver, since the completion routine
    // reads it and may run before that call returns.
    pdx->NextDevicePowerState = PowerDeviceD0;
    Trace("PowerSystemWorking, will set D0, not use state map\n");
  } else {
    Trace("Ingoring remote wakeup!!\n");
    pdx->NextDevicePowerState = PowerDeviceD3;
    Trace("Power() Setting PowerDeviceD3 (off)\n");
  }
  Trace("Current Device State: %s\n", DevicePowerStateName(pdx->DevicePowerState));
  Trace("Next Device State: %s\n", DevicePowerStateName(pdx->NextDevicePowerState));
  if (pdx->NextDevicePowerState == pdx->DevicePowerState) {
    IoSkipCurrentIrpStackLocation(Irp);
  } else {
    IoCopyCurrentIrpStackLocationToNext(Irp);
    // A completion routine needs its own next stack location, hence the copy above instead of a
    // skip. The three TRUE values have it called on success, error and cancel alike.
    IoSetCompletionRoutine(Irp, PoChangeDeviceStateRoutine, DeviceObject, TRUE, TRUE, TRUE);
  }
  PoStartNextPowerIrp(Irp);
  const NTSTATUS ntStatus = PoCallDriver(pdx->TopOfStackDeviceObject, Irp);
  Trace("HandleSetSytemPowerState exiting with ntStatus 0x%X\n", ntStatus);
  return ntStatus;
}

// Runs when the lower drivers have finished the system IRP. It may be called at DISPATCH_LEVEL, so
// it only starts the device IRP and does not wait for it; the system IRP can therefore complete
// before the device has reached its new state.
NTSTATUS PoChangeDeviceStateRoutine(PDEVICE_OBJECT DeviceObject, PIRP Irp, PVOID) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  const DEVICE_POWER_STATE current = pdx->DevicePowerState;
  const DEVICE_POWER_STATE wanted = pdx->NextDevicePowerState;
  Trace("*****************************\n");
  Trace("PoChangeDeviceStateRoutine enter\n");
  Trace("Change device state from %s to %s\n", DevicePowerStateName(current), DevicePowerStateName(wanted));
  // Carries the pending mark up to this driver's stack location, which is required when a
  // completion routine lets completion continue.
  if (Irp->PendingReturned) IoMarkIrpPending(Irp);
  if (wanted == PowerDeviceD0) Trace("Powering up device as a result of system wakeup\n");
  // Compared again because DevicePowerState may have changed while the system IRP was below.
  if (current != wanted) SetDevicePowerState(DeviceObject, wanted);
  Irp->IoStatus.Status = STATUS_SUCCESS;
  Trace("PoChangeDeviceStateRoutine exit with ntStatus = 0x%X\n", STATUS_SUCCESS);
  return STATUS_SUCCESS;
}

// Asks the power manager for a device set-power IRP. It is sent to the top of the device's stack,
// so it arrives back at DispatchPower and is handled by HandleSetDevicePowerState. STATUS_PENDING
// is the normal successful result of PoRequestPowerIrp.
NTSTATUS SetDevicePowerState(PDEVICE_OBJECT DeviceObject, DEVICE_POWER_STATE State) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("*****************************\n");
  Trace("SetDevicePowerState enter\n");
  POWER_STATE powerState;
  powerState.DeviceState = State;
  const NTSTATUS ntStatus = PoRequestPowerIrp(pdx->PhysicalDeviceObject, IRP_MN_SET_POWER, powerState,
                                              ChangeDevicePowerStateCompletion, DeviceObject, nullptr);
  Trace("Exiting SetDevicePowerState with ntStatus = 0x%X\n", ntStatus);
  return ntStatus;
}

// Only traces: by the time the power manager calls it, PoSetDevicePowerStateComplete has already
// seen the IRP's result and recorded the state.
void ChangeDevicePowerStateCompletion(PDEVICE_OBJECT, UCHAR, POWER_STATE, PVOID, PIO_STATUS_BLOCK) {
  Trace("*****************************\n");
  Trace("ChangeDevicePowerStateCompletion enter\n");
  Trace("Exiting ChangeDevicePowerStateCompletion with ntStatus = 0x%X\n", STATUS_SUCCESS);
}

// Prepares pipe I/O for the change, then sends the IRP down. DevicePowerState is left alone here
// and is updated in PoSetDevicePowerStateComplete, once the lower drivers have reported success.
NTSTATUS HandleSetDevicePowerState(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(Irp);
  const DEVICE_POWER_STATE state = stack->Parameters.Power.State.DeviceState;
  Trace("*****************************\n");
  Trace("HandleSetDevicePowerState, DevicePowerState = %s\n", DevicePowerStateName(state));
  // Must come before the IRP goes down: the hook compares the requested state with the old
  // DevicePowerState, and when D0 is being left it cancels I/O before the lower drivers are told
  // to remove power.
  USR_PwrDeviceSetState(DeviceObject, state, stack->Parameters.Power.ShutdownType);
  IoCopyCurrentIrpStackLocationToNext(Irp);
  IoSetCompletionRoutine(Irp, PoSetDevicePowerStateComplete, DeviceObject, TRUE, TRUE, TRUE);
  PoStartNextPowerIrp(Irp);
  const NTSTATUS ntStatus = PoCallDriver(pdx->TopOfStackDeviceObject, Irp);
  Trace("HandleSetDevicePowerState exiting with ntStatus 0x%X\n", ntStatus);
  return ntStatus;
}

// Records the new state only if the lower drivers succeeded; on failure DevicePowerState keeps its
// old value. The requested state can still be read from this driver's own stack location, because
// the IRP was passed on with a copy.
NTSTATUS PoSetDevicePowerStateComplete(PDEVICE_OBJECT DeviceObject, PIRP Irp, PVOID) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(Irp);
  const DEVICE_POWER_STATE state = stack->Parameters.Power.State.DeviceState;
  Trace("*****************************\n");
  Trace("PoSetDevicePowerStateComplete enter\n");
  if (Irp->PendingReturned) IoMarkIrpPending(Irp);
  const NTSTATUS ntStatus = Irp->IoStatus.Status;
  if (NT_SUCCESS(ntStatus)) {
    Trace("Updating current device state to %s\n", DevicePowerStateName(state));
    pdx->DevicePowerState = state;
  } else {
    Trace("Error: Updating current device state to %s failed. NTSTATUS = 0x%x\n", DevicePowerStateName(state),
          ntStatus);
  }
  Trace("PoSetDevicePowerStateComplete exiting with ntStatus = 0x%X\n", ntStatus);
  // Any value other than STATUS_MORE_PROCESSING_REQUIRED lets the IRP go on completing up the
  // stack.
  return ntStatus;
}

// The hook's result becomes the Pass argument: success sends the query down, failure would
// complete it in PassDownPowerIrp.
NTSTATUS HandleSystemQueryIrp(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(Irp);
  const SYSTEM_POWER_STATE state = stack->Parameters.Power.State.SystemState;
  Trace("*****************************\n");
  Trace("HandleSystemQueryIrp enter\n");
  Trace("IRP_MN_QUERY_POWER to %s\n", SystemPowerStateName(state));
  const NTSTATUS hook = USR_PwrSystemQuery(DeviceObject, state, stack->Parameters.Power.ShutdownType);
  const NTSTATUS ntStatus = PassDownPowerIrp(DeviceObject, Irp, NT_SUCCESS(hook), TRUE);
  Trace("HandleSystemQueryIrp exit with ntStatus = 0x%X\n", ntStatus);
  return ntStatus;
}

// Device counterpart of HandleSystemQueryIrp, reading DeviceState from the union and taking its
// decision from USR_PwrDeviceQuery.
NTSTATUS HandleDeviceQueryIrp(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(Irp);
  const DEVICE_POWER_STATE state = stack->Parameters.Power.State.DeviceState;
  Trace("*****************************\n");
  Trace("HandleDeviceQueryIrp enter\n");
  Trace("IRP_MN_QUERY_POWER to %s\n", DevicePowerStateName(state));
  const NTSTATUS hook = USR_PwrDeviceQuery(DeviceObject, state, stack->Parameters.Power.ShutdownType);
  const NTSTATUS ntStatus = PassDownPowerIrp(DeviceObject, Irp, NT_SUCCESS(hook), TRUE);
  Trace("HandleDeviceQueryIrp exit with ntStatus = 0x%X\n", ntStatus);
  return ntStatus;
}

// Either forwards a query or completes it here with STATUS_UNSUCCESSFUL. In both cases the IRP no
// longer belongs to this driver on return, so callers may use only the returned status.
NTSTATUS PassDownPowerIrp(PDEVICE_OBJECT DeviceObject, PIRP Irp, BOOLEAN Pass, BOOLEAN Skip) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("*****************************\n");
  Trace("PassDownPowerIrp enter\n");
  PoStartNextPowerIrp(Irp);
  NTSTATUS ntStatus;
  if (Pass) {
    // Skipping hands this driver's stack location to the next driver, which works because no
    // completion routine is set for queries.
    if (Skip) IoSkipCurrentIrpStackLocation(Irp);
    ntStatus = PoCallDriver(pdx->TopOfStackDeviceObject, Irp);
  } else {
    // The status is kept in a local because the IRP may be freed as soon as IoCompleteRequest is
    // called.
    ntStatus = STATUS_UNSUCCESSFUL;
    Irp->IoStatus.Status = ntStatus;
    Irp->IoStatus.Information = 0;
    IoCompleteRequest(Irp, IO_NO_INCREMENT);
  }
  Trace("PassDownPowerIrp exit with ntStatus = 0x%X\n", ntStatus);
  return ntStatus;
}

// Turns the device interface off when the system hibernates and RenumOnHibernate is set; for other
// actions it only traces. Both states traced here are still the old ones.
NTSTATUS USR_PwrSystemSetState(PDEVICE_OBJECT DeviceObject, SYSTEM_POWER_STATE State, POWER_ACTION Action) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace(">> USR_PwrSystemSetState\n");
  Trace("%s -> %s\n", PowerActionName(Action), SystemPowerStateName(State));
  Trace("Current System State = %s\n", SystemPowerStateName(pdx->SystemPowerState));
  Trace("Current Device State = %s\n", DevicePowerStateName(pdx->DevicePowerState));
  NTSTATUS ntStatus = STATUS_SUCCESS;
  if (Action == PowerActionHibernate && pdx->RenumOnHibernate) {
    UNICODE_STRING name;
    // Makes name point at the InterfaceName buffer without copying it, so that buffer must be
    // null-terminated and stay valid during the call below.
    RtlInitUnicodeString(&name, pdx->InterfaceName);
    ntStatus = IoSetDeviceInterfaceState(&name, FALSE);
  }
  Trace("<< USR_PwrSystemSetState exit with ntStatus = 0x%X\n", ntStatus);
  return ntStatus;
}

// Acts only when the device crosses the D0 boundary. D3 to D0 zeroes CancelAllCount, D0 to D3
// cancels pending I/O, and D0 to D0 or D2 to D3 does neither. An unspecified current state counts
// as not being D0.
NTSTATUS USR_PwrDeviceSetState(PDEVICE_OBJECT DeviceObject, DEVICE_POWER_STATE State, POWER_ACTION Action) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace(">> USR_PwrDeviceSetState\n");
  Trace("%s -> %s\n", PowerActionName(Action), DevicePowerStateName(State));
  Trace("Current System State = %s\n", SystemPowerStateName(pdx->SystemPowerState));
  Trace("Current Device State = %s\n", DevicePowerStateName(pdx->DevicePowerState));
  if (State == PowerDeviceD0 && pdx->DevicePowerState != PowerDeviceD0) {
    // Done on the way down, so the count is already zero before DevicePowerState becomes D0 in the
    // completion routine.
    InterlockedExchange(&pdx->CancelAllCount, 0);
  } else if (State != PowerDeviceD0 && pdx->DevicePowerState == PowerDeviceD0) {
    CancelPendingIo(DeviceObject);
  }
  Trace("<< USR_PwrDeviceSetState exit with ntStatus = 0x%X\n", STATUS_SUCCESS);
  return STATUS_SUCCESS;
}

// Agrees to every system state and action and changes nothing, so HandleSystemQueryIrp passes the
// query down.
NTSTATUS USR_PwrSystemQuery(PDEVICE_OBJECT DeviceObject, SYSTEM_POWER_STATE State, POWER_ACTION Action) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace(">> USR_PwrSystemQuery\n");
  Trace("%s -> %s\n", PowerActionName(Action), SystemPowerStateName(State));
  Trace("Current System State = %s\n Current Device State = %s\n", SystemPowerStateName(pdx->SystemPowerState),
        DevicePowerStateName(pdx->DevicePowerState));
  Trace("<< USR_PwrSystemQuery exit with ntStatus = 0x%X\n", STATUS_SUCCESS);
  return STATUS_SUCCESS;
}

// Agrees to every device state too. A query only asks, so pending I/O and DevicePowerState stay
// untouched until a set-power IRP arrives.
NTSTATUS USR_PwrDeviceQuery(PDEVICE_OBJECT DeviceObject, DEVICE_POWER_STATE State, POWER_ACTION Action) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace(">> USR_PwrDeviceQuery\n");
  Trace("%s -> %s\n", PowerActionName(Action), DevicePowerStateName(State));
  Trace("Current System State = %s\n", SystemPowerStateName(pdx->SystemPowerState));
  Trace("Current Device State = %s\n", DevicePowerStateName(pdx->DevicePowerState));
  Trace("<< USR_PwrDeviceQuery exit with ntStatus = 0x%X\n", STATUS_SUCCESS);
  return STATUS_SUCCESS;
}

}  // namespace
