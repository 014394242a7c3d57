#include "sim/motor_device.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace sim {
namespace {

// The answers waiting for one handle.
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

 private:
  std::mutex mutex_;
  std::deque<std::string> waiting_;
  std::size_t size_ = 0;
};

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
  if (request->major() != winlayer::DeviceRequest::Major::kDeviceControl || !replies) {
    request->Complete(ERROR_INVALID_FUNCTION);
    return;
  }
  if (!controller_->Powered()) {
    request->Complete(ERROR_DEVICE_NOT_CONNECTED);
    return;
  }
  switch (request->control_code()) {
    case IOCTL_MOTOR_COMMAND: {
      std::span<const std::byte> input = request->input();
      if (input.size() > kMotorCommandLength) {
        request->Complete(ERROR_INVALID_PARAMETER);
        return;
      }
      std::string line(reinterpret_cast<const char*>(input.data()), input.size());
      line = line.substr(0, line.find('\0'));
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      controller_->UsbCommand(line);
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

}  // namespace sim
