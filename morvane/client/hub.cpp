/*
 * Receives the client window's messages and menu commands and passes them on. The response table
 * picks the handler; most notifications end in CcUpdateConfig, which first offers the message to
 * the client's component objects and then brings the client's own copies of the settings up to
 * date from Config. Those copies (Camera, CaptureS, Display, Misc) hold the state before a change,
 * and the handlers compare them with the configuration to find out what must be redone. They must
 * therefore be replaced only after or during that comparison. Beam points at the active one of the
 * two beam windows, and SetActiveBeam moves it.
 */
#include "morvane/client/mdi_client.h"

#include "morvane/capture/capture.h"
#include "morvane/client/console_link.h"
#include "morvane/compute/compute.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/m2/plot/plot_window.h"
#include "morvane/records/commands.h"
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
  EV_MESSAGE(morvane::kMotorControllerError, CcCapture),
  EV_MESSAGE(morvane::kMotorControllerBack, CcCapture),
  EV_MESSAGE(morvane::kConsoleFrame, CcCapture),
  // The two above on their way back from the idle work, when a nested
  // message loop (a gain or calibration sequence) meets them first; their
  // first parameters still name them.
  EV_MESSAGE(morvane::kDeferredBufferFilled, CcCapture),
  EV_MESSAGE(morvane::kDeferredConsoleFrame, CcCapture),
  EV_MESSAGE(morvane::console::kNewFrame, CcHeliVexNewFrame),
  EV_MESSAGE(morvane::console::kClosed, CcHeliClose),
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
  EV_MESSAGE(morvane::kGainGenerated, CcUpdateConfig),
  EV_MESSAGE(morvane::kLoggingRunEnded, CcUpdateConfig),
  EV_MESSAGE(morvane::kFrameDataLogged, CcUpdateConfig),
  EV_MESSAGE(morvane::kResultsLogged, CcUpdateConfig),
  EV_MESSAGE(morvane::kCaptureStateReport, CcUpdateConfig),
  EV_MESSAGE(morvane::kPrintingDone, CcUpdateConfig),
  EV_MESSAGE(morvane::kStatisticsRunEnded, CcUpdateConfig),
  EV_MESSAGE(morvane::kBaselineCalibrated, CcUpdateConfig),
  EV_MESSAGE(morvane::kRemoteAcknowledge, CcUpdateConfig),
  EV_MESSAGE(morvane::kColorScaleChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kNewFrame, CcUpdateConfig),
  EV_MESSAGE(morvane::kDisplayDone, CcUpdateConfig),
  EV_MESSAGE(morvane::kCurrentFrameChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kShowFrame, CcUpdateConfig),
  EV_MESSAGE(morvane::kFrameExclusion, CcUpdateConfig),
  EV_MESSAGE(morvane::kApertureChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kCameraChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kCameraSpecialChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kCaptureChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kSpareSettingsA, CcUpdateConfig),
  EV_MESSAGE(morvane::kComputationsChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kDisplayChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kSpareSettingsB, CcUpdateConfig),
  EV_MESSAGE(morvane::kLoggingChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kMiscChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kPassFailChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kVirtualKey, CcUpdateConfig),
  EV_MESSAGE(morvane::kLogRunStarted, CcUpdateConfig),
  EV_MESSAGE(morvane::kLogRunStopped, CcUpdateConfig),
  EV_MESSAGE(morvane::kConfigLock, CcUpdateConfig),
  EV_MESSAGE(morvane::kCloseRefused, CcCloseRefused),
  EV_COMMAND_ENABLE(morvane::CM_RUNSTOP, CeMainMenu),
  EV_COMMAND_ENABLE(morvane::CM_INITMOTORS, CeMainMenu),
  EV_COMMAND(morvane::CM_FILEOPEN, CmFileOpen),
  EV_COMMAND(morvane::CM_FILESAVEAS, CmFileSaveAs),
  EV_COMMAND(morvane::CM_FILESAVEFROG, CmFileSaveFROG),
  EV_COMMAND(morvane::CM_FILEEXPORTIMAGE, CmFileExportImage),
  EV_COMMAND(morvane::CM_FILESAVECONFIG, CmFileSaveConfig),
  EV_COMMAND(morvane::CM_FILERESTORECONFIG, CmFileRestoreConfig),
  EV_COMMAND(morvane::CM_FILESAVECONFIGONEXIT, CmFileSaveConfigOnExit),
  EV_COMMAND(morvane::CM_FILESETREFERENCE, CmFileSetReference),
  EV_COMMAND(morvane::CM_FILELOADGAIN, CmFileLoadGain),
  EV_COMMAND(morvane::CM_FILESAVEGAINAS, CmFileSaveGainAs),
  EV_COMMAND(morvane::CM_FILELOGGING, CmFileLogging),
  EV_COMMAND(morvane::CM_FILEPRINT, CmFilePrint),
  EV_COMMAND(morvane::CM_FILEPRINTDLG, CmFilePrintDlg),
  EV_COMMAND(morvane::CM_FILEPRINTERSETUP, CmFilePrinterSetup),
  EV_COMMAND_ENABLE(morvane::CM_FILEOPEN, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_FILESAVEAS, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_FILESAVEFROG, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_FILEEXPORTIMAGE, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_FILERESTORECONFIG, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_FILESAVECONFIGONEXIT, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_FILESETREFERENCE, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_FILEGENERATEGAIN, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_FILELOADGAIN, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_FILESAVEGAINAS, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_FILEPRINT, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_FILELOGGING, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_FILEPRINTDLG, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_FILEPRINTERSETUP, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_BEAMVIEW2D, CeFile),
  EV_COMMAND_ENABLE(morvane::CM_BEAMVIEW3D, CeFile),
  EV_COMMAND(morvane::CM_OPTIONSAPERTURE, CmOptions),
  EV_COMMAND(morvane::CM_OPTIONSCAMERA, CmOptions),
  EV_COMMAND(morvane::CM_OPTIONSCAPTURE, CmOptions),
  EV_COMMAND(morvane::CM_OPTIONSCOMPUTATIONS, CmOptions),
  EV_COMMAND(morvane::CM_OPTIONSDISPLAY, CmOptions),
  EV_COMMAND(morvane::CM_OPTIONSM2, CmOptions),
  EV_COMMAND(morvane::CM_OPTIONSPASSWORD, CmOptions),
  EV_COMMAND_ENABLE(morvane::CM_OPTIONSAPERTURE, CeOptions),
  EV_COMMAND_ENABLE(morvane::CM_OPTIONSCAMERA, CeOptions),
  EV_COMMAND_ENABLE(morvane::CM_OPTIONSCAPTURE, CeOptions),
  EV_COMMAND_ENABLE(morvane::CM_OPTIONSCOMPUTATIONS, CeOptions),
  EV_COMMAND_ENABLE(morvane::CM_OPTIONSDISPLAY, CeOptions),
  EV_COMMAND_ENABLE(morvane::CM_OPTIONSM2, CeOptions),
  EV_COMMAND(morvane::CM_OPTIONSSPARE_FIRST, CmOptions),
  EV_COMMAND(morvane::CM_OPTIONSSPARE_FIRST + 1, CmOptions),
  EV_COMMAND(morvane::CM_OPTIONSSPARE_FIRST + 2, CmOptions),
  EV_COMMAND(morvane::CM_OPTIONSSPARE_FIRST + 3, CmOptions),
  EV_COMMAND(morvane::CM_OPTIONSSPARE_FIRST + 4, CmOptions),
  EV_COMMAND(morvane::CM_OPTIONSSPARE_LAST, CmOptions),
  EV_COMMAND_ENABLE(morvane::CM_OPTIONSSPARE_FIRST, CeOptions),
  EV_COMMAND_ENABLE(morvane::CM_OPTIONSSPARE_FIRST + 1, CeOptions),
  EV_COMMAND_ENABLE(morvane::CM_OPTIONSSPARE_FIRST + 2, CeOptions),
  EV_COMMAND_ENABLE(morvane::CM_OPTIONSSPARE_FIRST + 3, CeOptions),
  EV_COMMAND_ENABLE(morvane::CM_OPTIONSSPARE_FIRST + 4, CeOptions),
  EV_COMMAND_ENABLE(morvane::CM_OPTIONSSPARE_LAST, CeOptions),
  EV_COMMAND(morvane::CM_FACTORYINTGAIN, CmFactory),
  EV_COMMAND(morvane::CM_FACTORYVXDERROR, CmFactory),
  EV_COMMAND(morvane::CM_FACTORYSAVECONFIG, CmFactory),
  EV_COMMAND(morvane::CM_FACTORYBASELINEOFF, CmFactory),
  EV_COMMAND(morvane::CM_FACTORYCHOPNEGATIVE, CmFactory),
  EV_COMMAND_ENABLE(morvane::CM_FACTORYBASELINEOFF, CeFactory),
  EV_COMMAND_ENABLE(morvane::CM_FACTORYINTGAIN, CeFactory),
  EV_COMMAND_ENABLE(morvane::CM_FACTORYSAVECONFIG, CeFactory),
  EV_COMMAND_ENABLE(morvane::CM_FACTORYVXDERROR, CeFactory),
