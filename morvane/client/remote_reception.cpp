// Remote commands: each arrives as a message whose first parameter is the
// mapping of its data; the configuration object is offered the command with
// the mapped data, then the mapping is released.
#include "morvane/client/mdi_client.h"
#include "morvane/client/remote_mappings.h"
#include "morvane/records/messages.h"
#include "morvane/remote/remote.h"
#include "platform/win/shared_memory.h"

namespace morvane::client {

void ReceiveRemoteCommand(TEventHandler* receiver, UINT msg, HANDLE mapping, LPARAM value) {
  // Only a mapping that the remote-control channel handed over is ours to
  // map and close; any other value may name one of the program's own handles.
  const bool ours = TakeRemoteMapping(mapping);
  void* view = ours ? MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0) : nullptr;
  if (receiver) {
    TEventHandler::TEventInfo info(msg);
    if (receiver->Find(info)) receiver->Dispatch(info, reinterpret_cast<WPARAM>(view), value);
  }
  if (view) UnmapViewOfFile(view);
  if (ours) CloseHandle(mapping);  // also when it could not be mapped: it would leak
}

}  // namespace morvane::client

LRESULT ZEVPCMDIClient::CcRemote(UINT msg, HANDLE mapping, LPARAM value) {
  morvane::client::ReceiveRemoteCommand(Config.get(), msg, mapping, value);
  return 0;
}

// One handler per command, each passing its own message number on; the six
// messages of PFF all go on as the first.
#define MORVANE_REMOTE_HANDLER(name)                                            \
  LRESULT ZEVPCMDIClient::CcRemote##name(WPARAM wParam, LPARAM lParam) {        \
    CcRemote(morvane::kRemote##name, reinterpret_cast<HANDLE>(wParam), lParam); \
    return 0;                                                                   \
  }
MORVANE_REMOTE_COMMANDS(MORVANE_REMOTE_HANDLER)
#undef MORVANE_REMOTE_HANDLER
