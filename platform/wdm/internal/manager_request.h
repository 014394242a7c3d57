// One IRP that a simulated manager (plug and play, power, user-mode I/O)
// sends to a device stack: allocated for the stack's depth, sent, and waited
// for. At its final completion the request runs the manager's finisher,
// keeps the final status and frees the IRP.
//
// It also checks the pending rule of dispatch routines: STATUS_PENDING is
// returned exactly when the IRP was marked pending, and any other status only
// after the IRP has been completed.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/wdm/io.h"

namespace wdm::internal {

class ManagerRequest : public std::enable_shared_from_this<ManagerRequest> {
 public:
  // For the stack whose top is `target`.
  static std::shared_ptr<ManagerRequest> Create(DEVICE_OBJECT* target);

  ManagerRequest(const ManagerRequest&) = delete;
  ManagerRequest& operator=(const ManagerRequest&) = delete;

  IRP* irp() { return irp_; }  // valid until the request is done
  // The location the target's driver will see.
  IO_STACK_LOCATION* location() { return IoGetNextIrpStackLocation(irp_); }

  // Runs at the final completion, on the completing thread, with the IRP
  // still valid (copy-out of buffers, freeing of what the manager attached).
  void SetFinisher(std::function<void(IRP*)> finisher) { finisher_ = std::move(finisher); }
  // Runs after the request is done, on the completing thread.
  void SetOnDone(std::function<void(const IO_STATUS_BLOCK&)> on_done) { on_done_ = std::move(on_done); }

  // Passes the IRP to the target; returns what the dispatch routine returned.
  NTSTATUS Send();
  // Blocks until the IRP has completed; returns its final status block.
  IO_STATUS_BLOCK Wait();
  bool done();
  IO_STATUS_BLOCK io_status();

 private:
  explicit ManagerRequest(DEVICE_OBJECT* target) : target_(target) {}
  void Final(IRP* irp);
  void CheckPendingRule();  // with mutex_ held, once both are known

  DEVICE_OBJECT* target_;
  IRP* irp_ = nullptr;
  std::function<void(IRP*)> finisher_;
  std::function<void(const IO_STATUS_BLOCK&)> on_done_;

  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool returned_ = false;  // the dispatch routine has returned
  NTSTATUS returned_status_ = STATUS_SUCCESS;
  bool done_ = false;
  bool pending_returned_ = false;
  IO_STATUS_BLOCK io_status_{};
};

}  // namespace wdm::internal
