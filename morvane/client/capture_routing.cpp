#include "morvane/client/mdi_client.h"

LRESULT ZEVPCMDIClient::CcCapture(WPARAM, LPARAM) { return 0; }

void ZEVPCMDIClient::CmCapture(UINT id) { CcCapture(id, 0); }
