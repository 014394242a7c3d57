/*
 * Builds, owns and takes down the objects behind the client window. Init creates the configuration
 * first, then the frame store, computations, logging, pass/fail and capture objects, which are
 * given pointers to what was made before them; the destructor clears those links and releases the
 * objects in an order that respects them. Closing is refused while a run is on, and the refusal is
 * reported later from the idle pass or a posted message, whichever comes first.
 */
#include "morvane/client/mdi_client.h"

#include "morvane/capture/capture.h"
#include "morvane/client/instance_table.h"
#include "morvane/compute/compute.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/m2/plot/plot_window.h"
#include "morvane/output/logging.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"
#include "morvane/remote/remote.h"
#include "morvane/results/pass_fail.h"
#include "morvane/results/results_window.h"
#include "morvane/status/status_bar.h"
#include "morvane/views/beam2d.h"
#include "platform/owl/application.h"
#include "platform/ui/message_box.h"
#include "platform/win/post.h"
#include "platform/win/windows.h"

namespace {

// The instance table's mapping and view: held for the life of the process,
// so the claimed record stays.
HANDLE FActiveXHandleListhMap = nullptr;
std::uint32_t* FActiveXHandleListPointer = nullptr;

TWindow* MainWindow() {
  TApplication* app = GetApplicationObject();
  return app ? app->GetMainWindow() : nullptr;
}

}  // namespace

ZEVPCMDIClient::ZEVPCMDIClient(TModule* module) : TMDIClient(module) {}

ZEVPCMDIClient::~ZEVPCMDIClient() {
  if (GetHandle()) KillTimer(morvane::kWatchDogTimer);
  // The child windows first, while the objects they use still exist; the
  // configuration forgets them before they go.
  if (Config) {
    Config->SetActiveBeam(nullptr);
    Config->SetResultsWin(nullptr);
    Config->SetM2PlotWindow(nullptr);
  }
  // Beam is only a second pointer to one of the beam windows deleted below, so it is cleared and
  // not deleted.
  Beam = nullptr;
  for (TWindow* child :
       {static_cast<TWindow*>(Results), static_cast<TWindow*>(TiltRotate), static_cast<TWindow*>(Beam2d),
        static_cast<TWindow*>(Beam3d), static_cast<TWindow*>(PlotWindow)}) {
    delete child;
  }
  Results = nullptr;
  TiltRotate = nullptr;
  Beam2d = nullptr;
  Beam3d = nullptr;
  PlotWindow = nullptr;
  Destroy();
  // The capture object was given pointers to the frame store, the computations and the
  // configuration, so it goes before them.
  Capture.reset();
  if (Config) {
    // The configuration outlives these objects and keeps plain pointers to them, so it must forget
    // them before they are released.
    Config->SetPassFail(static_cast<morvane::PassFailServices*>(nullptr));
    Config->SetLoggingObj(nullptr);
    Config->SetComputations(static_cast<morvane::ComputationsServices*>(nullptr));
    Config->SetFrameBuffer(nullptr);
  }
  // Logging does not own the object; LoggingObject does.
  Logging = nullptr;
  LoggingObject.reset();
  FrameBuffer.reset();
  Computations.reset();
  PassFailObj.reset();
  Config.reset();
}

