#include "morvane/client/mdi_client.h"

#include "morvane/capture/capture.h"
#include "morvane/compute/compute.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/records/messages.h"
#include "morvane/remote/remote.h"
#include "morvane/results/pass_fail.h"
#include "morvane/status/status_bar.h"
#include "platform/owl/application.h"
#include "platform/win/post.h"

ZEVPCMDIClient::ZEVPCMDIClient(TModule* module) : TMDIClient(module) {}

ZEVPCMDIClient::~ZEVPCMDIClient() {
  Destroy();  // the child windows go with the window tree
  Capture.reset();
  FrameBuffer.reset();
  Computations.reset();
  PassFailObj.reset();
  Config.reset();
}

void ZEVPCMDIClient::Init(TBottomStatusBar* statusBar, const char* exePath) {
  StatusBar = statusBar;
  HeliVexSubscribe();
  TApplication* app = GetApplicationObject();
  Config = std::make_unique<TRemote>(this, app ? app->GetMainWindow() : nullptr, statusBar, exePath);
  Camera = Config->GetCamera();
  CameraSpecial = Config->GetCameraSpecial();
  CaptureS = Config->GetCapture();
  Display = Config->GetDisplay();
  Misc = Config->GetMisc();
  M2 = Config->GetM2();
  FrameBuffer = std::make_unique<TFrameBuffer>(Config.get());
  Config->SetFrameBuffer(FrameBuffer.get());
  Computations = std::make_unique<TComputations>(Config.get(), FrameBuffer.get());
  Config->SetComputations(Computations.get());
  PassFailObj = std::make_unique<TPassFail>(Config.get(), FrameBuffer.get());
  Config->SetPassFail(PassFailObj.get());
  if (StatusBar) StatusBar->SetConfig(Config.get(), FrameBuffer.get());
  // The first capture object (the M2 run modes come through the neighbours).
  Capture =
      std::make_unique<TCapture>(this, Config.get(), Config->GetVxD(), FrameBuffer.get(), Computations.get(), true);
  ApertureStruct aperture = Config->GetAperture();
  aperture.AutoAperture = true;
  Config->SetAperture(aperture);
  PostMessage(morvane::kInitDone, morvane::kInitDone, 0);
}

TConfig* ZEVPCMDIClient::GetConfig() const { return Config.get(); }

bool ZEVPCMDIClient::CanClose() { return TMDIClient::CanClose(); }

bool ZEVPCMDIClient::IdleAction(long idleCount) { return TMDIClient::IdleAction(idleCount); }

void ZEVPCMDIClient::MakeLUT() {
  if (FrameBuffer) FrameBuffer->MakeLUT();
}

void ZEVPCMDIClient::LoadFiles(TIBagAsVector<TFileDroplet>& files) {
  if (FrameBuffer) FrameBuffer->Load(files);
}
