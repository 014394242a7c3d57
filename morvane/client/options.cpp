#include "morvane/client/mdi_client.h"

void ZEVPCMDIClient::CmOptions(UINT) {}
void ZEVPCMDIClient::CmFactory(UINT) {}
void ZEVPCMDIClient::CeMainMenu(TCommandEnabler&) {}
void ZEVPCMDIClient::CeFile(TCommandEnabler&) {}
void ZEVPCMDIClient::CeOptions(TCommandEnabler&) {}
void ZEVPCMDIClient::CeFactory(TCommandEnabler&) {}
