#include "morvane/client/mdi_client.h"

LRESULT ZEVPCMDIClient::CcHeliVexNewFrame(WPARAM, LPARAM) { return 0; }

LRESULT ZEVPCMDIClient::CcHeliClose(WPARAM, LPARAM) { return 0; }

uint32_t ZEVPCMDIClient::bswap(uint32_t value) { return __builtin_bswap32(value); }

void ZEVPCMDIClient::HeliVexSubscribe() {}
void ZEVPCMDIClient::HeliVexStart() {}
void ZEVPCMDIClient::HeliVexStop() {}
void ZEVPCMDIClient::HeliVexDrop() {}
