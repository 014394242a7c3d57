#include "morvane/client/mdi_client.h"

#include "morvane/capture/capture.h"
#include "morvane/compute/compute.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/m2/plot/plot_window.h"
#include "morvane/records/messages.h"
#include "morvane/remote/remote.h"
#include "morvane/results/results_window.h"
#include "morvane/status/status_bar.h"
#include "morvane/views/beam2d.h"
#include "platform/owl/application.h"
#include "platform/owl/window_events.h"
#include "platform/ui/menu.h"
#include "platform/win/windows.h"

// The client's table, first match wins; what it does not list goes on to
// TMDIClient's (the Window menu's "&Tile" among them).
// clang-format off
DEFINE_RESPONSE_TABLE1(ZEVPCMDIClient, TMDIClient)
  EV_MESSAGE(morvane::kCaptureError, CcCapture),
  EV_MESSAGE(morvane::kBufferFilled, CcCapture),
  EV_MESSAGE(morvane::kProcessBuffer, CcCapture),
  EV_MESSAGE(morvane::kVideoSync, CcCapture),
  EV_MESSAGE(morvane::kDeviceLost, CcCapture),
  EV_MESSAGE(morvane::kM2Changed, CcCapture),
  EV_MESSAGE(0x0404, CcCapture),  // motor controller error
  EV_MESSAGE(0x0405, CcCapture),  // motor controller restored
  EV_MESSAGE(morvane::kConsoleFrame, CcCapture),
  // The two above on their way back from the idle work, when a nested
  // message loop (a gain or calibration sequence) meets them first; their
  // first parameters still name them.
  EV_MESSAGE(morvane::kDeferredBufferFilled, CcCapture),
  EV_MESSAGE(morvane::kDeferredConsoleFrame, CcCapture),
  EV_MESSAGE(0x052E, CcHeliVexNewFrame),  // the camera console: a new frame
  EV_MESSAGE(0x0532, CcHeliClose),        // the camera console was closed
  EV_COMMAND(morvane::CM_AUTOCALIBRATE, CmCapture),
  EV_COMMAND(morvane::CM_FILEGENERATEGAIN, CmCapture),
  EV_COMMAND(morvane::CM_FILEGENERATEGAINREMOTE, CmCapture),
  EV_COMMAND(morvane::CM_RUNSTARTED, CmCapture),
  EV_COMMAND(morvane::CM_RUNSTOPPED, CmCapture),
  EV_COMMAND(morvane::CM_RUNSTOP, CmCapture),
  EV_MESSAGE(morvane::kContextHelpOn, CcUpdateConfig),
  EV_MESSAGE(morvane::kBeamFocus, SetActiveBeam),
  EV_MESSAGE(morvane::kInitDone, CcUpdateConfig),
  EV_MESSAGE(morvane::kLogFrameData, CcUpdateConfig),
  EV_MESSAGE(morvane::kLogResults, CcUpdateConfig),
  EV_MESSAGE(morvane::kResultsReady, CcUpdateConfig),
  EV_MESSAGE(morvane::kResultsShown, CcUpdateConfig),
  EV_MESSAGE(0x3411, CcUpdateConfig),
  EV_MESSAGE(0x3412, CcUpdateConfig),
  EV_MESSAGE(0x3413, CcUpdateConfig),
  EV_MESSAGE(0x3414, CcUpdateConfig),
  EV_MESSAGE(0x3415, CcUpdateConfig),
  EV_MESSAGE(0x3416, CcUpdateConfig),
  EV_MESSAGE(0x3417, CcUpdateConfig),
  EV_MESSAGE(0x3418, CcUpdateConfig),
  EV_MESSAGE(0x2700, CcUpdateConfig),
  EV_MESSAGE(0x1400, CcUpdateConfig),
  EV_MESSAGE(0x1401, CcUpdateConfig),
  EV_MESSAGE(0x1402, CcUpdateConfig),
  EV_MESSAGE(0x1403, CcUpdateConfig),
  EV_MESSAGE(0x2400, CcUpdateConfig),
  EV_MESSAGE(0x1480, CcUpdateConfig),
  EV_MESSAGE(0x1450, CcUpdateConfig),
  EV_MESSAGE(0x1451, CcUpdateConfig),
  EV_MESSAGE(0x1452, CcUpdateConfig),
  EV_MESSAGE(0x1453, CcUpdateConfig),
  EV_MESSAGE(0x1454, CcUpdateConfig),
  EV_MESSAGE(0x1455, CcUpdateConfig),
  EV_MESSAGE(0x1456, CcUpdateConfig),
  EV_MESSAGE(0x1457, CcUpdateConfig),
  EV_MESSAGE(0x1458, CcUpdateConfig),
  EV_MESSAGE(0x145A, CcUpdateConfig),
  EV_MESSAGE(0x145B, CcUpdateConfig),
  EV_MESSAGE(0x1470, CcUpdateConfig),
  EV_MESSAGE(0x28A1, CcUpdateConfig),
  EV_MESSAGE(0x28A2, CcUpdateConfig),
  EV_MESSAGE(0x1490, CcUpdateConfig),
  EV_COMMAND_ENABLE(10400, CeMainMenu),
  EV_COMMAND_ENABLE(10500, CeMainMenu),
  EV_COMMAND(10001, CmFileOpen),
  EV_COMMAND(10002, CmFileSaveAs),
  EV_COMMAND(10003, CmFileSaveFROG),
  EV_COMMAND(10004, CmFileExportImage),
  EV_COMMAND(10005, CmFileSaveConfig),
  EV_COMMAND(10006, CmFileRestoreConfig),
  EV_COMMAND(10007, CmFileSaveConfigOnExit),
  EV_COMMAND(10008, CmFileSetReference),
  EV_COMMAND(10012, CmFileLoadGain),
  EV_COMMAND(10013, CmFileSaveGainAs),
  EV_COMMAND(10009, CmFileLogging),
  EV_COMMAND(10020, CmFilePrint),
  EV_COMMAND(10022, CmFilePrintDlg),
  EV_COMMAND(10021, CmFilePrinterSetup),
  EV_COMMAND_ENABLE(10001, CeFile),
  EV_COMMAND_ENABLE(10002, CeFile),
  EV_COMMAND_ENABLE(10003, CeFile),
  EV_COMMAND_ENABLE(10004, CeFile),
  EV_COMMAND_ENABLE(10006, CeFile),
  EV_COMMAND_ENABLE(10007, CeFile),
  EV_COMMAND_ENABLE(10008, CeFile),
  EV_COMMAND_ENABLE(10010, CeFile),
  EV_COMMAND_ENABLE(10012, CeFile),
  EV_COMMAND_ENABLE(10013, CeFile),
  EV_COMMAND_ENABLE(10020, CeFile),
  EV_COMMAND_ENABLE(10009, CeFile),
  EV_COMMAND_ENABLE(10022, CeFile),
  EV_COMMAND_ENABLE(10021, CeFile),
  EV_COMMAND_ENABLE(16009, CeFile),
  EV_COMMAND_ENABLE(16010, CeFile),
  EV_COMMAND(10101, CmOptions),
  EV_COMMAND(10102, CmOptions),
  EV_COMMAND(10103, CmOptions),
  EV_COMMAND(10105, CmOptions),
  EV_COMMAND(10106, CmOptions),
  EV_COMMAND(10108, CmOptions),
  EV_COMMAND(10109, CmOptions),
  EV_COMMAND_ENABLE(10101, CeOptions),
  EV_COMMAND_ENABLE(10102, CeOptions),
  EV_COMMAND_ENABLE(10103, CeOptions),
  EV_COMMAND_ENABLE(10105, CeOptions),
  EV_COMMAND_ENABLE(10106, CeOptions),
  EV_COMMAND_ENABLE(10108, CeOptions),
  EV_COMMAND(10150, CmOptions),
  EV_COMMAND(10151, CmOptions),
  EV_COMMAND(10152, CmOptions),
  EV_COMMAND(10153, CmOptions),
  EV_COMMAND(10154, CmOptions),
  EV_COMMAND(10155, CmOptions),
  EV_COMMAND_ENABLE(10150, CeOptions),
  EV_COMMAND_ENABLE(10151, CeOptions),
  EV_COMMAND_ENABLE(10152, CeOptions),
  EV_COMMAND_ENABLE(10153, CeOptions),
  EV_COMMAND_ENABLE(10154, CeOptions),
  EV_COMMAND_ENABLE(10155, CeOptions),
  EV_COMMAND(10701, CmFactory),
  EV_COMMAND(10702, CmFactory),
  EV_COMMAND(10704, CmFactory),
  EV_COMMAND(10705, CmFactory),
  EV_COMMAND(10706, CmFactory),
  EV_COMMAND_ENABLE(10705, CeFactory),
  EV_COMMAND_ENABLE(10701, CeFactory),
  EV_COMMAND_ENABLE(10704, CeFactory),
  EV_COMMAND_ENABLE(10702, CeFactory),
  EV_MESSAGE(0x2501, CcRemoteLDC),
  EV_MESSAGE(0x2502, CcRemoteSDC),
  EV_MESSAGE(0x2503, CcRemoteLDD),
  EV_MESSAGE(0x2504, CcRemoteSDD),
  EV_MESSAGE(0x2505, CcRemoteEXP),
  EV_MESSAGE(0x2506, CcRemoteLOG),
  EV_MESSAGE(0x2507, CcRemoteREF),
  EV_MESSAGE(0x2508, CcRemoteGAI),
  EV_MESSAGE(0x2509, CcRemotePRN),
  EV_MESSAGE(0x2511, CcRemoteAPT),
  EV_MESSAGE(0x2512, CcRemoteCAM),
  EV_MESSAGE(0x2513, CcRemoteCAS),
  EV_MESSAGE(0x2514, CcRemoteCAP),
  EV_MESSAGE(0x2515, CcRemoteCOM),
  EV_MESSAGE(0x2516, CcRemoteDIS),
  EV_MESSAGE(0x2517, CcRemotePSW),
  EV_MESSAGE(0x2521, CcRemotePFF),
  EV_MESSAGE(0x2522, CcRemotePFF),
  EV_MESSAGE(0x2523, CcRemotePFF),
  EV_MESSAGE(0x2524, CcRemotePFF),
  EV_MESSAGE(0x2525, CcRemotePFF),
  EV_MESSAGE(0x2526, CcRemotePFF),
  EV_MESSAGE(0x2601, CcRemoteCAL),
  EV_MESSAGE(0x2602, CcRemoteCHR),
  EV_MESSAGE(0x2603, CcRemoteCUR),
  EV_MESSAGE(0x2604, CcRemoteDSF),
  EV_MESSAGE(0x2605, CcRemoteERQ),
  EV_MESSAGE(0x2606, CcRemoteERR),
  EV_MESSAGE(0x2607, CcRemoteFRM),
  EV_MESSAGE(0x2608, CcRemoteFST),
  EV_MESSAGE(0x2609, CcRemoteIDN),
  EV_MESSAGE(0x260B, CcRemoteORG),
  EV_MESSAGE(0x260C, CcRemotePAL),
  EV_MESSAGE(0x260D, CcRemotePAN),
  EV_MESSAGE(0x260E, CcRemotePNW),
  EV_MESSAGE(0x260F, CcRemotePFS),
  EV_MESSAGE(0x2610, CcRemoteRCC),
  EV_MESSAGE(0x2611, CcRemoteRCR),
  EV_MESSAGE(0x2612, CcRemoteRDD),
  EV_MESSAGE(0x2613, CcRemoteRDR),
  EV_MESSAGE(0x2614, CcRemoteREM),
  EV_MESSAGE(0x2615, CcRemoteRUN),
  EV_MESSAGE(0x2616, CcRemoteSTP),
  EV_MESSAGE(0x2617, CcRemoteSTT),
  EV_MESSAGE(0x2618, CcRemoteSYC),
  EV_MESSAGE(0x2619, CcRemoteWLD),
  EV_MESSAGE(0x261A, CcRemoteZOM),
  EV_MESSAGE(0x261B, CcRemoteZMM),
  EV_MESSAGE(WM_DROPFILES, EvDropFiles),
  EV_WM_PARENTNOTIFY,
  EV_WM_PALETTECHANGED,
  EV_WM_SIZE,
  EV_WM_TIMER,
