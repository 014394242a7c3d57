// The serving half of a device registration (DeviceInterface): its record
// under the layer home, the process-local entry through which handles of the
// same process reach the endpoint directly, and the socket through which
// other processes reach it, with one thread accepting and one thread per
// connection reading requests. Completions are written by whichever thread
// completes; a peer that does not take them within kDevicePeerLimitMs is cut
// off.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/win/kernel/device_endpoint.h"
#include "platform/win/kernel/internal/device_registry.h"
#include "platform/win/kernel/internal/unix_socket.h"

namespace winlayer::internal {

class ServerConnection;

class InterfaceServer {
 public:
  // Null with the Win32 error in `*error`.
  static std::unique_ptr<InterfaceServer> Start(const GUID& interface_class, std::string_view instance,
                                                std::vector<std::string> names,
                                                std::shared_ptr<DeviceEndpoint> endpoint, DWORD* error);
  ~InterfaceServer();  // withdraws, ends every connection and waits for its threads
  InterfaceServer(const InterfaceServer&) = delete;
  InterfaceServer& operator=(const InterfaceServer&) = delete;

  const InterfaceRecord& record() const { return record_; }
  bool SetEnabled(bool enabled, DWORD* error);

 private:
  InterfaceServer(InterfaceRecord record, std::shared_ptr<DeviceEndpoint> endpoint)
      : record_(std::move(record)), endpoint_(std::move(endpoint)) {}
  void AcceptLoop();
  void Accept();

  const InterfaceRecord record_;
  const std::shared_ptr<DeviceEndpoint> endpoint_;
  std::mutex publish_mutex_;
  std::unique_ptr<PublishedRecord> published_;  // under publish_mutex_; null while disabled
  UniqueFd listener_;
  UniqueFd stop_;  // an eventfd that ends the accept loop
  std::thread accept_thread_;
  std::vector<std::shared_ptr<ServerConnection>> connections_;  // accept thread, then the destructor
};

// The endpoint a live registration of this process serves under `id`, for
// the process's own handles; null when there is none.
std::shared_ptr<DeviceEndpoint> LocalEndpoint(std::string_view id);

}  // namespace winlayer::internal
