// Power: system and device power states, shutdown actions, and the power
// manager calls a driver makes. A power IRP carries its request in
// Parameters.Power of its stack location (io.h).
#pragma once

#include "platform/wdm/ntdef.h"

struct DEVICE_OBJECT;
struct IRP;
struct IO_STATUS_BLOCK;

enum SYSTEM_POWER_STATE : int {
  PowerSystemUnspecified = 0,
  PowerSystemWorking = 1,
  PowerSystemSleeping1 = 2,
  PowerSystemSleeping2 = 3,
  PowerSystemSleeping3 = 4,
  PowerSystemHibernate = 5,
  PowerSystemShutdown = 6,
  PowerSystemMaximum = 7
};

enum DEVICE_POWER_STATE : int {
  PowerDeviceUnspecified = 0,
  PowerDeviceD0 = 1,
  PowerDeviceD1 = 2,
  PowerDeviceD2 = 3,
  PowerDeviceD3 = 4,
  PowerDeviceMaximum = 5
};

enum POWER_ACTION : int {
  PowerActionNone = 0,
  PowerActionReserved = 1,
  PowerActionSleep = 2,
  PowerActionHibernate = 3,
  PowerActionShutdown = 4,
  PowerActionShutdownReset = 5,
  PowerActionShutdownOff = 6,
  PowerActionWarmEject = 7
};

enum POWER_STATE_TYPE : int { SystemPowerState = 0, DevicePowerState = 1 };

union POWER_STATE {
  SYSTEM_POWER_STATE SystemState;
  DEVICE_POWER_STATE DeviceState;
};
static_assert(sizeof(POWER_STATE) == 4);

// Called when a requested device power IRP has completed.
using PREQUEST_POWER_COMPLETE = void (*)(DEVICE_OBJECT* device, UCHAR minor_function, POWER_STATE state, PVOID context,
                                         IO_STATUS_BLOCK* io_status);

// Asks the power manager for a power IRP with `minor_function` and `state`,
// sent to the top of the device stack of `physical_device`; `completion` is
// called when it is done. The request is queued and sent once the power
// operation under way has finished (the simulated power manager sends it on
// the thread that drives power changes), so this returns STATUS_PENDING.
// STATUS_INVALID_PARAMETER for a minor code other than set/query power or a
// device that is not a physical device object.
NTSTATUS PoRequestPowerIrp(DEVICE_OBJECT* physical_device, UCHAR minor_function, POWER_STATE state,
                           PREQUEST_POWER_COMPLETE completion, PVOID context, IRP** irp);
// Passes a power IRP to the next driver (IoCallDriver for power IRPs).
NTSTATUS PoCallDriver(DEVICE_OBJECT* device, IRP* irp);
// Tells the power manager the driver is ready for the next power IRP; every
// driver that handles a power IRP calls it once before passing the IRP on or
// completing it.
void PoStartNextPowerIrp(IRP* irp);
// Records the device's state; returns the previous one.
POWER_STATE PoSetPowerState(DEVICE_OBJECT* device, POWER_STATE_TYPE type, POWER_STATE state);