END_RESPONSE_TABLE;
// clang-format on

namespace morvane::client {

bool OfferMessage(TEventHandler* receiver, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!receiver) return false;
  TEventHandler::TEventInfo info(msg);
  if (!receiver->Find(info)) return false;
  receiver->Dispatch(info, wParam, lParam);
  return true;
}

bool OfferCommand(TEventHandler* receiver, UINT id, WPARAM wParam, LPARAM lParam) {
  if (!receiver) return false;
  TEventHandler::TEventInfo info(0, id);
  if (!receiver->Find(info)) return false;
  receiver->Dispatch(info, wParam, lParam);
  return true;
}

}  // namespace morvane::client

namespace {

constexpr UINT kPasswordCommand = 10109;  // "&Password...", checked while the configuration is locked

}  // namespace

std::array<TEventHandler*, ZEVPCMDIClient::kRelayReceivers> ZEVPCMDIClient::RelayReceivers() const {
  TApplication* app = GetApplicationObject();
  // Only the active beam window: the hidden one is never offered a notification.
  return {StatusBar,          FrameBuffer.get(), app ? app->GetMainWindow() : nullptr,  Beam,    Capture.get(),
          Computations.get(), Config.get(),      dynamic_cast<TEventHandler*>(Logging), Results, TiltRotate,
          PlotWindow};
}