void ZEVPCMDIClient::Init(TBottomStatusBar* statusBar, const char* exePath) {
  StatusBar = statusBar;
  const bool companion = morvane::GetHeliVex3();
  if (companion) HeliVexSubscribe();
  Config = std::make_unique<TRemote>(this, MainWindow(), statusBar, exePath);
  Camera = Config->GetCamera();
  CameraSpecial = Config->GetCameraSpecial();
  LaidCameraSpecial = CameraSpecial;
  CaptureS = Config->GetCapture();
  Display = Config->GetDisplay();
  Misc = Config->GetMisc();
  M2 = Config->GetM2();
  FrameBuffer = std::make_unique<TFrameBuffer>(Config.get());
  Config->SetFrameBuffer(FrameBuffer.get());
  Computations = std::make_unique<TComputations>(Config.get(), FrameBuffer.get());
  Config->SetComputations(Computations.get());
  LoggingObject = std::make_unique<TLogging>(Config.get(), FrameBuffer.get());
  Logging = LoggingObject.get();
  Config->SetLoggingObj(Logging);
  PassFailObj = std::make_unique<TPassFail>(Config.get(), FrameBuffer.get());
  Config->SetPassFail(PassFailObj.get());
  if (StatusBar) StatusBar->SetConfig(Config.get(), FrameBuffer.get());
  Capture = MakeCapture(morvane::client::FirstCaptureKind(M2), true);
  ApertureStruct aperture = Config->GetAperture();
  aperture.AutoAperture = true;
  Config->SetAperture(aperture);
  // Posted, so a message loop delivers it instead of this call. The number is repeated in wParam
  // because CcUpdateConfig reads it there.
  PostMessage(morvane::kInitDone, morvane::kInitDone, 0);
  if (companion) {
    MiscStruct misc = Misc;
    misc.FrameGrabberSerialNumber = morvane::GetHeliVex3Serial();
    Config->SetMisc(misc);
  }
  TWindow* frame = MainWindow();
  const morvane::client::InstanceClaim claim = morvane::client::ClaimInstance(
      frame ? frame->GetHandle() : nullptr, Misc.FrameGrabberModel, Misc.FrameGrabberSerialNumber);
  // With a view, both handles are kept and never closed here. A mapping without a view is of no
  // use and is closed at once.
  if (claim.view) {
    FActiveXHandleListhMap = claim.mapping;
    FActiveXHandleListPointer = claim.view;
  } else if (claim.mapping) {
    CloseHandle(claim.mapping);
  }
  morvane::SetM2Instance(claim.number, claim.bit);
}

// A kind other than kPlain goes to the installed maker first. If none is installed or it returns
// null, the plain object is made, so the result is never null.
std::unique_ptr<TCapture> ZEVPCMDIClient::MakeCapture(morvane::CaptureKind kind, bool videoInput) {
  const morvane::CaptureRequest request{
      this, Config.get(), Config->GetVxD(), FrameBuffer.get(), Computations.get(), videoInput};
  if (kind != morvane::CaptureKind::kPlain) {
    if (const morvane::CaptureMaker& maker = morvane::InstalledNeighbours().make_capture) {
      if (std::unique_ptr<TCapture> made = maker(kind, request)) return made;
    }
  }
  // The run modes that are not installed acquire as the plain object does.
  return std::make_unique<TCapture>(request.client, request.config, request.vxd, request.frame_buffer,
                                    request.computations, request.video_input);
}

TConfig* ZEVPCMDIClient::GetConfig() const { return Config.get(); }

bool ZEVPCMDIClient::CanClose() {
  if (Config && Config->GetRunning()) {
    // The first refused attempt posts one message and sets doClose; further attempts find doClose
    // set and post nothing, so they add no second message box.
    waitIdle = true;
    // The idle pass may not come before the run ends: whatever loop pumps
    // next answers too.
    if (!doClose && GetHandle() != nullptr)
      ::PostMessage(GetHandle(), morvane::kCloseRefused, morvane::kCloseRefused, 0);
    doClose = true;
    return false;
  }
  HeliVexDrop();  // stop (0x531), then drop this subscription (0x534)
  return true;
}

void ZEVPCMDIClient::ReportRefusedClose() {
  if (!waitIdle || !doClose) return;
  // Cleared before the box opens, because the box runs its own message loop, in which a waiting
  // kCloseRefused would otherwise open another one.
  doClose = false;
  ::MessageBox(nullptr, "You must stop running before exit.", "File|Exit", MB_OK | MB_ICONSTOP);
}

LRESULT ZEVPCMDIClient::CcCloseRefused(WPARAM, LPARAM) {
  ReportRefusedClose();
  return 0;
}

bool ZEVPCMDIClient::IdleAction(long idleCount) {
  // Does nothing unless a refused close is waiting, so it can run at each idle pass.
  ReportRefusedClose();
  return TMDIClient::IdleAction(idleCount);
}

void ZEVPCMDIClient::MakeLUT() {
  if (FrameBuffer) FrameBuffer->MakeLUT();
}

void ZEVPCMDIClient::LoadFiles(TIBagAsVector<TFileDroplet>& files) {
  if (FrameBuffer) FrameBuffer->Load(files);
}
