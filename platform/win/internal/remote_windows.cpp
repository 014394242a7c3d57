#include "platform/win/internal/remote_windows.h"

#include <atomic>

namespace winlayer::internal {
namespace {

std::atomic<RemoteWindows*> installed{nullptr};

}  // namespace

void SetRemoteWindows(RemoteWindows* remote) { installed.store(remote, std::memory_order_release); }

RemoteWindows* Remote() { return installed.load(std::memory_order_acquire); }

}  // namespace winlayer::internal
