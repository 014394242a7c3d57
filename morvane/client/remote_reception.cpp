// Remote commands: each arrives as a message whose first parameter is the
// mapping of its data; the configuration object is offered the command with
// the mapped data, then the mapping is released.
#include "morvane/client/mdi_client.h"
#include "morvane/client/remote_mappings.h"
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
#define MORVANE_REMOTE_HANDLER(name, message)                            \
  LRESULT ZEVPCMDIClient::CcRemote##name(WPARAM wParam, LPARAM lParam) { \
    CcRemote(message, reinterpret_cast<HANDLE>(wParam), lParam);         \
    return 0;                                                            \
  }
MORVANE_REMOTE_HANDLER(LDC, 0x2501)
MORVANE_REMOTE_HANDLER(SDC, 0x2502)
MORVANE_REMOTE_HANDLER(LDD, 0x2503)
MORVANE_REMOTE_HANDLER(SDD, 0x2504)
MORVANE_REMOTE_HANDLER(EXP, 0x2505)
MORVANE_REMOTE_HANDLER(LOG, 0x2506)
MORVANE_REMOTE_HANDLER(REF, 0x2507)
MORVANE_REMOTE_HANDLER(GAI, 0x2508)
MORVANE_REMOTE_HANDLER(PRN, 0x2509)
MORVANE_REMOTE_HANDLER(APT, 0x2511)
MORVANE_REMOTE_HANDLER(CAM, 0x2512)
MORVANE_REMOTE_HANDLER(CAS, 0x2513)
MORVANE_REMOTE_HANDLER(CAP, 0x2514)
MORVANE_REMOTE_HANDLER(COM, 0x2515)
MORVANE_REMOTE_HANDLER(DIS, 0x2516)
MORVANE_REMOTE_HANDLER(PSW, 0x2517)
MORVANE_REMOTE_HANDLER(PFF, 0x2521)
MORVANE_REMOTE_HANDLER(CAL, 0x2601)
MORVANE_REMOTE_HANDLER(CHR, 0x2602)
MORVANE_REMOTE_HANDLER(CUR, 0x2603)
MORVANE_REMOTE_HANDLER(DSF, 0x2604)
MORVANE_REMOTE_HANDLER(ERQ, 0x2605)
MORVANE_REMOTE_HANDLER(ERR, 0x2606)
MORVANE_REMOTE_HANDLER(FRM, 0x2607)
MORVANE_REMOTE_HANDLER(FST, 0x2608)
MORVANE_REMOTE_HANDLER(IDN, 0x2609)
MORVANE_REMOTE_HANDLER(ORG, 0x260B)
MORVANE_REMOTE_HANDLER(PAL, 0x260C)
MORVANE_REMOTE_HANDLER(PAN, 0x260D)
MORVANE_REMOTE_HANDLER(PNW, 0x260E)
MORVANE_REMOTE_HANDLER(PFS, 0x260F)
MORVANE_REMOTE_HANDLER(RCC, 0x2610)
MORVANE_REMOTE_HANDLER(RCR, 0x2611)
MORVANE_REMOTE_HANDLER(RDD, 0x2612)
MORVANE_REMOTE_HANDLER(RDR, 0x2613)
MORVANE_REMOTE_HANDLER(REM, 0x2614)
MORVANE_REMOTE_HANDLER(RUN, 0x2615)
MORVANE_REMOTE_HANDLER(STP, 0x2616)
MORVANE_REMOTE_HANDLER(STT, 0x2617)
MORVANE_REMOTE_HANDLER(SYC, 0x2618)
MORVANE_REMOTE_HANDLER(WLD, 0x2619)
MORVANE_REMOTE_HANDLER(ZOM, 0x261A)
MORVANE_REMOTE_HANDLER(ZMM, 0x261B)
#undef MORVANE_REMOTE_HANDLER
