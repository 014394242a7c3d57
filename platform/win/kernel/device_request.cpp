// The endpoint side of one request (DeviceRequest), its hand-over to the
// endpoint (RequestDispatch), the default cancel, and shared device buffers.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/win/kernel/device_endpoint.h"
#include "platform/win/kernel/internal/device_dispatch.h"

namespace winlayer {

DeviceRequest::DeviceRequest(Major major, DWORD code, std::uint64_t offset, std::vector<std::byte> input,
                             std::size_t output_size, std::shared_ptr<DeviceFile> file)
    : DeviceRequest(major, code, offset, std::move(input), std::vector<std::byte>(output_size), std::move(file)) {}

DeviceRequest::DeviceRequest(Major major, DWORD code, std::uint64_t offset, std::vector<std::byte> input,
                             std::vector<std::byte> output, std::shared_ptr<DeviceFile> file)
    : major_(major),
      code_(code),
      offset_(offset),
      input_(std::move(input)),
      output_(std::move(output)),
      file_(std::move(file)) {}

void DeviceRequest::Complete(DWORD error, DWORD information) {
  // What a request can hand back is bounded by what the caller gave.
  const std::size_t limit = major_ == Major::kWrite ? input_.size() : output_.size();
  std::function<void(DeviceRequest&)> tell;
  {
    std::lock_guard lock(mutex_);
    // The first result stands. This settles a race between the endpoint completing and a cancel,
    // and lets Run complete a request after an exception without overwriting a result given
    // earlier.
    if (state_ == State::kCompleted) return;
    const State was = state_;
    state_ = State::kCompleted;
    error_ = error;
    // Readers of the result can use the count as a length: with 16 bytes of output, an information
    // of 100 is stored as 16.
    information_ = static_cast<DWORD>(std::min<std::size_t>(information, limit));
    // Moved out so that it runs after the lock is released. The listener reads the result through
    // RequestDispatch::Error and Information, which take mutex_ again; called under the lock, it
    // would deadlock.
    if (was == State::kPending) tell = std::move(on_complete_);
  }
  // Completed inside Dispatch: the dispatcher hands the result over itself.
  if (tell) tell(*this);
}

bool DeviceRequest::completed() const {
  std::lock_guard lock(mutex_);
  return state_ == State::kCompleted;
}

bool DeviceRequest::cancel_requested() const {
  std::lock_guard lock(mutex_);
  return cancel_requested_;
}

void DeviceEndpoint::Cancel(const std::shared_ptr<DeviceRequest>& request) {
  request->Complete(ERROR_OPERATION_ABORTED);
}

std::shared_ptr<DeviceBuffer> DeviceBuffer::Create(std::size_t size) {
  static std::atomic<DWORD> next_handle{1};
  if (size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int fd = ::memfd_create("winlayer-device-buffer", MFD_CLOEXEC);
  // ftruncate grows the empty memory file with zero bytes, which is what makes the new buffer
  // zeroed.
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    // Taken before close, which may change errno.
    SetLastErrorFromErrno(errno);
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    SetLastErrorFromErrno(errno);
    ::close(fd);
    return nullptr;
  }
  DWORD handle = next_handle.fetch_add(1);
  if (handle == 0) handle = next_handle.fetch_add(1);  // after 2^32 buffers; 0 means "none"
  return std::shared_ptr<DeviceBuffer>(new DeviceBuffer(fd, static_cast<std::byte*>(data), size, handle));
}

DeviceBuffer::~DeviceBuffer() {
  ::munmap(data_, size_);
  ::close(fd_);
}

}  // namespace winlayer

namespace winlayer::internal {

// Hands the request to the endpoint and decides who reports the result. While the state is
// kDispatching, Complete only records it and Run returns it; once the state is kPending, Complete
// calls on_complete instead. The switch happens under the request's mutex, so a result is reported
// by exactly one of the two.
RequestDispatch::Outcome RequestDispatch::Run(DeviceEndpoint& endpoint, const std::shared_ptr<DeviceRequest>& request,
                                              const std::function<void()>& on_pending,
                                              std::function<void(DeviceRequest&)> on_complete) {
  {
    std::lock_guard lock(request->mutex_);
    request->on_complete_ = std::move(on_complete);
  }
  try {
    endpoint.Dispatch(request);
  } catch (const std::bad_alloc&) {
    // Has no effect if Dispatch had completed the request before it threw. If the endpoint kept
    // the request, a later Complete from it is ignored.
    request->Complete(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    request->Complete(ERROR_GEN_FAILURE);
  }
  std::lock_guard lock(request->mutex_);
  if (request->state_ == DeviceRequest::State::kCompleted) {
    // Not needed any more; dropping it frees what it captured even if the endpoint holds on to the
    // request.
    request->on_complete_ = nullptr;
    return Outcome{true, request->error_, request->information_};
  }
  request->state_ = DeviceRequest::State::kPending;
  // Called under the request's mutex on purpose: a Complete on another thread waits until it
  // returns, so the pending notice goes out before the result. on_pending must therefore not call
  // anything that locks this request.
  if (on_pending) on_pending();
  return Outcome{};
}

void RequestDispatch::Cancel(DeviceEndpoint& endpoint, const std::shared_ptr<DeviceRequest>& request) {
  {
    std::lock_guard lock(request->mutex_);
    if (request->state_ == DeviceRequest::State::kCompleted) return;
    request->cancel_requested_ = true;
  }
  // Called without the lock, since the endpoint normally answers with Complete, which takes it. If
  // the request completes in between, the second Complete does nothing.
  endpoint.Cancel(request);
}

DWORD RequestDispatch::Error(const DeviceRequest& request) {
  std::lock_guard lock(request.mutex_);
  return request.error_;
}

DWORD RequestDispatch::Information(const DeviceRequest& request) {
  std::lock_guard lock(request.mutex_);
  return request.information_;
}

}  // namespace winlayer::internal
