/*
 * Holds one process-wide transport pointer, swapped without a lock; while it is null, lookups fall
 * back to the socket transport.
 */
#include "platform/win/internal/remote_windows.h"

#include <atomic>

#include "platform/win/internal/socket_transport.h"

namespace winlayer::internal {
namespace {

std::atomic<RemoteWindows*> installed{nullptr};

}  // namespace

void SetRemoteWindows(RemoteWindows* remote) { installed.store(remote, std::memory_order_release); }

RemoteWindows* Remote() {
  // Pairs with the release store, so a thread that sees the pointer also sees the object's earlier
  // initialization.
  RemoteWindows* remote = installed.load(std::memory_order_acquire);
  return remote ? remote : &SocketTransport();
}

}  // namespace winlayer::internal