LRESULT ZEVPCMDIClient::CcUpdateConfig(WPARAM wParam, LPARAM lParam) {
  const UINT msg = static_cast<UINT>(wParam);
  for (TEventHandler* receiver : RelayReceivers()) morvane::client::OfferMessage(receiver, msg, wParam, lParam);
  if (!Config) return 0;
  switch (msg) {
    case morvane::kCameraChanged:
      CameraChanged();
      break;
    case morvane::kCameraSpecialChanged:
      CameraSpecial = Config->GetCameraSpecial();
      break;
    case morvane::kCaptureChanged:
      CaptureChanged();
      break;
    case morvane::kDisplayChanged:
      DisplayChanged();
      break;
    case morvane::kConfigLock:
      LockChanged(lParam);
      break;
    case morvane::kMiscChanged:
      Misc = Config->GetMisc();
      break;
    default:
      break;
  }
  return 0;
}

void ZEVPCMDIClient::CameraChanged() {
  const CameraStruct camera = Config->GetCamera();
  if (!Config->CompareCamera(Camera, LaidCameraSpecial)) RelayBeamWindow();
  Camera = camera;
  LaidCameraSpecial = Config->GetCameraSpecial();
}

void ZEVPCMDIClient::RelayBeamWindow() {
  if (Beam && Beam->GetHandle()) {
    const bool maximised = Beam->IsZoomed();
    Beam->ShowWindow(SW_SHOWNORMAL);
    const TWindowAttr place = Beam->GetSizeAndPosition();
    morvane::client::PlaceChild(*Beam, place, false);
    if (maximised) {
      Beam->ShowWindow(SW_SHOWMAXIMIZED);
      morvane::client::PlaceChild(*Beam, place, true);
    }
  }
  if (Results && Results->GetHandle() && Results->IsZoomed()) Results->MoveWindow(0, 0, 0, 0, false);
}

