// The file mappings that carry remote commands' data. A remote command
// arrives as a posted message whose first parameter is a mapping handle, and
// any process of the user can post such a message with any number in it: a
// number that happens to name one of the program's own handles would have it
// mapped and closed. So the remote-control channel hands each mapping over
// here before it posts the command (the library, loaded into the program,
// through the layer's HandOverHandle), and the MDI client maps and closes
// only a handle it can take back from this list; any other value it leaves
// alone.
//
//   morvane::client::HandOverRemoteMapping(mapping);         // the channel
//   PostMessage(client, morvane::kRemoteLDC, reinterpret_cast<WPARAM>(mapping), value);
//   ...
//   morvane::client::ReceiveRemoteCommand(config, morvane::kRemoteLDC, mapping, value);   // the client
#pragma once

#include "platform/win/kernel/windef.h"

class TEventHandler;

namespace morvane::client {

// Records `mapping` as the data of a command about to be posted; null is
// ignored. Safe from any thread.
void HandOverRemoteMapping(HANDLE mapping);

// True, once, for a handle that was handed over: the caller now owns it.
bool TakeRemoteMapping(HANDLE mapping);

// The MDI client's reception of one remote command: a handed-over mapping is
// mapped for reading and writing, `msg` is offered to `receiver` (when it
// lists it) with the view's address (null without one) and `value`, then the
// view is unmapped and the handle closed. Any other handle value is offered
// as no data and left alone.
void ReceiveRemoteCommand(TEventHandler* receiver, UINT msg, HANDLE mapping, LPARAM value);

}  // namespace morvane::client
