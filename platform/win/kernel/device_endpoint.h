// Device I/O from the device's side: what a simulated device or a driver host
// implements to serve the handles programs open on it, and how it makes itself
// known.
//
// A server registers an endpoint under a device-interface class:
//
//   auto grabber = std::make_shared<FrameGrabber>(...);          // a DeviceEndpoint
//   auto interface = winlayer::DeviceInterface::Register(kGrabberClass, "framegrabber",
//                                                        {"ZevPCDevice0"}, grabber);
//
// From then on, and while the object lives, processes with the same layer home
// find the interface with the setup-API functions (setupapi.h) and open it
// with CreateFile on its path or on "\\.\ZevPCDevice0" (device_io.h). A
// process reaches an endpoint of its own directly, on the calling thread;
// another process reaches it over a private socket of the registration in the
// layer's run folder (same user only, every frame checked), served by threads
// of the registering process. Either way the endpoint sees the same calls:
//
//   Create    a handle was opened (the DeviceFile is its file object);
//   Dispatch  a read, write or control request came through a handle;
//   Cancel    the caller cancelled a request (CancelIo, or the handle closed,
//             or the caller's process ended);
//   Close     the handle is gone: every request it carried was completed or
//             cancelled before;
//   FindBuffer  a program maps a buffer the device shares (MapDeviceBuffer).
//
// A request belongs to the endpoint until it completes it: at once, inside
// Dispatch (the caller's DeviceIoControl then returns TRUE, or FALSE with the
// error), or later from any thread (the caller sees ERROR_IO_PENDING first).
// Dispatch must not block: a request that has to wait is kept and completed
// later. All five calls may come on any thread, also at the same time, so an
// endpoint guards its own state; Complete may be called under that guard.
// Errors are Win32 codes; a driver model with other status codes maps them
// at its own boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/kernel/guid.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/windef.h"

namespace winlayer {

namespace internal {
class RequestDispatch;
class InterfaceServer;
}  // namespace internal

// What CreateFile asked for.
struct DeviceOpenInfo {
  std::string remainder;     // what followed the interface path or device name ("\PIPE00"), else ""
  DWORD desired_access = 0;  // GENERIC_* as given
  DWORD share_mode = 0;      // FILE_SHARE_* as given; enforcing it is the endpoint's choice
  DWORD flags = 0;           // FILE_FLAG_* and attributes as given
  DWORD process_id = 0;      // the opening process
};

// One open handle as the endpoint sees it (a file object).
class DeviceFile {
 public:
  explicit DeviceFile(DeviceOpenInfo info) : info_(std::move(info)) {}
  const DeviceOpenInfo& info() const { return info_; }

  // The endpoint's own state for this handle, set in Create if it wants one.
  std::shared_ptr<void> context;

 private:
  const DeviceOpenInfo info_;
};

class DeviceRequest {
 public:
  enum class Major { kRead, kWrite, kDeviceControl };

  Major major() const { return major_; }
  DWORD control_code() const { return code_; }  // kDeviceControl only
  // The file position of a read or write (the OVERLAPPED's offset), else 0.
  std::uint64_t offset() const { return offset_; }
  // The bytes written, or the control request's input.
  std::span<const std::byte> input() const { return input_; }
  // Room for the data read or the control request's output, as large as the
  // caller's buffer; fill it before Complete. It starts zeroed, except for a
  // request that carries the caller's output buffer (CarriesCallerOutput):
  // then it holds what the caller put there, which may be data for the
  // device (a bulk write by control code).
  std::span<std::byte> output() { return output_; }
  const std::shared_ptr<DeviceFile>& file() const { return file_; }

  // Ends the request with `error` (ERROR_SUCCESS or a Win32 code). For a read
  // or control request the first `information` bytes of output() go back to
  // the caller (at most its size); for a write it is the number of bytes
  // taken. Any thread; only the first call counts.
  void Complete(DWORD error, DWORD information = 0);
  bool completed() const;
  // Whether the caller asked to cancel it.
  bool cancel_requested() const;

  // Whether the caller's output buffer goes to the device with the request,
  // contents and all: for a control code whose transfer method (its low two
  // bits) is METHOD_IN_DIRECT, METHOD_OUT_DIRECT or METHOD_NEITHER, where
  // Windows gives the driver the caller's own buffer. A read and a
  // METHOD_BUFFERED code get an empty one.
  static bool CarriesCallerOutput(Major major, DWORD code) { return major == Major::kDeviceControl && (code & 3) != 0; }

