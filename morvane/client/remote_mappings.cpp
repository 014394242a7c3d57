#include "morvane/client/remote_mappings.h"

#include "platform/win/layer_exports.h"

namespace morvane::client {

// The list is the layer's, which the remote-control library, loaded into the
// program, reaches through its attachment.
void HandOverRemoteMapping(HANDLE mapping) { winlayer::HandOverHandle(mapping); }

bool TakeRemoteMapping(HANDLE mapping) { return winlayer::TakeHandedOverHandle(mapping); }

}  // namespace morvane::client