#define MORVANE_REMOTE_ENTRY(name) EV_MESSAGE(morvane::kRemote##name, CcRemote##name),
  MORVANE_REMOTE_COMMANDS(MORVANE_REMOTE_ENTRY)
#undef MORVANE_REMOTE_ENTRY
  // PFF's other five numbers go to its handler too.
  EV_MESSAGE(morvane::kRemotePFF + 1, CcRemotePFF),
  EV_MESSAGE(morvane::kRemotePFF + 2, CcRemotePFF),
  EV_MESSAGE(morvane::kRemotePFF + 3, CcRemotePFF),
  EV_MESSAGE(morvane::kRemotePFF + 4, CcRemotePFF),
  EV_MESSAGE(morvane::kRemotePFFLast, CcRemotePFF),
  EV_MESSAGE(WM_DROPFILES, EvDropFiles),
  EV_WM_PARENTNOTIFY,
  EV_WM_PALETTECHANGED,
  EV_WM_SIZE,
  EV_WM_TIMER,
END_RESPONSE_TABLE;
// clang-format on

namespace morvane::client {

// Find looks the message up in the receiver's own response table and fills `info`, which Dispatch
// needs, so the two calls belong together in this order. True means that an entry existed; what
// its handler returned is dropped. A null receiver counts as one without an entry, so callers can
// pass optional objects untested.
bool OfferMessage(TEventHandler* receiver, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!receiver) return false;
  TEventHandler::TEventInfo info(msg);
  if (!receiver->Find(info)) return false;
  receiver->Dispatch(info, wParam, lParam);
  return true;
}

