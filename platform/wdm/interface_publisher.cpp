/*
 * Mirrors the machine's enabled interfaces as win-layer registrations, each backed by a
 * DriverEndpoint. The machine reports changes through the observer calls, which update published_
 * under mutex_. The endpoints share one link to the machine and the thread pool, and teardown cuts
 * that link before the pool ends.
 */
#include "platform/wdm/interface_publisher.h"

#include <cstdio>

#include "platform/wdm/internal/driver_endpoint.h"

namespace wdm {
namespace {

// "\\?\USB#VID_0005&PID_01A5#1#{guid}" names its device "USB#VID_0005&PID_01A5#1".
std::string InstanceOf(const std::string& user_path) {
  // Skips the four-character prefix; the clamp matters because substr throws when the start lies
  // past the end.
  std::string instance = user_path.substr(std::min<std::size_t>(user_path.size(), 4));
  const std::size_t guid = instance.rfind("#{");
  if (guid != std::string::npos) instance.resize(guid);
  return instance;
}

}  // namespace

InterfacePublisher::InterfacePublisher(Machine& machine)
    : machine_(machine),
      pool_(std::make_unique<internal::DispatchPool>()),
      link_(std::make_shared<internal::EndpointLink>(machine, *pool_)) {
  // Observing starts before the listing, so an interface enabled in between is not missed. One
  // seen twice is found in published_ and merely enabled again.
  machine_.SetInterfaceObserver(this);
  for (const Machine::InterfaceInfo& info : machine_.Interfaces()) {
    if (info.enabled) InterfaceEnabled(info.interface_class, info.user_path);
  }
}

InterfacePublisher::~InterfacePublisher() {
  machine_.SetInterfaceObserver(nullptr);
  std::map<std::string, std::shared_ptr<winlayer::DeviceInterface>> published;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so the registrations are destroyed without mutex_ held.
    published.swap(published_);
  }
  published.clear();
  // Has to come before the pool is destroyed, because the link holds a plain pointer to it.
  link_->Detach();
  pool_.reset();  // runs what is queued (it finds the link detached) and joins
}

std::string InterfacePublisher::PublishedPath(const std::string& user_path) {
  std::lock_guard lock(mutex_);
  auto it = published_.find(user_path);
  return it == published_.end() ? std::string() : it->second->path();
}

void InterfacePublisher::WaitIdle() { pool_->WaitIdle(); }

void InterfacePublisher::InterfaceEnabled(const GUID& interface_class, const std::string& user_path) {
  std::lock_guard lock(mutex_);
  auto it = published_.find(user_path);
  if (it != published_.end()) {
    it->second->SetEnabled(true);
    return;
  }
  auto endpoint = std::make_shared<internal::DriverEndpoint>(link_, user_path);
  std::unique_ptr<winlayer::DeviceInterface> registration =
      winlayer::DeviceInterface::Register(interface_class, InstanceOf(user_path), {}, endpoint);
  // Nothing is stored on failure, so PublishedPath gives "" and a later enable tries again.
  if (!registration) {
    std::fprintf(stderr, "wdm: cannot publish %s (error %u)\n", user_path.c_str(), GetLastError());
    return;
  }
  published_.emplace(user_path, std::move(registration));
}

void InterfacePublisher::InterfaceDisabled(const GUID&, const std::string& user_path) {
  std::lock_guard lock(mutex_);
  auto it = published_.find(user_path);
  // The entry stays in the map, so enabling the interface again reuses this registration.
  if (it != published_.end()) it->second->SetEnabled(false);
}

void InterfacePublisher::InterfaceRemoved(const GUID&, const std::string& user_path) {
  std::shared_ptr<winlayer::DeviceInterface> registration;
  {
    std::lock_guard lock(mutex_);
    auto it = published_.find(user_path);
    if (it == published_.end()) return;
    registration = std::move(it->second);
    published_.erase(it);
  }
  // Withdrawing ends the connections of other processes (joining their
  // threads, one of which may be making this very call) and their closes come
  // back into the machine: done on the machine's worker, which alone holds it.
  machine_.QueueWork([registration = std::move(registration)] {});
}

}  // namespace wdm
