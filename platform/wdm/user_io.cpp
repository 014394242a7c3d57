/*
 * Turns user-mode file calls into IRPs sent to the top of a device stack. Reads, writes and
 * control codes go through Start, which attaches the buffers, lists the IRP as in flight and
 * installs a finisher that copies results back and takes the IRP off the list. Create, cleanup and
 * close go through SendSimple, which waits for the answer. A file's mutex guards its closing flags
 * and in-flight set, while files_mutex_ guards the list of open files. Whichever comes last, the
 * cleanup or the final request, leads to SendClose, which releases what Open acquired.
 */
#include "platform/wdm/user_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/wdm/internal/kernel.h"
#include "platform/wdm/internal/manager_request.h"
#include "platform/wdm/internal/text.h"
#include "platform/wdm/machine.h"
#include "platform/wdm/pnp_manager.h"

namespace wdm {
namespace {

// What the I/O manager attaches to one request and takes back at its end.
struct Attached {
  // The IRP holds a raw pointer into this vector, so it must not be resized once attached.
  std::vector<UCHAR> system;  // the system buffer, exactly its size
  MDL* mdl = nullptr;
  void* output = nullptr;       // where buffered output goes back
  ULONG copy_back = 0;          // bytes of room there
  ULONG information_limit = 0;  // most a driver may report as information
  // Stays false for METHOD_NEITHER, where the driver works on the caller's pointers and no limit
  // is known.
  bool check_information = false;

