// What the interface publisher hands the win layer for each published
// interface: an endpoint that turns the handle's requests into user-mode I/O
// of the machine, on threads of a pool.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "platform/win/kernel/device_endpoint.h"

namespace wdm {
class Machine;
class UserFile;
class UserRequest;
}  // namespace wdm

namespace wdm::internal {

// Threads that run jobs; a job never waits for a free thread (an idle one
// takes it, or a new one starts). The destructor runs what is queued and
// joins.
class DispatchPool {
 public:
  DispatchPool() = default;
  ~DispatchPool();
  DispatchPool(const DispatchPool&) = delete;
  DispatchPool& operator=(const DispatchPool&) = delete;
  void Run(std::function<void()> job);
  // Returns when no job is queued or running.
  void WaitIdle();

 private:
  void Main();
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;  // under mutex_
  int idle_ = 0;                            // under mutex_
  int running_ = 0;                         // under mutex_
  bool stopping_ = false;                   // under mutex_
  std::vector<std::thread> threads_;        // under mutex_
};

// The machine and the publisher's threads as the endpoints reach them;
// detached when the publisher goes, so a handle that outlives it fails
// instead of reaching a machine that is gone. The pool belongs to the
// publisher alone: a job never ends the pool it runs on.
class EndpointLink {
 public:
  EndpointLink(Machine& machine, DispatchPool& pool) : machine_(&machine), pool_(&pool) {}
  // Runs `use` with the machine (null once detached), holding off the
  // detach; any number of uses run at once.
  template <class Use>
  auto With(Use&& use) {
    std::shared_lock lock(mutex_);
    return use(machine_);
  }
  // Hands `job` to the pool; false once detached.
  bool Run(std::function<void()> job) {
    std::shared_lock lock(mutex_);
    if (!pool_) return false;
    pool_->Run(std::move(job));
    return true;
  }
  // Waits for the uses under way.
  void Detach() {
    std::unique_lock lock(mutex_);
    machine_ = nullptr;
    pool_ = nullptr;
  }

 private:
  std::shared_mutex mutex_;
  Machine* machine_;
  DispatchPool* pool_;
};

class DriverEndpoint final : public winlayer::DeviceEndpoint, public std::enable_shared_from_this<DriverEndpoint> {
 public:
  DriverEndpoint(std::shared_ptr<EndpointLink> link, std::string machine_path)
      : link_(std::move(link)), machine_path_(std::move(machine_path)) {}

  DWORD Create(winlayer::DeviceFile& file) override;
  void Close(winlayer::DeviceFile& file) override;
  void Dispatch(std::shared_ptr<winlayer::DeviceRequest> request) override;
  void Cancel(const std::shared_ptr<winlayer::DeviceRequest>& request) override;

 private:
  void Start(const std::shared_ptr<winlayer::DeviceRequest>& request, const std::shared_ptr<UserFile>& file);

  const std::shared_ptr<EndpointLink> link_;
  const std::string machine_path_;
  std::mutex mutex_;
  // Requests started and not yet done, with the machine's request once it exists.
  std::map<winlayer::DeviceRequest*, std::shared_ptr<UserRequest>> in_progress_;  // under mutex_
};

}  // namespace wdm::internal