  // With `output_size` zeroed bytes of output, or with `output` as the
  // output's first contents.
  DeviceRequest(Major major, DWORD code, std::uint64_t offset, std::vector<std::byte> input, std::size_t output_size,
                std::shared_ptr<DeviceFile> file);
  DeviceRequest(Major major, DWORD code, std::uint64_t offset, std::vector<std::byte> input,
                std::vector<std::byte> output, std::shared_ptr<DeviceFile> file);
  DeviceRequest(const DeviceRequest&) = delete;
  DeviceRequest& operator=(const DeviceRequest&) = delete;

 private:
  friend class internal::RequestDispatch;
  enum class State { kDispatching, kPending, kCompleted };

  const Major major_;
  const DWORD code_;
  const std::uint64_t offset_;
  const std::vector<std::byte> input_;
  std::vector<std::byte> output_;
  const std::shared_ptr<DeviceFile> file_;

  mutable std::mutex mutex_;
  State state_ = State::kDispatching;                // under mutex_
  bool cancel_requested_ = false;                    // under mutex_
  DWORD error_ = ERROR_SUCCESS;                      // under mutex_, once completed
  DWORD information_ = 0;                            // under mutex_, once completed
  std::function<void(DeviceRequest&)> on_complete_;  // who hears a later completion; under mutex_
};

// Memory a device shares with the programs that open it. The 32-bit handle
// goes into the device's records where a driver would put an address; a
// program turns it back into an address with MapDeviceBuffer.
class DeviceBuffer {
 public:
  // A zeroed buffer of `size` bytes; null (last error set) when none can be had.
  static std::shared_ptr<DeviceBuffer> Create(std::size_t size);
  ~DeviceBuffer();
  DeviceBuffer(const DeviceBuffer&) = delete;
  DeviceBuffer& operator=(const DeviceBuffer&) = delete;

  DWORD handle() const { return handle_; }  // never 0; unique in this process
  std::byte* data() const { return data_; }
  std::size_t size() const { return size_; }
  int fd() const { return fd_; }  // the memory file a program maps

 private:
  DeviceBuffer(int fd, std::byte* data, std::size_t size, DWORD handle)
      : fd_(fd), data_(data), size_(size), handle_(handle) {}
  const int fd_;
  std::byte* const data_;
  const std::size_t size_;
  const DWORD handle_;
};

class DeviceEndpoint {
 public:
  virtual ~DeviceEndpoint() = default;

  // A handle is being opened. ERROR_SUCCESS accepts it; any other code
  // refuses it and becomes CreateFile's error.
  virtual DWORD Create(DeviceFile& file) {
    (void)file;
    return ERROR_SUCCESS;
  }
  // The handle is gone.
  virtual void Close(DeviceFile& file) { (void)file; }
  virtual void Dispatch(std::shared_ptr<DeviceRequest> request) = 0;
  // The caller cancelled `request`. An endpoint that still holds it completes
  // it, normally with ERROR_OPERATION_ABORTED; this default does just that.
  virtual void Cancel(const std::shared_ptr<DeviceRequest>& request);
  // The shared buffer `handle` for a program that holds `file`; null when the
  // device shares no such buffer with it.
  virtual std::shared_ptr<DeviceBuffer> FindBuffer(DeviceFile& file, DWORD handle) {
    (void)file;
    (void)handle;
    return nullptr;
  }
};

// The registration of an endpoint under a device-interface class. Destroying
// it withdraws the interface and ends the connections of other processes (the
// endpoint sees them cancelled and closed); handles of the registering
// process itself stay connected until they are closed.
class DeviceInterface {
 public:
  // `instance` names the device inside its path (letters, digits, '_', '.', '-';
  // others become '_'); `names` are the device names CreateFile also accepts
  // as "\\.\<name>" (compared without regard to case). Null with the last
  // error set on failure.
  static std::unique_ptr<DeviceInterface> Register(const GUID& interface_class, std::string_view instance,
                                                   std::vector<std::string> names,
                                                   std::shared_ptr<DeviceEndpoint> endpoint);
  ~DeviceInterface();
  DeviceInterface(const DeviceInterface&) = delete;
  DeviceInterface& operator=(const DeviceInterface&) = delete;

  // The interface path, "\\?\winlayer#<instance>#<id>#{class guid}".
  const std::string& path() const;
  // A disabled interface is not listed and cannot be opened; open handles keep
  // working. FALSE with the last error set when it cannot be published again.
  BOOL SetEnabled(bool enabled);

 private:
  explicit DeviceInterface(std::unique_ptr<internal::InterfaceServer> server);
  std::unique_ptr<internal::InterfaceServer> server_;
};

}  // namespace winlayer
