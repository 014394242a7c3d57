// Device handles: CreateFile on device names, ReadFile/WriteFile/
// DeviceIoControl through them, shared-buffer mappings, and closing.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/win/device_io.h"
#include "platform/win/kernel/event.h"
#include "platform/win/internal/device_client.h"
#include "platform/win/kernel/internal/device_server.h"
#include "platform/win/kernel/internal/device_wire.h"
#include "platform/win/internal/io_lane.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/thread.h"

namespace winlayer::internal {

// carried_output stays empty unless this kind of request passes the caller's output buffer to the
// device and there is such a buffer. The calling thread's id is recorded so that CancelIo can pick
// out one thread's requests.
ClientRequest::ClientRequest(DeviceRequest::Major major, DWORD code, std::uint64_t offset,
                             std::span<const std::byte> input, void* out, DWORD out_size, OVERLAPPED* overlapped)
    : major(major),
      code(code),
      offset(offset),
      input(input),
      out_size(out_size),
      carried_output(DeviceRequest::CarriesCallerOutput(major, code) && out
                         ? std::span(static_cast<const std::byte*>(out), out_size)
                         : std::span<const std::byte>()),
      thread_id(GetCurrentThreadId()),
      out_(out),
      overlapped_(overlapped) {}

// The first call wins: a device's answer and the abort on closing may both arrive, and finishing_
// lets only one of them touch the caller's memory. The copy runs without the mutex, and done_ is
// set only after it, so a thread that WaitDone releases finds its buffer filled.
void ClientRequest::Finish(DWORD error, DWORD information, std::span<const std::byte> output) {
  {
    std::lock_guard lock(mutex_);
    if (finishing_) return;
    finishing_ = true;
  }
  // A write is submitted with out_size 0, so capping its count would report nothing written. For
  // the others, with out_size 16, a reported 20 and 12 bytes of output, information becomes 16 and
  // 12 bytes are copied.
  if (major != DeviceRequest::Major::kWrite) {
    information = std::min(information, out_size);
    const std::size_t copy = std::min<std::size_t>(output.size(), information);
    if (copy > 0 && out_) std::memcpy(out_, output.data(), copy);
  }
  // Completed after the copy, so whoever the event wakes can already read the data.
  if (overlapped_) CompleteOverlapped(*overlapped_, overlapped_->hEvent, IoResult{information, error});
  std::lock_guard lock(mutex_);
  error_ = error;
  information_ = information;
  answered_ = true;
  done_ = true;
  changed_.notify_all();
}

// Answered but not done: WaitAnswered returns, while WaitDone goes on waiting for Finish.
void ClientRequest::MarkPending() {
  std::lock_guard lock(mutex_);
  answered_ = true;
  changed_.notify_all();
}

bool ClientRequest::done() const {
  std::lock_guard lock(mutex_);
  return done_;
}

// False when the limit passes without an answer. An answer that came before the call is seen at
// once, because the condition is tested before sleeping.
bool ClientRequest::WaitAnswered(std::chrono::steady_clock::time_point limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, limit, [this] { return answered_; });
}

void ClientRequest::WaitDone() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return done_; });
}

DWORD ClientRequest::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

DWORD ClientRequest::information() const {
  std::lock_guard lock(mutex_);
  return information_;
}

DeviceHandle::~DeviceHandle() {
  // Whoever waits for a request of this handle wakes now, as on Windows when
  // the last handle of a file closes; the device hears of it next.
  std::vector<std::shared_ptr<ClientRequest>> started;
  std::map<DWORD, Mapping> mappings;
  {
    // Both lists are swapped out under the mutex and worked through after its release, so Finish
    // and Close run without it.
    std::lock_guard lock(mutex_);
    started.swap(started_);
    mappings.swap(mappings_);
  }
  // Requests that already completed ignore this call, so the list needs no filtering first.
  for (auto& request : started) request->Finish(ERROR_OPERATION_ABORTED, 0, {});
  channel_->Close();
  // Addresses that Map gave out become invalid here.
  for (auto& [handle, mapping] : mappings) ::munmap(mapping.address, mapping.size);
}

bool DeviceHandle::Submit(DeviceRequest::Major major, DWORD code, std::span<const std::byte> input, void* out,
                          DWORD out_size, DWORD* done, OVERLAPPED* overlapped) {
  // Checked before the OVERLAPPED is touched, so a refused call leaves it and its event as they
  // were.
  if (input.size() > device_wire::kMaxTransfer || out_size > device_wire::kMaxTransfer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // OffsetHigh is widened before the shift so that its bits survive: OffsetHigh 1 and Offset 0x10
  // give 0x100000010.
  const std::uint64_t offset =
      overlapped ? (std::uint64_t{overlapped->OffsetHigh} << 32 | overlapped->Offset) : std::uint64_t{0};
  auto request = std::make_shared<ClientRequest>(major, code, offset, input, out, out_size, overlapped);
  // The pending state must be set before Start, which may complete the request at once; set
  // afterwards, it would overwrite the result and reset an event already signalled.
  if (overlapped) {
    overlapped->InternalHigh = 0;
    overlapped->Internal = STATUS_PENDING;
    if (overlapped->hEvent) ResetEvent(overlapped->hEvent);
  }
  {
    std::lock_guard lock(mutex_);
    // Finished requests are dropped on each submission, which keeps the list from growing with
    // every call. The new one is listed before it starts, so CancelIo can find it from the
    // beginning.
    std::erase_if(started_, [](const auto& r) { return r->done(); });
    started_.push_back(request);
  }
  channel_->Start(request);
  // A request completed by now reports its result directly, even on an overlapped handle. Only one
  // still open there, with an OVERLAPPED, returns as pending; any other waits.
  if (!request->done()) {
    if (overlapped_handle_ && overlapped) {
      if (done) *done = 0;
      SetLastError(ERROR_IO_PENDING);
      return false;
    }
    request->WaitDone();
  }
  // The count is stored for a failed request too, before its error is reported.
  if (done) *done = request->information();
  if (request->error() != ERROR_SUCCESS) {
    SetLastError(request->error());
    return false;
  }
  return true;
}

bool DeviceHandle::Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  return Submit(DeviceRequest::Major::kRead, 0, {}, buffer, size, done, overlapped);
}