// Works as OfferMessage does, but searches with message 0 and the command's id, because command
// entries in a response table are keyed by the id and carry no message number.
bool OfferCommand(TEventHandler* receiver, UINT id, WPARAM wParam, LPARAM lParam) {
  if (!receiver) return false;
  TEventHandler::TEventInfo info(0, id);
  if (!receiver->Find(info)) return false;
  receiver->Dispatch(info, wParam, lParam);
  return true;
}

}  // namespace morvane::client

// The order of the array is the order in which a notification is offered, from the status bar to
// the plot window. It is built afresh for each message, so it follows a change of Beam or Capture,
// and entries may be null. Logging is held through an interface, hence the dynamic_cast, which
// gives null when the object is no event handler.
std::array<TEventHandler*, ZEVPCMDIClient::kRelayReceivers> ZEVPCMDIClient::RelayReceivers() const {
  TApplication* app = GetApplicationObject();
  // Only the active beam window: the hidden one is never offered a notification.
  return {StatusBar,          FrameBuffer.get(), app ? app->GetMainWindow() : nullptr,  Beam,    Capture.get(),
          Computations.get(), Config.get(),      dynamic_cast<TEventHandler*>(Logging), Results, TiltRotate,
          PlotWindow};
}

// One handler serves many messages because the sender repeats the message number in wParam; a
// message posted without it would be relayed under the wrong number. For example, Init posts
// kInitDone with kInitDone as wParam.
LRESULT ZEVPCMDIClient::CcUpdateConfig(WPARAM wParam, LPARAM lParam) {
  const UINT msg = static_cast<UINT>(wParam);
  // Every receiver with an entry gets the message; the first match does not end the loop. The
  // pointers are collected before the first handler runs, so no handler may destroy a receiver
  // that is still to come. The receivers also run before the client's own copies are refreshed
  // below.
  for (TEventHandler* receiver : RelayReceivers()) morvane::client::OfferMessage(receiver, msg, wParam, lParam);
  if (!Config) return 0;
  switch (msg) {
    case morvane::kCameraChanged:
      CameraChanged();
      break;
    case morvane::kCameraSpecialChanged:
      // LaidCameraSpecial stays as it is here, so the next kCameraChanged still compares with the
      // settings of the last layout.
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
      // The file commands take the names they offer in their dialogs from this copy.
      Misc = Config->GetMisc();
      break;
    default:
      break;
  }
  return 0;
}

