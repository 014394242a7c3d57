/*
 * Sends one manager-owned IRP to a device and checks how the dispatch routine reports its outcome.
 * Send passes the IRP down, while Final runs at the end of completion, either inside that call or
 * later on another thread. The two meet under mutex_ through returned_ and done_, and whichever
 * comes second checks the pending rule. Wait blocks until Final has stored the result.
 */
#include "platform/wdm/internal/manager_request.h"

#include <cstdio>

#include "platform/wdm/internal/kernel.h"

namespace wdm::internal {
namespace {

std::string Hex(NTSTATUS status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
  return text;
}

}  // namespace

std::shared_ptr<ManagerRequest> ManagerRequest::Create(DEVICE_OBJECT* target) {
  std::shared_ptr<ManagerRequest> request(new ManagerRequest(target));
  request->irp_ = AllocateIrp(target->StackSize, IrpOwner::kManager);
  request->irp_->RequestorMode = KernelMode;
  // The callback owns a reference, so the request outlives a caller that drops its own while the
  // IRP is in progress.
  HeaderOf(request->irp_)->on_final = [request](IRP* irp) { request->Final(irp); };
  return request;
}

NTSTATUS ManagerRequest::Send() {
  const std::shared_ptr<ManagerRequest> keep = shared_from_this();
  const NTSTATUS status = IoCallDriver(target_, irp_);
  // Locked only after the call, because Final takes the same mutex and may already have run inside
  // IoCallDriver.
  std::lock_guard lock(mutex_);
  returned_ = true;
  returned_status_ = status;
  if (status != STATUS_PENDING && !done_) {
    ReportFault("a dispatch routine returned " + Hex(status) +
                " without completing the IRP (return STATUS_PENDING for an IRP still in progress)");
  }
  if (done_) CheckPendingRule();
  return status;
}

// The finisher sees the IRP before it is freed, and the status is copied after it, so its changes
// count.
void ManagerRequest::Final(IRP* irp) {
  if (finisher_) finisher_(irp);
  IO_STATUS_BLOCK io_status = irp->IoStatus;
  {
    std::lock_guard lock(mutex_);
    pending_returned_ = irp->PendingReturned != 0;
    io_status_ = io_status;
    FreeIrp(irp);
    irp_ = nullptr;
    done_ = true;
    if (returned_) CheckPendingRule();
  }
  done_changed_.notify_all();
  if (on_done_) on_done_(io_status);
}

void ManagerRequest::CheckPendingRule() {
  // STATUS_PENDING and the IRP's pending mark must agree: STATUS_PENDING with no mark is a fault,
  // and so is STATUS_SUCCESS with one.
  if (returned_status_ == STATUS_PENDING && !pending_returned_) {
    ReportFault("a dispatch routine returned STATUS_PENDING without marking the IRP pending");
  } else if (returned_status_ != STATUS_PENDING && pending_returned_) {
    ReportFault("a dispatch routine marked the IRP pending but returned " + Hex(returned_status_));
  }
}

IO_STATUS_BLOCK ManagerRequest::Wait() {
  std::unique_lock lock(mutex_);
  done_changed_.wait(lock, [this] { return done_; });
  return io_status_;
}

bool ManagerRequest::done() {
  std::lock_guard lock(mutex_);
  return done_;
}

IO_STATUS_BLOCK ManagerRequest::io_status() {
  std::lock_guard lock(mutex_);
  return io_status_;
}

}  // namespace wdm::internal
