// The plug-and-play manager: builds a device stack when a bus reports a
// device (the function driver's AddDevice, then IRP_MN_START_DEVICE and
// IRP_MN_QUERY_CAPABILITIES), and sends the stop and removal requests in the
// order Windows does:
//   - a device that vanishes gets IRP_MN_SURPRISE_REMOVAL at once and
//     IRP_MN_REMOVE_DEVICE once no file is open on it any more;
//   - an orderly removal is vetoed while a file is open (nothing is sent),
//     else IRP_MN_QUERY_REMOVE_DEVICE and IRP_MN_REMOVE_DEVICE (or
//     IRP_MN_CANCEL_REMOVE_DEVICE when the query fails);
//   - a start that fails is followed by IRP_MN_REMOVE_DEVICE.
// Requests are sent at PASSIVE_LEVEL, one at a time, and waited for.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/wdm/io.h"

namespace wdm {

class LoadedDriver;

namespace internal {

// One device as the plug-and-play manager sees it.
class DeviceNode {
 public:
  enum class State { kAdded, kStarted, kStartFailed, kStopped, kSurpriseRemoved, kRemoved };

  DEVICE_OBJECT* physical_device = nullptr;  // referenced while the node lives
  LoadedDriver* driver = nullptr;
  std::string instance_id;
  State state = State::kAdded;
  bool gone = false;   // the bus reported the device vanished
  int open_files = 0;  // files open (or being opened) on the stack
  bool remove_on_last_close = false;
};

}  // namespace internal

class PnpManager {
 public:
  PnpManager() = default;
  ~PnpManager();
  PnpManager(const PnpManager&) = delete;
  PnpManager& operator=(const PnpManager&) = delete;

  // A bus reports a new device: its physical device object, the instance id
  // (for example "USB\VID_0005&PID_01A5\1") and the function driver that
  // serves it. Returns the status of AddDevice or of the start.
  NTSTATUS DeviceArrived(DEVICE_OBJECT* physical_device, std::string_view instance_id, LoadedDriver* driver);
  // The bus reports the device gone (surprise removal).
  void DeviceGone(DEVICE_OBJECT* physical_device);
  // Orderly removal; STATUS_DEVICE_BUSY (nothing sent) while a file is open,
  // else the query's failure or STATUS_SUCCESS.
  NTSTATUS RemoveDevice(DEVICE_OBJECT* physical_device);
  // A stop for a rebalance (query-stop, stop) and the start after it.
  NTSTATUS StopDevice(DEVICE_OBJECT* physical_device);
  NTSTATUS RestartDevice(DEVICE_OBJECT* physical_device);
  // Sends one plug-and-play request to the top of the stack and returns its
  // final status; the node's state is not changed (tests of single requests).
  NTSTATUS Send(DEVICE_OBJECT* physical_device, UCHAR minor_function);

  // Whether a device node exists for the physical device (not yet removed).
  bool HasNode(DEVICE_OBJECT* physical_device);

  // --- For the user-mode I/O: counts the files open on a node. Open fails
  // (STATUS_DELETE_PENDING) when the device is removed or going.
  NTSTATUS BeginOpen(DEVICE_OBJECT* physical_device);
  void EndOpen(DEVICE_OBJECT* physical_device);  // a failed open or a close

 private:
  internal::DeviceNode* NodeOf(DEVICE_OBJECT* physical_device);  // under mutex_
  NTSTATUS SendLocked(internal::DeviceNode& node, UCHAR minor_function);
  void RemoveLocked(internal::DeviceNode& node);

  std::recursive_mutex mutex_;  // one plug-and-play operation at a time
  std::map<DEVICE_OBJECT*, std::unique_ptr<internal::DeviceNode>> nodes_;
};

}  // namespace wdm