void ZEVPCMDIClient::CaptureChanged() {
  CaptureS = Config->GetCapture();
  if (CaptureS.CaptureMethod == morvane::capture_method::kLiveVideo && !Display.BeamView2D) {
    DisplayStruct display = Display;
    display.BeamView2D = true;
    Config->SetDisplay(display);  // posts 0x1456: the 2-D view replaces the 3-D view
  }
}

void ZEVPCMDIClient::DisplayChanged() {
  if (!Beam) return;
  const DisplayStruct before = Display;
  Display = Config->GetDisplay();
  if (before.BeamView2D != Display.BeamView2D) BeamNew();
  if (before.BeamColors != Display.BeamColors) Beam->NewColors();
  if (before.Scale != Display.Scale) Beam->NewScale();
  if (before.LowerThreshold != Display.LowerThreshold || before.UpperThreshold != Display.UpperThreshold) {
    Beam->NewColors();
  }
}

void ZEVPCMDIClient::LockChanged(LPARAM state) {
  MiscStruct misc = Config->GetMisc();
  misc.ConfigLockOut = static_cast<decltype(misc.ConfigLockOut)>(state);
  TApplication* app = GetApplicationObject();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  if (HMENU menu = main && main->GetHandle() ? ::GetMenu(main->GetHandle()) : nullptr) {
    ::CheckMenuItem(menu, kPasswordCommand, MF_BYCOMMAND | (state != 0 ? MF_CHECKED : MF_UNCHECKED));
  }
  Config->SetMisc(misc);
}

LRESULT ZEVPCMDIClient::SetActiveBeam(WPARAM, LPARAM lParam) {
  // The beam window names itself by its window handle; only the client's own
  // beam windows can become the active one.
  const HWND window = reinterpret_cast<HWND>(lParam);
  for (TBeam* beam : {static_cast<TBeam*>(Beam2d), Beam3d}) {
    if (beam && window && beam->GetHandle() == window) {
      Beam = beam;
      if (Config) Config->SetActiveBeam(Beam);
    }
  }
  return 0;
}
