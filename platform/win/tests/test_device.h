// A small device for the tests of device I/O, served in the test's process or
// by the test helper ("device-serve"). Its control codes:
//   kEcho     output = input, at once;
//   kFail     fails at once with ERROR_NOT_READY;
//   kHold     kept until kRelease or a cancel;
//   kRelease  completes every held request (output = its input) and answers
//             the count (4 bytes);
//   kBuffer   answers the 32-bit handle of a shared 64 KiB buffer that starts
//             with "shared";
//   kHeld     answers how many requests it keeps (4 bytes);
//   kOverlay(method)  writes its input over the start of its output and
//             answers the whole output, so the rest shows what the device
//             found in the output buffer (the caller's bytes, or zeros).
// Reads give back what was last written. Opening "<path>\refuse" is refused.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/kernel/device_endpoint.h"
#include "platform/win/device_io.h"

namespace win_testing {

inline constexpr GUID kTestClass = {0x6d1e5c33, 0x2b7a, 0x4c51, {0x9b, 0x42, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}};
inline constexpr GUID kOtherClass = {0x0a0b0c0d, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

inline constexpr DWORD kEcho = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x800, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kFail = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x801, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kHold = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x802, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kRelease = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x803, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kBuffer = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x804, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD kHeld = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x805, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD kOverlay(DWORD method) { return CTL_CODE(FILE_DEVICE_UNKNOWN, 0x806, method, FILE_ANY_ACCESS); }

// kOverlay with input "XY" and the output buffer "abcdef", by transfer
// method: what comes back. Only METHOD_BUFFERED gives the device a fresh
// buffer; the others give it the caller's.
struct OverlayCase {
  const char* name;
  DWORD method;
  std::string back;
};
inline const OverlayCase kOverlayCases[] = {
    {"buffered", METHOD_BUFFERED, std::string("XY\0\0\0\0", 6)},
    {"in direct", METHOD_IN_DIRECT, "XYcdef"},
    {"out direct", METHOD_OUT_DIRECT, "XYcdef"},
    {"neither", METHOD_NEITHER, "XYcdef"},
};

class TestDevice final : public winlayer::DeviceEndpoint {
 public:
  TestDevice() : buffer_(winlayer::DeviceBuffer::Create(64 * 1024)) { std::memcpy(buffer_->data(), "shared", 7); }

  DWORD Create(winlayer::DeviceFile& file) override {
    std::lock_guard lock(mutex_);
    if (file.info().remainder == "\\refuse") return ERROR_ACCESS_DENIED;
    ++opens;
    remainders.push_back(file.info().remainder);
    return ERROR_SUCCESS;
  }
  void Close(winlayer::DeviceFile&) override {
    std::lock_guard lock(mutex_);
    ++closes;
  }

  void Dispatch(std::shared_ptr<winlayer::DeviceRequest> request) override {
    using Major = winlayer::DeviceRequest::Major;
    std::lock_guard lock(mutex_);
    if (request->major() == Major::kWrite) {
      written.assign(request->input().begin(), request->input().end());
      request->Complete(ERROR_SUCCESS, static_cast<DWORD>(written.size()));
      return;
    }
    if (request->major() == Major::kRead) {
      const std::size_t n = std::min(written.size(), request->output().size());
      if (n > 0) std::memcpy(request->output().data(), written.data(), n);
      request->Complete(ERROR_SUCCESS, static_cast<DWORD>(n));
      return;
    }
    if ((request->control_code() & ~DWORD{3}) == kOverlay(METHOD_BUFFERED)) {
      CompleteOverlay(*request);
      return;
    }
    switch (request->control_code()) {
      case kEcho:
        CompleteEcho(*request);
        return;
      case kFail:
        request->Complete(ERROR_NOT_READY);
        return;
      case kHold:
        held_.push_back(request);
        return;
      case kRelease: {
        const DWORD count = static_cast<DWORD>(held_.size());
        for (auto& h : held_) CompleteEcho(*h);
        held_.clear();
        Answer(*request, count);
        return;
      }
      case kBuffer:
        Answer(*request, buffer_->handle());
        return;
      case kHeld:
        Answer(*request, static_cast<DWORD>(held_.size()));
        return;
      default:
        request->Complete(ERROR_INVALID_FUNCTION);
    }
  }

  void Cancel(const std::shared_ptr<winlayer::DeviceRequest>& request) override {
    std::lock_guard lock(mutex_);
    std::erase(held_, request);
    ++cancels;
    request->Complete(ERROR_OPERATION_ABORTED);
  }

  std::shared_ptr<winlayer::DeviceBuffer> FindBuffer(winlayer::DeviceFile&, DWORD handle) override {
    return handle == buffer_->handle() ? buffer_ : nullptr;
  }

  // Completes every held request (from the test's side).
  void ReleaseAll() {
    std::lock_guard lock(mutex_);
    for (auto& h : held_) CompleteEcho(*h);
    held_.clear();
  }
  std::size_t held() {
    std::lock_guard lock(mutex_);
    return held_.size();
  }
  std::byte* shared_memory() { return buffer_->data(); }

  // What the device saw; read under lock().
  std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }
  int opens = 0;
  int closes = 0;
  int cancels = 0;
  std::vector<std::string> remainders;
  std::vector<std::byte> written;

 private:
  static void Answer(winlayer::DeviceRequest& request, DWORD value) {
    if (request.output().size() < 4) {
      request.Complete(ERROR_INSUFFICIENT_BUFFER);
      return;
    }
    std::memcpy(request.output().data(), &value, 4);
    request.Complete(ERROR_SUCCESS, 4);
  }

  static void CompleteOverlay(winlayer::DeviceRequest& request) {
    const std::size_t n = std::min(request.input().size(), request.output().size());
    if (n > 0) std::memcpy(request.output().data(), request.input().data(), n);
    request.Complete(ERROR_SUCCESS, static_cast<DWORD>(request.output().size()));
  }

  static void CompleteEcho(winlayer::DeviceRequest& request) {
    const std::size_t n = std::min(request.input().size(), request.output().size());
    if (n > 0) std::memcpy(request.output().data(), request.input().data(), n);
    request.Complete(ERROR_SUCCESS, static_cast<DWORD>(n));
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<winlayer::DeviceRequest>> held_;
  std::shared_ptr<winlayer::DeviceBuffer> buffer_;
};

}  // namespace win_testing
