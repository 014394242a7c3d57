// The power manager: sends system power IRPs to a device stack and the
// device power IRPs its drivers ask for (PoRequestPowerIrp).
//
// A requested device IRP is sent by the machine's system worker once the
// request has been made; SetSystemPower returns only after those IRPs are done,
// so a test sees the whole sequence of a sleep or a wake.
#pragma once

#include <mutex>
#include <vector>

#include "platform/wdm/io.h"
#include "platform/wdm/po.h"

namespace wdm {

class Machine;

class PowerManager {
 public:
  explicit PowerManager(Machine& machine) : machine_(machine) {}
  PowerManager(const PowerManager&) = delete;
  PowerManager& operator=(const PowerManager&) = delete;

  // IRP_MN_SET_POWER for system state `state` to the top of the stack of
  // `physical_device`; returns the IRP's final status.
  NTSTATUS SetSystemPower(DEVICE_OBJECT* physical_device, SYSTEM_POWER_STATE state, POWER_ACTION action);
  // Any power IRP (query, wait-wake, set for a device state, unknown codes).
  NTSTATUS Send(DEVICE_OBJECT* physical_device, UCHAR minor_function, POWER_STATE_TYPE type, POWER_STATE state,
                POWER_ACTION action);

  // The device IRPs drivers requested, in order, with their outcome.
  struct Request {
    DEVICE_OBJECT* physical_device;
    UCHAR minor_function;
    DEVICE_POWER_STATE state;
    NTSTATUS status;  // STATUS_PENDING until it has completed
  };
  std::vector<Request> Requests() const;

  // For PoRequestPowerIrp.
  NTSTATUS RequestIrp(DEVICE_OBJECT* physical_device, UCHAR minor_function, POWER_STATE state,
                      PREQUEST_POWER_COMPLETE completion, PVOID context);

 private:
  Machine& machine_;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;  // under mutex_
};

}  // namespace wdm
