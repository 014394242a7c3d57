// Handing a request to its endpoint and learning its first answer, for both
// ways a device is reached (the calling process's own endpoint, or a socket
// connection from another process).
//
// Run calls the endpoint's Dispatch. A request completed inside it comes back
// as the result ("completed at once"); otherwise it is pending from then on:
// `on_pending` runs while the request's lock is held, so whatever it sends
// goes out before a completion can, and `on_complete` later hears the
// completion on whatever thread completes it.
#pragma once

#include <functional>
#include <memory>

#include "platform/win/kernel/device_endpoint.h"

namespace winlayer::internal {

class RequestDispatch {
 public:
  struct Outcome {
    bool completed = false;  // at once; else pending
    DWORD error = 0;
    DWORD information = 0;
  };

  static Outcome Run(DeviceEndpoint& endpoint, const std::shared_ptr<DeviceRequest>& request,
                     const std::function<void()>& on_pending, std::function<void(DeviceRequest&)> on_complete);
  // Asks the endpoint to cancel a request that has not completed yet.
  static void Cancel(DeviceEndpoint& endpoint, const std::shared_ptr<DeviceRequest>& request);

  // The result of a completed request.
  static DWORD Error(const DeviceRequest& request);
  static DWORD Information(const DeviceRequest& request);
};

}  // namespace winlayer::internal
