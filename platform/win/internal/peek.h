// PeekMessage with the queue's whole filter, for the pumps of the layer that
// need more of it than the Windows arguments give (waiting_messages.h).
#pragma once

#include "platform/win/internal/thread_queue.h"

namespace winlayer::internal {

// The next message of the calling thread's queue that `filter` lets through,
// taken off it: sent messages delivered first, then posted, paint and timer
// messages as PeekMessage takes them.
bool PeekRemove(MSG& msg, const MessageFilter& filter);

}  // namespace winlayer::internal