bool DeviceHandle::Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  const auto* bytes = static_cast<const std::byte*>(buffer);
  // A null buffer is sent as an empty write, whatever size says.
  return Submit(DeviceRequest::Major::kWrite, 0, std::span(bytes, bytes ? size : 0), nullptr, 0, done, overlapped);
}

bool DeviceHandle::Control(DWORD code, const void* in, DWORD in_size, void* out, DWORD out_size, DWORD* returned,
                           OVERLAPPED* overlapped) {
  if ((in_size && !in) || (out_size && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const auto* bytes = static_cast<const std::byte*>(in);
  return Submit(DeviceRequest::Major::kDeviceControl, code, std::span(bytes, in ? in_size : 0), out, out_size, returned,
                overlapped);
}

void DeviceHandle::CancelIo(DWORD thread_id) {
  std::vector<std::shared_ptr<ClientRequest>> mine;
  {
    std::lock_guard lock(mutex_);
    for (auto& request : started_) {
      if (!request->done() && request->thread_id == thread_id) mine.push_back(request);
    }
  }
  // The matching requests are gathered first and cancelled after the mutex is released, so other
  // threads can submit meanwhile.
  for (auto& request : mine) channel_->Cancel(request);
}

// The mutex is not held while the channel is asked and the memory is mapped, so two threads may
// map the same buffer at once. The emplace below decides: the loser unmaps its own copy and
// returns the winner's address, which keeps one address per buffer handle.
void* DeviceHandle::Map(DWORD buffer_handle, std::size_t* size) {
  {
    std::lock_guard lock(mutex_);
    auto it = mappings_.find(buffer_handle);
    if (it != mappings_.end()) {
      if (size) *size = it->second.size;
      return it->second.address;
    }
  }
  std::size_t length = 0;
  DWORD error = ERROR_SUCCESS;
  const UniqueFd fd = channel_->Map(buffer_handle, &length, &error);
  if (!fd) {
    SetLastError(error);
    return nullptr;
  }
  // MAP_SHARED makes writes visible to the other holders of the buffer. The mapping stays valid
  // after the descriptor is closed, so fd is needed only during this call.
  void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (address == MAP_FAILED) {
    SetLastErrorFromErrno(errno);
    return nullptr;
  }
  std::lock_guard lock(mutex_);
  auto [it, inserted] = mappings_.emplace(buffer_handle, Mapping{address, length});
  if (!inserted) ::munmap(address, length);  // another thread mapped it first
  if (size) *size = it->second.size;
  return it->second.address;
}

bool IsDeviceName(std::string_view name) { return name.starts_with("\\\\?\\") || name.starts_with("\\\\.\\"); }

HANDLE OpenDevice(std::string_view name, DWORD desired_access, DWORD share_mode, DWORD flags) {
  std::optional<DeviceMatch> match = MatchDeviceName(name);
  if (!match) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  DeviceOpenInfo info{match->remainder, desired_access, share_mode, flags, static_cast<DWORD>(::getpid())};
  DWORD error = ERROR_SUCCESS;
  std::shared_ptr<DeviceChannel> channel;
  // A device registered by this very process is reached through its endpoint object. When the pid
  // differs, or no local endpoint is found for the id, the socket is used.
  std::shared_ptr<DeviceEndpoint> local = match->record.pid == ::getpid() ? LocalEndpoint(match->record.id) : nullptr;
  if (local) {
    channel = OpenLocalChannel(std::move(local), std::move(info), &error);
  } else {
    channel = OpenSocketChannel(match->record, info, &error);
  }
  if (!channel) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  // The flag is fixed at opening: without it, Submit waits for completion even when an OVERLAPPED
  // is passed.
  HANDLE handle = InsertHandle(std::make_shared<DeviceHandle>(std::move(channel), (flags & FILE_FLAG_OVERLAPPED) != 0));
  SetLastError(ERROR_SUCCESS);
  return handle;
}

}  // namespace winlayer::internal

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size,
                     LPDWORD bytes_returned, LPOVERLAPPED overlapped) {
  // The plain lookup comes before the cast to tell two failures apart: a live handle of another
  // kind gives ERROR_INVALID_FUNCTION, an unknown one ERROR_INVALID_HANDLE.
  std::shared_ptr<winlayer::KernelObject> object = winlayer::LookupHandle(device);
  auto handle = std::dynamic_pointer_cast<winlayer::internal::DeviceHandle>(object);
  if (!handle) {
    SetLastError(object ? ERROR_INVALID_FUNCTION : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return handle->Control(code, in, in_size, out, out_size, bytes_returned, overlapped) ? TRUE : FALSE;
}

namespace winlayer {

void* MapDeviceBuffer(HANDLE device, DWORD buffer_handle, std::size_t* size) {
  auto handle = LookupHandleAs<internal::DeviceHandle>(device);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Zero names no buffer and is refused without asking the device. On any failure `*size` is left
  // unwritten.
  if (buffer_handle == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return handle->Map(buffer_handle, size);
}

}  // namespace winlayer
