// The numbers of Morvane's own messages, the stages they carry and the
// notifications of the settings groups, in one place: every window and object
// that relays or answers them includes this header, so two of them can never
// define the same number twice. The menu and command ids are in commands.h.
//
// The computations post kResultsReady to the MDI client with wParam
// kResultsReady and the stage in lParam; the configuration object posts each
// settings notification N as (N, N, 0).
//
//   PostMessage(client, morvane::kResultsReady, morvane::kResultsReady, morvane::kStageWidths);
#pragma once

#include "morvane/records/commands.h"
#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/win/kernel/windef.h"

namespace morvane {

// The motor controller library's messages: searching for its device (lParam:
// the device's text), controller error, controller back. The main frame
// passes the last two on with the message number as the first parameter.
inline constexpr UINT kMotorSearching = 0x0401;
inline constexpr UINT kMotorControllerError = 0x0404;
inline constexpr UINT kMotorControllerBack = 0x0405;

// The frame store's display colours changed (the colour-scale bar).
inline constexpr UINT kColorScaleChanged = 0x1400;
// A result of a run is complete; lParam: its frame.
inline constexpr UINT kNewFrame = 0x1401;
// A frame has been drawn (or needs no drawing); lParam: the frame. One of the
// four signals that hand a driver buffer back.
inline constexpr UINT kDisplayDone = 0x1402;
// The current frame changed; lParam: the frame.
inline constexpr UINT kCurrentFrameChanged = 0x1403;
// A beam window got the focus; lParam is the window.
inline constexpr UINT kBeamFocus = 0x1404;
// Posted once the MDI client has built its objects.
inline constexpr UINT kInitDone = 0x1410;

// Log the frame data, log the results; lParam: the frame.
inline constexpr UINT kLogFrameData = 0x1420;
inline constexpr UINT kLogResults = 0x1421;

// A result stage of the computations; lParam is the stage.
inline constexpr UINT kResultsReady = 0x1440;
inline constexpr LPARAM kStageQuant = 0x1441;
inline constexpr LPARAM kStageRoundness = 0x1442;
inline constexpr LPARAM kStageWidths = 0x1443;
inline constexpr LPARAM kStageGauss = 0x1444;
inline constexpr LPARAM kStageTophat = 0x1445;
inline constexpr LPARAM kStageDivergence = 0x1446;
inline constexpr LPARAM kStageHistogram = 0x1447;
// The frame is complete (or its measurement was abandoned).
inline constexpr LPARAM kStageComplete = 0x1449;
// The results window has shown a frame's results: a hand-back signal.
inline constexpr UINT kResultsShown = 0x144A;

// The notifications of the settings groups, posted to the MDI client.
inline constexpr UINT kApertureChanged = 0x1450;
inline constexpr UINT kCameraChanged = 0x1451;
inline constexpr UINT kCameraSpecialChanged = 0x1452;
inline constexpr UINT kCaptureChanged = 0x1453;
inline constexpr UINT kComputationsChanged = 0x1455;
inline constexpr UINT kDisplayChanged = 0x1456;
inline constexpr UINT kLoggingChanged = 0x1458;
inline constexpr UINT kM2Changed = 0x1459;
inline constexpr UINT kMiscChanged = 0x145A;
inline constexpr UINT kPassFailChanged = 0x145B;
// Two numbers of the range that no settings group posts and no receiver
// lists; the MDI client relays them all the same.
inline constexpr UINT kSpareSettingsA = 0x1454;
inline constexpr UINT kSpareSettingsB = 0x1457;

// The beam windows' zoom, handled by them however they arrive: the size of
// the next zoom rectangle (wParam width, lParam height), its top-left corner
// (wParam x, lParam y), and the zoom level (wParam), which applies both.
inline constexpr UINT kZoomRect = 0x1461;
inline constexpr UINT kZoomPan = 0x1462;
inline constexpr UINT kZoomLevel = 0x1463;

// A stored frame is to be shown again; lParam: the frame. Only outside
// programs post it (the MDI client delivers the last of a burst).
inline constexpr UINT kShowFrame = 0x2400;

// The frame grabber's messages, posted by the driver's notification thread
// (in demo mode by the capture object itself) as (N, N, value): a capture
// error (lParam: the driver's error number), a buffer filled (lParam: driver
// buffer 1..3) and the camera's sync (lParam: non-zero while it is present).
inline constexpr UINT kCaptureError = grabber_wire::kMessageCaptureError;
inline constexpr UINT kBufferFilled = grabber_wire::kMessageBufferFilled;
inline constexpr UINT kVideoSync = grabber_wire::kMessageVideoSync;
// The capture object's own, between them: lParam, the pending buffer, now in work.
inline constexpr UINT kProcessBuffer = 0x3403;
// A camera-console frame was copied into a capture buffer (lParam: the
// buffer), or a block run ended (lParam 0); the MDI client passes it on as
// kBufferFilled.
inline constexpr UINT kConsoleFrame = 0x3410;
// A gain-frame generation finished (made a gain frame or not).
inline constexpr UINT kGainGenerated = 0x3411;
// A run timed by the logging settings ended.
inline constexpr UINT kLoggingRunEnded = 0x3412;
// Hand-back signals the capture object raises itself.
inline constexpr UINT kFrameDataLogged = 0x3413;
inline constexpr UINT kResultsLogged = 0x3414;
// A capture state report for the remote-control library; the relay only
// carries it.
inline constexpr UINT kCaptureStateReport = 0x3415;
// The File menu's print command finished.
inline constexpr UINT kPrintingDone = 0x3416;
// A run ended by the statistics settings.
inline constexpr UINT kStatisticsRunEnded = 0x3417;
// A baseline calibration succeeded.
inline constexpr UINT kBaselineCalibrated = 0x3418;
// The driver's notification thread lost the device (the board or its driver
// went away under it); posted once, as (N, N, 0).
inline constexpr UINT kDeviceLost = grabber_wire::kMessageDeviceLost;
// A close refused during a run, posted by the MDI client to itself: a run's
// waits pump messages but never reach the idle pass that reports it.
inline constexpr UINT kCloseRefused = 0x341A;

// The MDI client's timer that it hands to the capture object (timed runs).
inline constexpr UINT_PTR kCaptureTimer = 2;
// The MDI client's timers of the driver's watchdog and of the M2 control bar,
// and the one it hands to the capture object for the M2 run modes' frame
// time-out.
inline constexpr UINT_PTR kWatchDogTimer = 1;
inline constexpr UINT_PTR kM2ToolbarTimer = 3;
inline constexpr UINT_PTR kFrameTimeOutTimer = 4;
// The MDI client's timer, running while the frame grabber is lost, on which
// the capture object looks whether it answers again.
inline constexpr UINT_PTR kFrameGrabberBackTimer = 5;
inline constexpr UINT kFrameGrabberBackMs = 1000;
// Enter in an edit field of a bar (wParam: the field's id).
inline constexpr UINT kFieldEnter = 0x2C01;
// Tab in an edit field whose validator accepts the text (wParam: the field's
// id); no window of the program handles it.
inline constexpr UINT kFieldTab = 0x2C02;
// An arrow or number-pad key (lParam: the key and the Ctrl and Shift flags).
inline constexpr UINT kVirtualKey = 0x1470;
// A run started, a run stopped (the capture object and the M2 modes, to the
// logging).
inline constexpr UINT kLogRunStarted = 0x28A1;
inline constexpr UINT kLogRunStopped = 0x28A2;
// The remote-control library's acknowledgement (lParam: bit 2 frame data
// logged, bit 8 results logged).
inline constexpr UINT kRemoteAcknowledge = 0x2700;
// What's-This help switched on: the menu command's own number.
inline constexpr UINT kContextHelpOn = CM_CONTEXTHELP;

// The shell's own: the main window was shown (sent to the main frame at start);
// create the M2 control bar (sent once to the main frame at start); a frame's
// exclusion toggled; the configuration lock set or cleared (lParam: the new
// state); names wait in the shared memory "FileDrop" (wParam: their count + 1).
inline constexpr UINT kMainWindowShown = 0x1411;
inline constexpr UINT kCreateM2Toolbar = 0x145C;
inline constexpr UINT kFrameExclusion = 0x1480;
inline constexpr UINT kConfigLock = 0x1490;
inline constexpr UINT kFileDrop = 0x14A0;
// kBufferFilled and kConsoleFrame held back for the idle time, on their way
// back to the MDI client.
inline constexpr UINT kDeferredBufferFilled = 0x3030;
inline constexpr UINT kDeferredConsoleFrame = 0x3031;

// The remote-control library's commands, one message per three-letter
// command, each carrying the mapping of its data in wParam. PFF has six
// numbers, kRemotePFF to kRemotePFFLast.
inline constexpr UINT kRemoteLDC = 0x2501;
inline constexpr UINT kRemoteSDC = 0x2502;
inline constexpr UINT kRemoteLDD = 0x2503;
inline constexpr UINT kRemoteSDD = 0x2504;
inline constexpr UINT kRemoteEXP = 0x2505;
inline constexpr UINT kRemoteLOG = 0x2506;
inline constexpr UINT kRemoteREF = 0x2507;
inline constexpr UINT kRemoteGAI = 0x2508;
inline constexpr UINT kRemotePRN = 0x2509;
inline constexpr UINT kRemoteAPT = 0x2511;
inline constexpr UINT kRemoteCAM = 0x2512;
inline constexpr UINT kRemoteCAS = 0x2513;
inline constexpr UINT kRemoteCAP = 0x2514;
inline constexpr UINT kRemoteCOM = 0x2515;
inline constexpr UINT kRemoteDIS = 0x2516;
inline constexpr UINT kRemotePSW = 0x2517;
inline constexpr UINT kRemotePFF = 0x2521;
inline constexpr UINT kRemotePFFLast = 0x2526;
inline constexpr UINT kRemoteCAL = 0x2601;
inline constexpr UINT kRemoteCHR = 0x2602;
inline constexpr UINT kRemoteCUR = 0x2603;
inline constexpr UINT kRemoteDSF = 0x2604;
inline constexpr UINT kRemoteERQ = 0x2605;
inline constexpr UINT kRemoteERR = 0x2606;
inline constexpr UINT kRemoteFRM = 0x2607;
inline constexpr UINT kRemoteFST = 0x2608;
inline constexpr UINT kRemoteIDN = 0x2609;
inline constexpr UINT kRemoteORG = 0x260B;
inline constexpr UINT kRemotePAL = 0x260C;
inline constexpr UINT kRemotePAN = 0x260D;
inline constexpr UINT kRemotePNW = 0x260E;
inline constexpr UINT kRemotePFS = 0x260F;
inline constexpr UINT kRemoteRCC = 0x2610;
inline constexpr UINT kRemoteRCR = 0x2611;
inline constexpr UINT kRemoteRDD = 0x2612;
inline constexpr UINT kRemoteRDR = 0x2613;
inline constexpr UINT kRemoteREM = 0x2614;
inline constexpr UINT kRemoteRUN = 0x2615;
inline constexpr UINT kRemoteSTP = 0x2616;
inline constexpr UINT kRemoteSTT = 0x2617;
inline constexpr UINT kRemoteSYC = 0x2618;
inline constexpr UINT kRemoteWLD = 0x2619;
inline constexpr UINT kRemoteZOM = 0x261A;
inline constexpr UINT kRemoteZMM = 0x261B;
// Every command by name, in the order above, for the lists that go through
// them all: X(LDC) stands for kRemoteLDC; PFF stands once, for its first number.
// clang-format off
#define MORVANE_REMOTE_COMMANDS(X)                                                         \
  X(LDC) X(SDC) X(LDD) X(SDD) X(EXP) X(LOG) X(REF) X(GAI) X(PRN)                          \
  X(APT) X(CAM) X(CAS) X(CAP) X(COM) X(DIS) X(PSW) X(PFF)                                 \
  X(CAL) X(CHR) X(CUR) X(DSF) X(ERQ) X(ERR) X(FRM) X(FST) X(IDN) X(ORG) X(PAL) X(PAN)     \
  X(PNW) X(PFS) X(RCC) X(RCR) X(RDD) X(RDR) X(REM) X(RUN) X(STP) X(STT) X(SYC) X(WLD)     \
  X(ZOM) X(ZMM)
// clang-format on

// The outside M2 client's commands to the main frame: the message number and
// the first parameter both carry the code, the second the argument; the
// message's result is the answer.
inline constexpr UINT kClientCopySettings = 0x5F4;
inline constexpr UINT kClientStart = 0x5F5;
inline constexpr UINT kClientLiveVideo = 0x5F6;
inline constexpr UINT kClientRealTime = 0x5F7;
inline constexpr UINT kClientBaseline = 0x5F8;
inline constexpr UINT kClientStop = 0x5F9;
inline constexpr UINT kClientUnused1 = 0x5FA;
inline constexpr UINT kClientUnused2 = 0x5FB;
inline constexpr UINT kClientUnregister = 0x5FC;
inline constexpr UINT kClientEndProgram = 0x5FD;
inline constexpr UINT kClientBeamWidthMethod = 0x5FE;
inline constexpr UINT kClientRunning = 0x5FF;
inline constexpr UINT kClientUnused3 = 0x613;
inline constexpr UINT kClientHold = 0x614;
// Sent to the main frame by the M2 runs and the configuration object: a frame
// was kept (the second parameter its number), a run ended; and the control
// bar's signals.
inline constexpr UINT kOfferFrame = 0x6BD;
inline constexpr UINT kOfferRun = 0x6BE;
inline constexpr UINT kClientSignal = 0x6BF;
inline constexpr UINT kClientTablePosition = 0x6C0;
inline constexpr UINT kClientNDValue = 0x6C1;
// The WM_COPYDATA kinds, 1530 to 1554.
inline constexpr ULONG_PTR kCopyConfigFile = 1530;
inline constexpr ULONG_PTR kCopySaveFile = 1531;
inline constexpr ULONG_PTR kCopyND = 1536;
inline constexpr ULONG_PTR kCopyTablePosition = 1537;
inline constexpr ULONG_PTR kCopyLaserLocation = 1538;
inline constexpr ULONG_PTR kCopyZStep = 1539;
inline constexpr ULONG_PTR kCopyZStop = 1540;
inline constexpr ULONG_PTR kCopyZStart = 1541;
inline constexpr ULONG_PTR kCopyFocalLength = 1542;
inline constexpr ULONG_PTR kCopyWaveLength = 1543;
inline constexpr ULONG_PTR kCopyComment = 1544;
inline constexpr ULONG_PTR kCopySerialNumber = 1545;
inline constexpr ULONG_PTR kCopyLaserModel = 1546;
inline constexpr ULONG_PTR kCopyOutlierRemove = 1547;
inline constexpr ULONG_PTR kCopyFittedDivergence = 1548;
inline constexpr ULONG_PTR kCopyKDisplay = 1549;
inline constexpr ULONG_PTR kCopyAfterLens = 1550;
inline constexpr ULONG_PTR kCopyStatistics = 1551;
inline constexpr ULONG_PTR kCopyNumberOfRuns = 1552;
inline constexpr ULONG_PTR kCopyM2Mode = 1553;
inline constexpr ULONG_PTR kCopyBeamWidthMethod = 1554;
// The replies, the first parameter of the registered message to the client.
inline constexpr WPARAM kReplySettings = 0x658;
inline constexpr WPARAM kReplyFrameWritten = 0x659;
inline constexpr WPARAM kReplyNewFrame = 0x65A;
inline constexpr WPARAM kReplyRunFinished = 0x65C;
inline constexpr WPARAM kReplySignal = 0x65D;
inline constexpr WPARAM kReplyTablePosition = 0x65E;
inline constexpr WPARAM kReplyNDValue = 0x65F;
inline constexpr WPARAM kReplyBaseline = 0x660;
inline constexpr WPARAM kReplyConfigLoaded = 0x661;
inline constexpr WPARAM kReplyCopyData = 0x662;

}  // namespace morvane
