#include "morvane/client/mdi_client.h"

void ZEVPCMDIClient::CmFileOpen() {}
void ZEVPCMDIClient::CmFileSaveAs() {}
void ZEVPCMDIClient::CmFileSaveFROG() {}
void ZEVPCMDIClient::CmFileExportImage() {}
void ZEVPCMDIClient::CmFileSaveConfig() {}
void ZEVPCMDIClient::CmFileRestoreConfig() {}
void ZEVPCMDIClient::CmFileSaveConfigOnExit() {}
void ZEVPCMDIClient::CmFileSetReference() {}
void ZEVPCMDIClient::CmFileLoadGain() {}
void ZEVPCMDIClient::CmFileSaveGainAs() {}
void ZEVPCMDIClient::CmFileLogging() {}
void ZEVPCMDIClient::CmFilePrint() {}
void ZEVPCMDIClient::CmFilePrintDlg() {}
void ZEVPCMDIClient::CmFilePrinterSetup() {}