  // The IRP only borrows the MDL; it is freed here, when the last holder of this record lets go.
  ~Attached() { delete mdl; }
};

// The caller owns the result. Both address fields get the same pointer, because driver and caller
// share one address space.
MDL* NewMdl(void* buffer, ULONG length) {
  auto* mdl = new MDL{};
  mdl->Size = static_cast<CSHORT>(sizeof(MDL));
  mdl->MappedSystemVa = buffer;
  mdl->StartVa = buffer;
  mdl->ByteCount = length;
  return mdl;
}

// The text is decimal: 4096 gives "4096". The array has room for the 20 digits of the largest
// 64-bit value and the terminator.
std::string Hex(ULONG_PTR value) {
  char text[24];
  std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
  return text;
}

// A read's or write's buffer as the device object asks for it: described
// by an MDL, copied through a system buffer, or the caller's own.
void AttachTransfer(IRP* irp, IO_STACK_LOCATION* location, const DEVICE_OBJECT* top, bool read, const void* input,
                    ULONG input_length, void* output, ULONG output_length, Attached& attached) {
  // A read moves data into output and a write takes it from input; the other pair is unused.
  const ULONG length = read ? output_length : input_length;
  void* buffer = read ? output : const_cast<void*>(input);
  if (read) {
    location->Parameters.Read.Length = length;
  } else {
    location->Parameters.Write.Length = length;
  }
  attached.check_information = true;
  attached.information_limit = length;
  // Direct I/O is tested first, so it wins on a device object with both flags set.
  if (top->Flags & DO_DIRECT_IO) {
    if (length) attached.mdl = irp->MdlAddress = NewMdl(buffer, length);
  } else if (top->Flags & DO_BUFFERED_IO) {
    attached.system.assign(length, 0);
    if (!read && length) std::memcpy(attached.system.data(), input, length);
    // data() of an empty vector need not be null, so a zero length passes null explicitly.
    irp->AssociatedIrp.SystemBuffer = length ? attached.system.data() : nullptr;
    if (read) {
      attached.output = output;
      attached.copy_back = length;
    }
  } else {
    irp->UserBuffer = buffer;
  }
}

// A control code's buffers by the code's method: the caller's own
// (neither), a system buffer for the input and an MDL for the output
// (direct), or one system buffer for both (buffered).
void AttachControl(IRP* irp, IO_STACK_LOCATION* location, ULONG code, const void* input, ULONG input_length,
                   void* output, ULONG output_length, Attached& attached) {
  location->Parameters.DeviceIoControl.OutputBufferLength = output_length;
  location->Parameters.DeviceIoControl.InputBufferLength = input_length;
  location->Parameters.DeviceIoControl.IoControlCode = code;
  const ULONG method = METHOD_FROM_CTL_CODE(code);
  if (method == METHOD_NEITHER) {
    location->Parameters.DeviceIoControl.Type3InputBuffer = const_cast<void*>(input);
    irp->UserBuffer = output;
    return;
  }
  attached.check_information = true;
  attached.information_limit = output_length;
  // A buffered code shares one buffer for both directions, so it takes the larger size: 8 bytes in
  // and 64 out give 64 bytes, the last 56 of them zero. A direct code needs room for the input
  // only.
  const ULONG system_length = method == METHOD_BUFFERED ? std::max(input_length, output_length) : input_length;
  if (system_length) {
    attached.system.assign(system_length, 0);
    if (input_length) std::memcpy(attached.system.data(), input, input_length);
    irp->AssociatedIrp.SystemBuffer = attached.system.data();
  }
  if (method == METHOD_BUFFERED) {
    attached.output = output;
    attached.copy_back = output_length;
  } else if (output_length) {
    attached.mdl = irp->MdlAddress = NewMdl(output, output_length);
  }
}

// At the request's end: a reported size beyond the caller's room is a
// driver's fault; buffered output goes back to the caller.
void TakeBack(const Attached& attached, const IRP* irp) {
  const ULONG_PTR information = irp->IoStatus.Information;
  if (attached.check_information && information > attached.information_limit) {
    internal::ReportFault("a driver completed a request with information " + Hex(information) +
                          ", more than the caller's " + Hex(attached.information_limit) + " bytes");
  }
  // NT_ERROR is true for error severity only, so a warning such as STATUS_BUFFER_OVERFLOW still
  // hands its partial data back.
  if (attached.copy_back && !NT_ERROR(irp->IoStatus.Status)) {
    // The smaller count wins: information 100 with room for 64 copies 64 bytes, and information 10
    // copies 10.
    std::memcpy(attached.output, attached.system.data(), std::min<ULONG_PTR>(information, attached.copy_back));
  }
}

}  // namespace

// A refused request has no IRP to wait for; its answer already lies in immediate_.
bool UserRequest::done() { return !has_request_ || request_->done(); }

IO_STATUS_BLOCK UserRequest::Wait() { return has_request_ ? request_->Wait() : immediate_; }

UserIo::UserIo(Machine& machine) : machine_(machine) {}

UserIo::~UserIo() = default;

// Sends a request without buffers and blocks until it completes. It is not entered in in_flight_,
// so Cancel does not reach it and it does not hold back the close.
NTSTATUS UserIo::SendSimple(UserFile& file, UCHAR major) {
  auto request = internal::ManagerRequest::Create(file.object_.DeviceObject);
  IRP* irp = request->irp();
  irp->RequestorMode = UserMode;
  irp->Tail.Overlay.OriginalFileObject = &file.object_;
  IO_STACK_LOCATION* location = request->location();
  location->MajorFunction = major;
  location->FileObject = &file.object_;
  request->Send();
  return request->Wait().Status;
}

NTSTATUS UserIo::Open(std::string_view path, std::shared_ptr<UserFile>* file, DWORD access) {
  // Cleared first, so the caller holds no file after any failure.
  file->reset();
  DEVICE_OBJECT* physical_device;
  std::string name;
  if (!machine_.FindInterface(path, &physical_device, &name)) return STATUS_OBJECT_NAME_NOT_FOUND;
  // A successful BeginOpen must be matched by one EndOpen: below when the create fails, otherwise
  // in SendClose.
  NTSTATUS status = machine_.pnp().BeginOpen(physical_device);
  if (!NT_SUCCESS(status)) return status;
  auto opened = std::make_shared<UserFile>();
  opened->physical_device_ = physical_device;
  opened->name_ = internal::Widen(name);
  opened->access_ = access;
  FILE_OBJECT& object = opened->object_;
  object.Type = IO_TYPE_FILE;
  object.Size = static_cast<CSHORT>(sizeof(FILE_OBJECT));
  // The reference on the stack's top device is kept until the close, and all requests of this file
  // go to that same device object.
  object.DeviceObject = IoGetAttachedDeviceReference(physical_device);
  // Points into name_, which must therefore stay unchanged while the file lives.
  object.FileName.Buffer = opened->name_.data();
  // Lengths count bytes without the terminator: "\PIPE00" has 7 characters, so Length is 14 and
  // MaximumLength 16.
  object.FileName.Length = static_cast<USHORT>(opened->name_.size() * sizeof(WCHAR));
  object.FileName.MaximumLength = static_cast<USHORT>(object.FileName.Length + sizeof(WCHAR));
  status = SendSimple(*opened, IRP_MJ_CREATE);
  // A file whose create failed gets neither cleanup nor close; only the reference and the open
  // count are undone.
  if (!NT_SUCCESS(status)) {
    ObDereferenceObject(object.DeviceObject);
    machine_.pnp().EndOpen(physical_device);
    return status;
  }
  {
    std::lock_guard lock(files_mutex_);
    // Listed only after the create succeeded, so CloseAll does not meet a half-open file.
    files_.push_back(opened);
  }
  *file = std::move(opened);
  return status;
}

std::shared_ptr<UserRequest> UserIo::Read(UserFile& file, void* buffer, ULONG length, OnDone on_done) {
  return Start(file, IRP_MJ_READ, 0, nullptr, 0, buffer, length, std::move(on_done));
}

std::shared_ptr<UserRequest> UserIo::Write(UserFile& file, const void* buffer, ULONG length, OnDone on_done) {
  return Start(file, IRP_MJ_WRITE, 0, buffer, length, nullptr, 0, std::move(on_done));
}

std::shared_ptr<UserRequest> UserIo::DeviceIoControl(UserFile& file, ULONG code, const void* input, ULONG input_length,
                                                     void* output, ULONG output_length, OnDone on_done) {
  return Start(file, IRP_MJ_DEVICE_CONTROL, code, input, input_length, output, output_length, std::move(on_done));
}

std::shared_ptr<UserRequest> UserIo::Start(UserFile& file, UCHAR major, ULONG code, const void* input,
                                           ULONG input_length, void* output, ULONG output_length, OnDone on_done) {
  auto result = std::make_shared<UserRequest>();
  // Bits 14 and 15 of a control code become 1 for read and 2 for write access. Reads and writes
  // themselves require nothing here.
  const ULONG required = major == IRP_MJ_DEVICE_CONTROL ? (code >> 14) & 3 : 0;
  const bool allowed = (!(required & FILE_READ_ACCESS) || (file.access_ & kReadAccess)) &&
                       (!(required & FILE_WRITE_ACCESS) || (file.access_ & kWriteAccess));
  {
    std::lock_guard lock(file.mutex_);
    if (file.closing_ || !allowed) {
      result->immediate_.Status = file.closing_ ? STATUS_INVALID_HANDLE : STATUS_ACCESS_DENIED;
      // For a refused request the callback runs on the calling thread, before the caller has the
      // returned object and with the file's mutex held.
      if (on_done) on_done(result->immediate_);
      return result;
    }
  }
  DEVICE_OBJECT* top = file.object_.DeviceObject;
  auto request = internal::ManagerRequest::Create(top);
  IRP* irp = request->irp();
  irp->RequestorMode = UserMode;
  irp->Tail.Overlay.OriginalFileObject = &file.object_;
  IO_STACK_LOCATION* location = request->location();
  location->MajorFunction = major;
  location->FileObject = &file.object_;

  // Shared with the finisher, which keeps the system buffer and the MDL alive until the request
  // has ended.
  auto attached = std::make_shared<Attached>();
  if (major == IRP_MJ_READ || major == IRP_MJ_WRITE) {
    AttachTransfer(irp, location, top, major == IRP_MJ_READ, input, input_length, output, output_length, *attached);
  } else {
    AttachControl(irp, location, code, input, input_length, output, output_length, *attached);
  }

  // Keeps the file alive for the finisher, even if the caller drops its handle first.
  std::shared_ptr<UserFile> owner = file.shared_from_this();
  {
    std::lock_guard lock(file.mutex_);
    // Must come before Send: the driver may complete the IRP inside that call, and the finisher
    // then has to find it here to erase it.
    file.in_flight_.insert(irp);
  }
  request->SetFinisher([this, owner, attached](IRP* irp) {
    TakeBack(*attached, irp);
    // The MDL belongs to the attached record, so the IRP must not keep pointing at it.
    irp->MdlAddress = nullptr;
    bool close_now = false;
    {
      std::lock_guard lock(owner->mutex_);
      owner->in_flight_.erase(irp);
      // Erasing and testing under one lock means that the request that empties the set of a
      // closing file sees it empty.
      close_now = owner->closing_ && owner->in_flight_.empty() && !owner->close_sent_;
    }
    // The close goes to the driver at PASSIVE_LEVEL, not from this completion.
    if (close_now) machine_.QueueWork([this, owner] { SendClose(*owner); });
  });
  if (on_done) request->SetOnDone(std::move(on_done));
  result->request_ = request;
  result->irp_ = irp;
  result->has_request_ = true;
  request->Send();
  return result;
}

void UserIo::Cancel(UserFile& file) {
  std::lock_guard lock(file.mutex_);
  // A copy is needed because IoCancelIrp can complete the IRP on this thread; its finisher then
  // re-enters the recursive mutex and changes the set.
  const std::vector<IRP*> pending(file.in_flight_.begin(), file.in_flight_.end());
  for (IRP* irp : pending) {
    // Cancelling one IRP may have completed others from the copy. Those still listed stay valid,
    // because finishers on other threads wait for the mutex before they erase.
    if (file.in_flight_.count(irp)) IoCancelIrp(irp);
  }
}

void UserIo::Cancel(UserFile& file, UserRequest& request) {
  std::lock_guard lock(file.mutex_);
  // The pointer serves only as a key until the set confirms it, since a finished request's IRP may
  // be gone.
  if (request.irp_ && file.in_flight_.count(request.irp_)) IoCancelIrp(request.irp_);
}

void UserIo::Close(const std::shared_ptr<UserFile>& file) {
  {
    std::lock_guard lock(file->mutex_);
    // A second Close does nothing, so cleanup is sent once.
    if (file->closing_) return;
    file->closing_ = true;
  }
  // Sent with the mutex free, so that requests the driver ends on other threads during cleanup can
  // run their finishers.
  SendSimple(*file, IRP_MJ_CLEANUP);
  bool close_now;
  {
    std::lock_guard lock(file->mutex_);
    // If requests remain, the finisher of the last one queues the close instead.
    close_now = file->in_flight_.empty() && !file->close_sent_;
  }
  if (close_now) SendClose(*file);
}

void UserIo::SendClose(UserFile& file) {
  {
    std::lock_guard lock(file.mutex_);
    // Close and a queued work item can both arrive here; the flag lets only the first go on.
    if (file.close_sent_) return;
    file.close_sent_ = true;
  }
  // Removing the list entry may drop the last other reference, and file is still in use until
  // then.
  std::shared_ptr<UserFile> keep = file.shared_from_this();
  SendSimple(file, IRP_MJ_CLOSE);
  // Released only after the driver has answered the close, which still needed the device.
  ObDereferenceObject(file.object_.DeviceObject);
  machine_.pnp().EndOpen(file.physical_device_);
  {
    std::lock_guard lock(files_mutex_);
    files_.remove(keep);
  }
  files_changed_.notify_all();
}

void UserIo::CloseAll() {
  std::vector<std::shared_ptr<UserFile>> open;
  {
    std::lock_guard lock(files_mutex_);
    // Work on a copy: SendClose locks files_mutex_, which is not recursive, and removes entries
    // from the list.
    open.assign(files_.begin(), files_.end());
  }
  for (const auto& file : open) {
    Cancel(*file);
    Close(file);
  }
  std::unique_lock lock(files_mutex_);
  // Closes may still be queued or waiting for a last request on another thread. A file opened
  // after the copy was taken is waited for too, though nothing here closes it.
  files_changed_.wait(lock, [this] { return files_.empty(); });
}

std::size_t UserIo::OpenFiles() {
  std::lock_guard lock(files_mutex_);
  // Includes closed files whose IRP_MJ_CLOSE has not finished.
  return files_.size();
}

}  // namespace wdm
