#include "morvane/client/mdi_client.h"

#include "morvane/capture/capture.h"
#include "morvane/compute/compute.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/remote/remote.h"
#include "morvane/results/pass_fail.h"

ZEVPCMDIClient::ZEVPCMDIClient(TModule* module) : TMDIClient(module) {}

ZEVPCMDIClient::~ZEVPCMDIClient() = default;

void ZEVPCMDIClient::Init(TBottomStatusBar* statusBar, const char*) { StatusBar = statusBar; }

TConfig* ZEVPCMDIClient::GetConfig() const { return nullptr; }

bool ZEVPCMDIClient::CanClose() { return TMDIClient::CanClose(); }

bool ZEVPCMDIClient::IdleAction(long idleCount) { return TMDIClient::IdleAction(idleCount); }

void ZEVPCMDIClient::MakeLUT() {}

void ZEVPCMDIClient::LoadFiles(TIBagAsVector<TFileDroplet>&) {}
