#include "morvane/client/remote_mappings.h"

#include <mutex>
#include <set>

namespace morvane::client {
namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::set<HANDLE>& HandedOver() {
  static std::set<HANDLE> handles;
  return handles;
}

}  // namespace

void HandOverRemoteMapping(HANDLE mapping) {
  if (!mapping) return;
  std::lock_guard guard(Lock());
  HandedOver().insert(mapping);
}

bool TakeRemoteMapping(HANDLE mapping) {
  if (!mapping) return false;
  std::lock_guard guard(Lock());
  return HandedOver().erase(mapping) == 1;
}

}  // namespace morvane::client
