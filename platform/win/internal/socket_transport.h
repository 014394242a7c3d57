// The cross-process transport: window messages between the processes of one
// user that share a layer home, over Unix-domain sockets in its run folder.
//
// A process that has windows listens at "win-<pid>.sock" there. To reach a
// window it does not have, a process asks the other processes (each socket in
// the folder) which one has it, remembers the answer, and then posts or sends
// over its connection to that process. A sender waits for the reply while it
// delivers messages sent to its own windows, so processes that send to each
// other do not deadlock; if the other process dies, the wait ends with "no
// such window". Peers are checked with SO_PEERCRED (same user only) and every
// frame they send is checked (wire.h) before use.
//
// One thread per process (started on first use) accepts connections and
// reads every socket. When the layer home changes (tests), the transport
// follows it on the next call: it listens in the new run folder and forgets
// the processes of the old one.
#pragma once

#include "platform/win/internal/remote_windows.h"

namespace winlayer::internal {

// The process's transport; made and started on first use, never destroyed.
RemoteWindows& SocketTransport();

}  // namespace winlayer::internal
