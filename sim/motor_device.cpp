#include "sim/motor_device.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <algorithm>
#include <string>

namespace sim {
namespace {

// The answers waiting for one handle, and the reads that wait for answers.
class HandleReplies final : public MotorListener {
 public:
  void Reply(std::string_view bytes) override {
    std::lock_guard lock(mutex_);
    // Keep whole lines: a reply always ends its lines.
    waiting_.emplace_back(bytes);
    size_ += bytes.size();
    while (size_ > kMotorRepliesKept && !waiting_.empty()) {
      size_ -= waiting_.front().size();
      waiting_.pop_front();
    }
    ServeReadsLocked();
  }

  // The device is gone with the power: its reads fail, as on a removed device.
  void Power(bool powered) override {
    std::lock_guard lock(mutex_);
    powered_ = powered;
    if (powered) return;
    for (auto& read : reads_) read->Complete(ERROR_DEVICE_NOT_CONNECTED);
    reads_.clear();
  }

  // As many waiting replies as fit in `out`; their byte count.
  std::size_t Take(std::span<std::byte> out) {
    std::lock_guard lock(mutex_);
    std::size_t used = 0;
    while (!waiting_.empty() && used + waiting_.front().size() <= out.size()) {
      std::memcpy(out.data() + used, waiting_.front().data(), waiting_.front().size());
      used += waiting_.front().size();
      size_ -= waiting_.front().size();
      waiting_.pop_front();
    }
    return used;
  }

  // A read: served from what waits, else kept until an answer comes.
  void Read(std::shared_ptr<winlayer::DeviceRequest> request) {
    std::lock_guard lock(mutex_);
    if (!powered_) {
      request->Complete(ERROR_DEVICE_NOT_CONNECTED);
      return;
    }
    reads_.push_back(std::move(request));
    ServeReadsLocked();
  }

  void Cancel(const std::shared_ptr<winlayer::DeviceRequest>& request) {
    std::lock_guard lock(mutex_);
    std::erase(reads_, request);
    request->Complete(ERROR_OPERATION_ABORTED);
  }

 private:
  // Reads take the answer bytes as a stream: a line may span two reads.
  void ServeReadsLocked() {
    while (!reads_.empty() && !waiting_.empty()) {
      const std::shared_ptr<winlayer::DeviceRequest> read = reads_.front();
      reads_.pop_front();
      std::span<std::byte> out = read->output();
      std::size_t used = 0;
      while (!waiting_.empty() && used < out.size()) {
        std::string& front = waiting_.front();
        const std::size_t n = std::min(front.size(), out.size() - used);
        std::memcpy(out.data() + used, front.data(), n);
        used += n;
        size_ -= n;
        front.erase(0, n);
        if (front.empty()) waiting_.pop_front();
      }
      read->Complete(ERROR_SUCCESS, static_cast<DWORD>(used));
    }
  }

  std::mutex mutex_;
  std::deque<std::string> waiting_;
  std::size_t size_ = 0;
  std::deque<std::shared_ptr<winlayer::DeviceRequest>> reads_;
  bool powered_ = true;
};

// One command line from a written packet or a control request's input.
std::optional<std::string> CommandLine(std::span<const std::byte> input) {
  if (input.size() > kMotorCommandLength) return std::nullopt;
  std::string line(reinterpret_cast<const char*>(input.data()), input.size());
  line = line.substr(0, line.find('\0'));
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

}  // namespace

DWORD MotorDevice::Create(winlayer::DeviceFile& file) {
  if (!controller_->Powered()) return ERROR_DEVICE_NOT_CONNECTED;
  auto replies = std::make_shared<HandleReplies>();
  controller_->AddUsbListener(replies.get());
  file.context = replies;
  return ERROR_SUCCESS;
}

void MotorDevice::Close(winlayer::DeviceFile& file) {
  if (auto replies = std::static_pointer_cast<HandleReplies>(file.context)) {
    controller_->RemoveUsbListener(replies.get());
  }
}

void MotorDevice::Dispatch(std::shared_ptr<winlayer::DeviceRequest> request) {
  auto replies = std::static_pointer_cast<HandleReplies>(request->file()->context);
  if (!replies) {
    request->Complete(ERROR_INVALID_FUNCTION);
    return;
  }
  if (!controller_->Powered()) {
    request->Complete(ERROR_DEVICE_NOT_CONNECTED);
    return;
  }
  switch (request->major()) {
    case winlayer::DeviceRequest::Major::kRead:
      controller_->CatchUp();
      replies->Read(std::move(request));
      return;
    case winlayer::DeviceRequest::Major::kWrite: {
      const std::optional<std::string> line = CommandLine(request->input());
      if (!line) {
        request->Complete(ERROR_INVALID_PARAMETER);
        return;
      }
      controller_->UsbCommand(*line);
      request->Complete(ERROR_SUCCESS, static_cast<DWORD>(request->input().size()));
      return;
    }
    case winlayer::DeviceRequest::Major::kDeviceControl:
      break;
  }
  switch (request->control_code()) {
    case IOCTL_MOTOR_COMMAND: {
      const std::optional<std::string> line = CommandLine(request->input());
      if (!line) {
        request->Complete(ERROR_INVALID_PARAMETER);
        return;
      }
      controller_->UsbCommand(*line);
      request->Complete(ERROR_SUCCESS);
      return;
    }
    case IOCTL_MOTOR_REPLIES:
      controller_->CatchUp();
      request->Complete(ERROR_SUCCESS, static_cast<DWORD>(replies->Take(request->output())));
      return;
    default:
      request->Complete(ERROR_INVALID_FUNCTION);
      return;
  }
}

void MotorDevice::Cancel(const std::shared_ptr<winlayer::DeviceRequest>& request) {
  if (auto replies = std::static_pointer_cast<HandleReplies>(request->file()->context)) {
    replies->Cancel(request);
    return;
  }
  request->Complete(ERROR_OPERATION_ABORTED);
}

}  // namespace sim
