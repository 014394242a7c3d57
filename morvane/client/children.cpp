#include "morvane/client/mdi_client.h"

void ZEVPCMDIClient::BeamNew() {}
void ZEVPCMDIClient::ResultsNew() {}
void ZEVPCMDIClient::TiltRotateNew() {}
void ZEVPCMDIClient::SetupWindow() { TMDIClient::SetupWindow(); }
void ZEVPCMDIClient::TileChildren(int action) { TMDIClient::TileChildren(action); }
void ZEVPCMDIClient::ArrangeIcons() { TMDIClient::ArrangeIcons(); }
void ZEVPCMDIClient::EvSize(UINT sizeType, TSize& size) { TMDIClient::EvSize(sizeType, size); }
void ZEVPCMDIClient::EvParentNotify(UINT, UINT, UINT) {}
void ZEVPCMDIClient::EvTimer(UINT) {}
void ZEVPCMDIClient::EvPaletteChanged(HWND) {}
LRESULT ZEVPCMDIClient::EvDropFiles(WPARAM, LPARAM) { return 0; }
