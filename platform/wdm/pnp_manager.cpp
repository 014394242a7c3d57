/*
 * Drives each device's node from arrival to removal by sending plug-and-play IRPs to the top of
 * its stack and waiting for them. Public methods take mutex_, look the node up and leave the work
 * to SendLocked and RemoveLocked. Nodes live in nodes_, and the device extension points back at
 * its node. The open count kept by BeginOpen and EndOpen decides whether a removal happens at once
 * or at the last close.
 */
#include "platform/wdm/pnp_manager.h"

#include "platform/wdm/internal/kernel.h"
#include "platform/wdm/internal/manager_request.h"
#include "platform/wdm/machine.h"

namespace wdm {

using internal::DeviceNode;

// Sends no removal requests; it only clears the back pointers and drops the references
// DeviceArrived took.
PnpManager::~PnpManager() {
  for (auto& [physical_device, node] : nodes_) {
    physical_device->DeviceObjectExtension->node = nullptr;
    ObDereferenceObject(physical_device);
  }
}

DeviceNode* PnpManager::NodeOf(DEVICE_OBJECT* physical_device) {
  auto it = nodes_.find(physical_device);
  return it == nodes_.end() ? nullptr : it->second.get();
}

bool PnpManager::HasNode(DEVICE_OBJECT* physical_device) {
  std::lock_guard lock(mutex_);
  return NodeOf(physical_device) != nullptr;
}

NTSTATUS PnpManager::SendLocked(DeviceNode& node, UCHAR minor_function) {
  // The reference keeps the top device object valid until the wait ends, even if a driver deletes
  // it while handling a removal.
  DEVICE_OBJECT* top = IoGetAttachedDeviceReference(node.physical_device);
  auto request = internal::ManagerRequest::Create(top);
  // A driver that ignores a request leaves this status in place, so an unanswered query or start
  // counts as failed.
  request->irp()->IoStatus.Status = STATUS_NOT_SUPPORTED;
  IO_STACK_LOCATION* location = request->location();
  location->MajorFunction = IRP_MJ_PNP;
  location->MinorFunction = minor_function;
  // Can live on this stack frame because Wait returns only after the IRP is finished; the answers
  // are then discarded.
  DEVICE_CAPABILITIES capabilities{};
  if (minor_function == IRP_MN_QUERY_CAPABILITIES) {
    capabilities.Size = sizeof capabilities;
    capabilities.Version = 1;
    capabilities.Address = 0xFFFFFFFF;
    capabilities.UINumber = 0xFFFFFFFF;
    location->Parameters.DeviceCapabilities.Capabilities = &capabilities;
  }
  request->Send();
  const IO_STATUS_BLOCK io_status = request->Wait();
  ObDereferenceObject(top);
  return io_status.Status;
}

// May destroy the node, so callers must not touch it afterwards. With files open it only sets the
// flag, and EndOpen calls it again at the last close.
void PnpManager::RemoveLocked(DeviceNode& node) {
  if (node.open_files > 0) {
    node.remove_on_last_close = true;
    return;
  }
  SendLocked(node, IRP_MN_REMOVE_DEVICE);
  node.state = DeviceNode::State::kRemoved;
  // Copied out because the erase below frees the node that holds it.
  DEVICE_OBJECT* physical_device = node.physical_device;
  physical_device->DeviceObjectExtension->node = nullptr;
  nodes_.erase(physical_device);
  ObDereferenceObject(physical_device);
}

NTSTATUS PnpManager::DeviceArrived(DEVICE_OBJECT* physical_device, std::string_view instance_id, LoadedDriver* driver) {
  std::lock_guard lock(mutex_);
  auto owned = std::make_unique<DeviceNode>();
  DeviceNode& node = *owned;
  node.physical_device = physical_device;
  node.driver = driver;
  node.instance_id = instance_id;
  physical_device->DeviceObjectExtension->node = &node;
  physical_device->DeviceObjectExtension->instance_id = std::string(instance_id);
  ObReferenceObject(physical_device);
  // Moving the unique_ptr does not move the node, so the reference and the back pointer stay
  // valid. The node is registered before AddDevice runs, so lookups made from there find it.
  nodes_.emplace(physical_device, std::move(owned));

  DRIVER_OBJECT* function = driver->object();
  if (!function->DriverExtension->AddDevice) {
    // The node stays registered here and after a failed AddDevice, so DeviceGone can still remove
    // it later.
    node.state = DeviceNode::State::kStartFailed;
    return STATUS_INVALID_DEVICE_REQUEST;
  }
  NTSTATUS status = function->DriverExtension->AddDevice(function, physical_device);
  if (!NT_SUCCESS(status)) {
    // No function device: the bus's device object stays alone, not started.
    node.state = DeviceNode::State::kStartFailed;
    return status;
  }
  status = SendLocked(node, IRP_MN_START_DEVICE);
  if (!NT_SUCCESS(status)) {
    node.state = DeviceNode::State::kStartFailed;
    RemoveLocked(node);
    return status;
  }
  node.state = DeviceNode::State::kStarted;
  // The result is ignored: a failed capabilities query does not undo the start.
  SendLocked(node, IRP_MN_QUERY_CAPABILITIES);
  return status;
}

void PnpManager::DeviceGone(DEVICE_OBJECT* physical_device) {
  std::lock_guard lock(mutex_);
  DeviceNode* node = NodeOf(physical_device);
  if (!node) return;
  node->gone = true;
  // A repeated report sends no second surprise removal. With one file open, the first call sends
  // it and defers the remove request; EndOpen then takes the count from 1 to 0 and sends that.
  if (node->state != DeviceNode::State::kSurpriseRemoved) {
    SendLocked(*node, IRP_MN_SURPRISE_REMOVAL);
    node->state = DeviceNode::State::kSurpriseRemoved;
  }
  RemoveLocked(*node);
}

NTSTATUS PnpManager::RemoveDevice(DEVICE_OBJECT* physical_device) {
  std::lock_guard lock(mutex_);
  DeviceNode* node = NodeOf(physical_device);
  if (!node) return STATUS_NO_SUCH_DEVICE;
  if (node->open_files > 0) return STATUS_DEVICE_BUSY;
  const NTSTATUS status = SendLocked(*node, IRP_MN_QUERY_REMOVE_DEVICE);
  if (!NT_SUCCESS(status)) {
    // Tells drivers that prepared for removal to carry on; the node's state was never changed.
    SendLocked(*node, IRP_MN_CANCEL_REMOVE_DEVICE);
    return status;
  }
  RemoveLocked(*node);
  return STATUS_SUCCESS;
}

// Open files do not prevent a stop, and a refused query leaves the state as it was.
NTSTATUS PnpManager::StopDevice(DEVICE_OBJECT* physical_device) {
  std::lock_guard lock(mutex_);
  DeviceNode* node = NodeOf(physical_device);
  if (!node) return STATUS_NO_SUCH_DEVICE;
  const NTSTATUS status = SendLocked(*node, IRP_MN_QUERY_STOP_DEVICE);
  if (!NT_SUCCESS(status)) {
    SendLocked(*node, IRP_MN_CANCEL_STOP_DEVICE);
    return status;
  }
  SendLocked(*node, IRP_MN_STOP_DEVICE);
  node->state = DeviceNode::State::kStopped;
  return STATUS_SUCCESS;
}

NTSTATUS PnpManager::RestartDevice(DEVICE_OBJECT* physical_device) {
  std::lock_guard lock(mutex_);
  DeviceNode* node = NodeOf(physical_device);
  if (!node) return STATUS_NO_SUCH_DEVICE;
  const NTSTATUS status = SendLocked(*node, IRP_MN_START_DEVICE);
  if (!NT_SUCCESS(status)) {
    node->state = DeviceNode::State::kStartFailed;
    // As on arrival, a failed start removes the device, so later calls return
    // STATUS_NO_SUCH_DEVICE unless open files defer the removal.
    RemoveLocked(*node);
    return status;
  }
  node->state = DeviceNode::State::kStarted;
  return status;
}

NTSTATUS PnpManager::Send(DEVICE_OBJECT* physical_device, UCHAR minor_function) {
  std::lock_guard lock(mutex_);
  DeviceNode* node = NodeOf(physical_device);
  if (!node) return STATUS_NO_SUCH_DEVICE;
  return SendLocked(*node, minor_function);
}

// Each success must be paired with one EndOpen, or a deferred removal never runs. Stopped devices
// still accept opens.
NTSTATUS PnpManager::BeginOpen(DEVICE_OBJECT* physical_device) {
  std::lock_guard lock(mutex_);
  DeviceNode* node = NodeOf(physical_device);
  if (!node || node->gone || node->remove_on_last_close || node->state == DeviceNode::State::kSurpriseRemoved) {
    return STATUS_DELETE_PENDING;
  }
  ++node->open_files;
  return STATUS_SUCCESS;
}

void PnpManager::EndOpen(DEVICE_OBJECT* physical_device) {
  std::lock_guard lock(mutex_);
  DeviceNode* node = NodeOf(physical_device);
  if (!node) return;
  // The removal runs on the closing thread, before EndOpen returns.
  if (--node->open_files == 0 && node->remove_on_last_close) RemoveLocked(*node);
}

}  // namespace wdm
