// User-mode I/O of the simulated system: what CreateFile, ReadFile,
// WriteFile, DeviceIoControl, CancelIo and CloseHandle become on a device
// interface path. Each call builds the IRP the I/O manager would: IRP_MJ_CREATE
// with the file name behind the interface's own name ("\PIPE00"), reads and
// writes with a buffer descriptor list for direct-I/O devices (none for a
// length of 0), device controls by their transfer method (the system buffer for
// buffered codes, copied back up to the information count and never past the
// caller's output length; for the direct methods the input in a system buffer
// and a buffer descriptor list over the caller's output buffer; for
// METHOD_NEITHER both buffers as given), IRP_MJ_CLEANUP at close and
// IRP_MJ_CLOSE once the file's last request is done.
//
// Requests are asynchronous: a call returns a UserRequest at once, and its
// buffers must live until it is done. The dispatch routine runs on the
// calling thread, so a driver that blocks (a 5-second control transfer) blocks
// the caller; tests make such calls from another thread.
//
// A host that serves device interfaces to other processes (platform/win
// device I/O) forwards each call to this class.
#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/wdm/io.h"

namespace wdm {

class Machine;
class UserIo;

namespace internal {
class ManagerRequest;
}

// An open file: the handle user mode holds.
class UserFile : public std::enable_shared_from_this<UserFile> {
 public:
  UserFile() = default;
  UserFile(const UserFile&) = delete;
  UserFile& operator=(const UserFile&) = delete;

 private:
  friend class UserIo;
  FILE_OBJECT object_{};
  std::u16string name_;  // behind object_.FileName
  DWORD access_ = 0;     // UserIo::kReadAccess, kWriteAccess
  DEVICE_OBJECT* physical_device_ = nullptr;
  std::recursive_mutex mutex_;
  std::set<IRP*> in_flight_;  // requests not yet done; under mutex_
  bool closing_ = false;      // under mutex_
  bool close_sent_ = false;   // under mutex_
};

// One request: done once its IRP has completed.
class UserRequest {
 public:
  bool done();
  // Blocks until done; returns the final status and information.
  IO_STATUS_BLOCK Wait();
  NTSTATUS status() { return Wait().Status; }

 private:
  friend class UserIo;
  std::shared_ptr<internal::ManagerRequest> request_;
  IRP* irp_ = nullptr;           // valid while the file lists it as in flight
  IO_STATUS_BLOCK immediate_{};  // a request refused before any IRP was built
  bool has_request_ = false;
};

class UserIo {
 public:
  using OnDone = std::function<void(const IO_STATUS_BLOCK&)>;

  explicit UserIo(Machine& machine);
  ~UserIo();
  UserIo(const UserIo&) = delete;
  UserIo& operator=(const UserIo&) = delete;

  // The access a handle is opened for (CreateFile's GENERIC_READ and
  // GENERIC_WRITE bits); a control code that requires read or write access
  // (bits 14 and 15 of the code) fails with STATUS_ACCESS_DENIED on a handle
  // opened without it.
  static constexpr DWORD kReadAccess = 0x80000000;
  static constexpr DWORD kWriteAccess = 0x40000000;

  // Opens `path`, an enabled interface's user path ("\\?\USB#...#{guid}")
  // with an optional "\name" behind it (compared without regard to case).
  // STATUS_OBJECT_NAME_NOT_FOUND when it names no enabled interface,
  // STATUS_DELETE_PENDING when the device is being removed, else the driver's
  // answer to IRP_MJ_CREATE.
  NTSTATUS Open(std::string_view path, std::shared_ptr<UserFile>* file, DWORD access = kReadAccess | kWriteAccess);

  // `on_done`, when given, runs on the completing thread once the request is done.
  std::shared_ptr<UserRequest> Read(UserFile& file, void* buffer, ULONG length, OnDone on_done = {});
  std::shared_ptr<UserRequest> Write(UserFile& file, const void* buffer, ULONG length, OnDone on_done = {});
  std::shared_ptr<UserRequest> DeviceIoControl(UserFile& file, ULONG code, const void* input, ULONG input_length,
                                               void* output, ULONG output_length, OnDone on_done = {});

  // Cancels the file's requests still in progress (their IRPs get IoCancelIrp).
  void Cancel(UserFile& file);
  // Cancels one request, when it is still in progress.
  void Cancel(UserFile& file, UserRequest& request);
  // Closes the handle: IRP_MJ_CLEANUP now, IRP_MJ_CLOSE when the last
  // request is done (at once when none is in progress).
  void Close(const std::shared_ptr<UserFile>& file);
  // What the end of a process does: cancels and closes every open file, then
  // waits until each has been closed.
  void CloseAll();
  std::size_t OpenFiles();

 private:
  std::shared_ptr<UserRequest> Start(UserFile& file, UCHAR major, ULONG code, const void* input, ULONG input_length,
                                     void* output, ULONG output_length, OnDone on_done);
  void SendClose(UserFile& file);
  NTSTATUS SendSimple(UserFile& file, UCHAR major);

  Machine& machine_;
  std::mutex files_mutex_;
  std::condition_variable files_changed_;
  std::list<std::shared_ptr<UserFile>> files_;  // open, or closed with IRP_MJ_CLOSE still to come
};

}  // namespace wdm
