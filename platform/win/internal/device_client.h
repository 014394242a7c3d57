// The program's side of a device handle: the handle object (DeviceHandle, an
// IoObject), one record per request it started (ClientRequest), and the
// channel that carries requests to the device: straight to an endpoint of the
// same process, or over a socket to another process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/win/kernel/device_endpoint.h"
#include "platform/win/kernel/internal/device_registry.h"
#include "platform/win/internal/io_object.h"
#include "platform/win/kernel/internal/unix_socket.h"

namespace winlayer::internal {

// One request as the program started it. The caller's buffers and OVERLAPPED
// are written when it finishes and never after.
class ClientRequest {
 public:
  ClientRequest(DeviceRequest::Major major, DWORD code, std::uint64_t offset, std::span<const std::byte> input,
                void* out, DWORD out_size, OVERLAPPED* overlapped);

  const DeviceRequest::Major major;
  const DWORD code;
  const std::uint64_t offset;
  const std::span<const std::byte> input;  // the caller's; read only while the request starts
  const DWORD out_size;
  // The caller's output buffer when the request carries it to the device
  // (DeviceRequest::CarriesCallerOutput), else empty; read only while the
  // request starts.
  const std::span<const std::byte> carried_output;
  const DWORD thread_id;      // who started it (CancelIo cancels by thread)
  std::uint32_t wire_id = 0;  // the socket channel's number for it

  // Ends it: the output (for reads and control requests, at most out_size
  // bytes) goes into the caller's buffer, then the OVERLAPPED is filled and
  // its event set. Any thread; only the first call counts.
  void Finish(DWORD error, DWORD information, std::span<const std::byte> output);
  // The device has it and will finish it later.
  void MarkPending();

  bool done() const;
  // Waits for the first answer (pending or finished) until `limit`; false on time-out.
  bool WaitAnswered(std::chrono::steady_clock::time_point limit);
  void WaitDone();
  DWORD error() const;
  DWORD information() const;

 private:
  void* const out_;
  OVERLAPPED* const overlapped_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool answered_ = false;   // under mutex_
  bool finishing_ = false;  // under mutex_: one Finish has begun
  bool done_ = false;       // under mutex_
  DWORD error_ = 0;
  DWORD information_ = 0;
};

// Carries a handle's requests to its device.
class DeviceChannel {
 public:
  virtual ~DeviceChannel() = default;
  // Hands the request over and returns at its first answer: it is then either
  // finished (at once, or failed) or pending.
  virtual void Start(const std::shared_ptr<ClientRequest>& request) = 0;
  virtual void Cancel(const std::shared_ptr<ClientRequest>& request) = 0;
  // The memory file and size of a buffer the device shares; invalid fd with
  // the Win32 error in `*error` when there is none.
  virtual UniqueFd Map(DWORD buffer_handle, std::size_t* size, DWORD* error) = 0;
  // The handle is closing: the device cancels what is pending and forgets it.
  virtual void Close() = 0;
};

// Null with the Win32 error in `*error` when the device refuses the open.
std::shared_ptr<DeviceChannel> OpenLocalChannel(std::shared_ptr<DeviceEndpoint> endpoint, DeviceOpenInfo info,
                                                DWORD* error);
std::shared_ptr<DeviceChannel> OpenSocketChannel(const InterfaceRecord& record, const DeviceOpenInfo& info,
                                                 DWORD* error);

class DeviceHandle final : public IoObject {
 public:
  DeviceHandle(std::shared_ptr<DeviceChannel> channel, bool overlapped_handle)
      : channel_(std::move(channel)), overlapped_handle_(overlapped_handle) {}
  ~DeviceHandle() override;  // aborts what is pending, closes the channel, unmaps
  DeviceHandle(const DeviceHandle&) = delete;
  DeviceHandle& operator=(const DeviceHandle&) = delete;

  bool Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  bool Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  bool Flush() override { return true; }
  void CancelIo(DWORD thread_id) override;

  bool Control(DWORD code, const void* in, DWORD in_size, void* out, DWORD out_size, DWORD* returned,
               OVERLAPPED* overlapped);
  void* Map(DWORD buffer_handle, std::size_t* size);

 private:
  struct Mapping {
    void* address;
    std::size_t size;
  };
  bool Submit(DeviceRequest::Major major, DWORD code, std::span<const std::byte> input, void* out, DWORD out_size,
              DWORD* done, OVERLAPPED* overlapped);

  const std::shared_ptr<DeviceChannel> channel_;
  const bool overlapped_handle_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<ClientRequest>> started_;  // under mutex_; pruned of finished ones
  std::map<DWORD, Mapping> mappings_;                    // under mutex_
};

// CreateFile for a device name ("\\?\<interface path>..." or "\\.\<name>...").
HANDLE OpenDevice(std::string_view name, DWORD desired_access, DWORD share_mode, DWORD flags);

// Whether CreateFile should take the name as a device name.
bool IsDeviceName(std::string_view name);

}  // namespace winlayer::internal