void ZEVPCMDIClient::CameraChanged() {
  const CameraStruct camera = Config->GetCamera();
  // Compares the configuration with the settings the beam window was last laid out for; a false
  // result lays it out again. The copies are replaced only afterwards, since replacing them first
  // would leave no difference to find.
  if (!Config->CompareCamera(Camera, LaidCameraSpecial)) RelayBeamWindow();
  Camera = camera;
  LaidCameraSpecial = Config->GetCameraSpecial();
}

void ZEVPCMDIClient::RelayBeamWindow() {
  if (Beam && Beam->GetHandle()) {
    // Read before the window is shown in normal size, which ends the maximised state.
    const bool maximised = Beam->IsZoomed();
    Beam->ShowWindow(SW_SHOWNORMAL);
    // Taken while the window is in normal size, so `place` is the normal rectangle and not the
    // maximised one. A maximised window is then enlarged again and placed a second time from the
    // same rectangle.
    const TWindowAttr place = Beam->GetSizeAndPosition();
    morvane::client::PlaceChild(*Beam, place, false);
    if (maximised) {
      Beam->ShowWindow(SW_SHOWMAXIMIZED);
      morvane::client::PlaceChild(*Beam, place, true);
    }
  }
  // A results window that is not maximised is left where it is.
  if (Results && Results->GetHandle() && Results->IsZoomed()) Results->MoveWindow(0, 0, 0, 0, false);
}

void ZEVPCMDIClient::CaptureChanged() {
  CaptureS = Config->GetCapture();
  if (CaptureS.CaptureMethod == morvane::capture_method::kLiveVideo && !Display.BeamView2D) {
    // The change is made in a local copy and not in Display. DisplayChanged compares Display with
    // the configuration: with BeamView2D false in the one and true in the other it calls BeamNew,
    // whereas setting Display here would hide the difference and leave the 3-D view in place.
    DisplayStruct display = Display;
    display.BeamView2D = true;
    Config->SetDisplay(display);  // posts kDisplayChanged: the 2-D view replaces the 3-D view
  }
}

void ZEVPCMDIClient::DisplayChanged() {
  // Without a beam window Display is not refreshed either, so a change made meanwhile still shows
  // as a difference at the next notification that finds a window.
  if (!Beam) return;
  const DisplayStruct before = Display;
  Display = Config->GetDisplay();
  // The switch of view comes first. The calls below read Beam again, so they reach the window that
  // is active after the switch.
  if (before.BeamView2D != Display.BeamView2D) BeamNew();
  if (before.BeamColors != Display.BeamColors) Beam->NewColors();
  if (before.Scale != Display.Scale) Beam->NewScale();
  // Thresholds are applied through the colours: if only LowerThreshold goes from 10 to 20, this is
  // the one call made.
  if (before.LowerThreshold != Display.LowerThreshold || before.UpperThreshold != Display.UpperThreshold) {
    Beam->NewColors();
  }
}

// A state other than 0 means locked. The flag goes into a fresh copy of the configuration's
// settings, so other fields keep their current values; the client's own Misc follows with
// kMiscChanged.
void ZEVPCMDIClient::LockChanged(LPARAM state) {
  MiscStruct misc = Config->GetMisc();
  misc.ConfigLockOut = static_cast<decltype(misc.ConfigLockOut)>(state);
  TApplication* app = GetApplicationObject();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  // The menu is null when there is no application, main window, window handle or menu. Only the
  // check mark is skipped then; the lock is still stored.
  if (HMENU menu = main && main->GetHandle() ? ::GetMenu(main->GetHandle()) : nullptr) {
    ::CheckMenuItem(menu, morvane::CM_OPTIONSPASSWORD, MF_BYCOMMAND | (state != 0 ? MF_CHECKED : MF_UNCHECKED));
  }
  Config->SetMisc(misc);
}

// An unknown handle changes nothing, so the window that was active stays so.
LRESULT ZEVPCMDIClient::SetActiveBeam(WPARAM, LPARAM lParam) {
  // The beam window names itself by its window handle; only the client's own
  // beam windows can become the active one.
  const HWND window = reinterpret_cast<HWND>(lParam);
  for (TBeam* beam : {static_cast<TBeam*>(Beam2d), Beam3d}) {
    // The test of `window` matters because a beam object whose window is not yet created has a
    // null handle, which would otherwise match a null lParam.
    if (beam && window && beam->GetHandle() == window) {
      Beam = beam;
      // The configuration keeps its own pointer to the active beam window, so both are set
      // together.
      if (Config) Config->SetActiveBeam(Beam);
    }
  }
  return 0;
}
