// The channel of a handle on an endpoint of the same process: every call goes
// straight to the endpoint on the calling thread, as a driver's dispatch
// routine runs in the caller's thread.
#include <fcntl.h>
#include <unistd.h>

#include <map>

#include "platform/win/internal/device_client.h"
#include "platform/win/kernel/internal/device_dispatch.h"

namespace winlayer::internal {
namespace {

// A write hands back no bytes, whatever count it reports. Otherwise the count is cut to the
// buffer, so 64 reported on a 16-byte output gives 16 bytes. The span points into the request,
// which must outlive its use.
std::span<const std::byte> ReturnedOutput(DeviceRequest& request, DWORD information) {
  if (request.major() == DeviceRequest::Major::kWrite) return {};
  return request.output().first(std::min<std::size_t>(information, request.output().size()));
}

// RequestDispatch is called with mutex_ released, because a completion takes mutex_ again through
// Forget and the mutex is not recursive. Objects must be owned by a shared_ptr, or weak_from_this
// in Start yields nothing.
class LocalChannel final : public DeviceChannel, public std::enable_shared_from_this<LocalChannel> {
 public:
  LocalChannel(std::shared_ptr<DeviceEndpoint> endpoint, std::shared_ptr<DeviceFile> file)
      : endpoint_(std::move(endpoint)), file_(std::move(file)) {}

  void Start(const std::shared_ptr<ClientRequest>& request) override {
    // Carried bytes, when present, become the initial output and set its size; otherwise the
    // output is out_size zero bytes.
    const std::span<const std::byte> carried = request->carried_output;
    auto device_request =
        std::make_shared<DeviceRequest>(request->major, request->code, request->offset,
                                        std::vector<std::byte>(request->input.begin(), request->input.end()),
                                        carried.empty() ? std::vector<std::byte>(request->out_size)
                                                        : std::vector<std::byte>(carried.begin(), carried.end()),
                                        file_);
    {
      // The closed_ test and the insertion share one lock, so a request is either refused here or
      // found by Close in outstanding_.
      std::lock_guard lock(mutex_);
      if (closed_) {
        request->Finish(ERROR_INVALID_HANDLE, 0, {});
        return;
      }
      outstanding_[request.get()] = device_request;
    }
    // The callback may run after the channel is gone, so it holds the channel weakly but the
    // request strongly, and can still finish it.
    std::weak_ptr<LocalChannel> weak = weak_from_this();
    const RequestDispatch::Outcome outcome =
        RequestDispatch::Run(*endpoint_, device_request, nullptr, [weak, request](DeviceRequest& done) {
          if (auto self = weak.lock()) self->Forget(request.get());
          const DWORD information = RequestDispatch::Information(done);
          request->Finish(RequestDispatch::Error(done), information, ReturnedOutput(done, information));
        });
    if (outcome.completed) {
      // The entry goes before Finish, so that a client acting on the result no longer finds it
      // outstanding.
      Forget(request.get());
      request->Finish(outcome.error, outcome.information, ReturnedOutput(*device_request, outcome.information));
    } else {
      request->MarkPending();
    }
  }

  void Cancel(const std::shared_ptr<ClientRequest>& request) override {
    std::shared_ptr<DeviceRequest> device_request;
    {
      // A request that has completed or was taken by Close is not in the map, and cancelling it
      // does nothing. The copied pointer keeps the device request alive once the lock is dropped.
      std::lock_guard lock(mutex_);
      auto it = outstanding_.find(request.get());
      if (it == outstanding_.end()) return;
      device_request = it->second;
    }
    RequestDispatch::Cancel(*endpoint_, device_request);
  }

  UniqueFd Map(DWORD buffer_handle, std::size_t* size, DWORD* error) override {
    std::shared_ptr<DeviceBuffer> buffer = endpoint_->FindBuffer(*file_, buffer_handle);
    if (!buffer) {
      *error = ERROR_INVALID_PARAMETER;
      return UniqueFd();
    }
    // The caller gets its own close-on-exec descriptor, so closing it leaves the buffer's
    // descriptor open.
    UniqueFd fd(::fcntl(buffer->fd(), F_DUPFD_CLOEXEC, 0));
    if (!fd) {
      *error = ERROR_NOT_ENOUGH_MEMORY;
      return fd;
    }
    *size = buffer->size();
    return fd;
  }

  void Close() override {
    std::map<ClientRequest*, std::shared_ptr<DeviceRequest>> left;
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      closed_ = true;
      // The swap lets the cancels below run unlocked; a Forget that follows then erases nothing,
      // which does no harm.
      left.swap(outstanding_);
    }
    for (auto& [client, request] : left) RequestDispatch::Cancel(*endpoint_, request);
    endpoint_->Close(*file_);
  }

 private:
  void Forget(ClientRequest* request) {
    std::lock_guard lock(mutex_);
    outstanding_.erase(request);
  }

  const std::shared_ptr<DeviceEndpoint> endpoint_;
  const std::shared_ptr<DeviceFile> file_;
  std::mutex mutex_;
  bool closed_ = false;                                                   // under mutex_
  std::map<ClientRequest*, std::shared_ptr<DeviceRequest>> outstanding_;  // under mutex_
};

}  // namespace

// The endpoint decides through Create; a refused file is dropped without a Close call.
std::shared_ptr<DeviceChannel> OpenLocalChannel(std::shared_ptr<DeviceEndpoint> endpoint, DeviceOpenInfo info,
                                                DWORD* error) {
  auto file = std::make_shared<DeviceFile>(std::move(info));
  *error = endpoint->Create(*file);
  if (*error != ERROR_SUCCESS) return nullptr;
  return std::make_shared<LocalChannel>(std::move(endpoint), std::move(file));
}

}  // namespace winlayer::internal
