#include "morvane/client/mdi_client.h"

DEFINE_RESPONSE_TABLE1(ZEVPCMDIClient, TMDIClient)
END_RESPONSE_TABLE;

LRESULT ZEVPCMDIClient::CcUpdateConfig(WPARAM, LPARAM) { return 0; }

LRESULT ZEVPCMDIClient::SetActiveBeam(WPARAM, LPARAM) { return 0; }
