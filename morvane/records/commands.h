// The ids of Morvane's menu commands, their hint texts and the resources that
// carry them, in one place: the menus, the string table, the response tables
// and the command enablers all name them from here.
//
//   EV_COMMAND(morvane::CM_FILEOPEN, CmFileOpen),
//   {MF_STRING, morvane::CM_FILEOPEN, "&Load..."},
#pragma once

#include "platform/win/kernel/windef.h"

namespace morvane {

// The File menu.
inline constexpr UINT CM_FILEOPEN = 10001;
inline constexpr UINT CM_FILESAVEAS = 10002;
inline constexpr UINT CM_FILESAVEFROG = 10003;
inline constexpr UINT CM_FILEEXPORTIMAGE = 10004;
inline constexpr UINT CM_FILESAVECONFIG = 10005;
inline constexpr UINT CM_FILERESTORECONFIG = 10006;
inline constexpr UINT CM_FILESAVECONFIGONEXIT = 10007;
inline constexpr UINT CM_FILESETREFERENCE = 10008;
inline constexpr UINT CM_FILELOGGING = 10009;
// The gain frame with its progress window, the same without one (outside
// programs).
inline constexpr UINT CM_FILEGENERATEGAIN = 10010;
inline constexpr UINT CM_FILEGENERATEGAINREMOTE = 10011;
inline constexpr UINT CM_FILELOADGAIN = 10012;
inline constexpr UINT CM_FILESAVEGAINAS = 10013;
inline constexpr UINT CM_FILEPRINT = 10020;
inline constexpr UINT CM_FILEPRINTERSETUP = 10021;
inline constexpr UINT CM_FILEPRINTDLG = 10022;
// The File menu's last item.
inline constexpr UINT CM_EXIT = 24310;

// The Options menu; the configuration object answers the camera, capture and
// M2 dialogs, the MDI client the password entry.
inline constexpr UINT CM_OPTIONSAPERTURE = 10101;
inline constexpr UINT CM_OPTIONSCAMERA = 10102;
inline constexpr UINT CM_OPTIONSCAPTURE = 10103;
inline constexpr UINT CM_OPTIONSCOMPUTATIONS = 10105;
inline constexpr UINT CM_OPTIONSDISPLAY = 10106;
inline constexpr UINT CM_OPTIONSM2 = 10108;
// "&Password...", checked while the configuration is locked.
inline constexpr UINT CM_OPTIONSPASSWORD = 10109;
// Six more Options commands that nothing answers.
inline constexpr UINT CM_OPTIONSSPARE_FIRST = 10150;
inline constexpr UINT CM_OPTIONSSPARE_LAST = 10155;

// The run commands: the menu's Start/Stop toggles; the capture object posts
// the other two to the MDI client as WM_COMMAND when a run starts or stops,
// and the client routes them back to it.
inline constexpr UINT CM_RUNSTOP = 10400;
inline constexpr UINT CM_RUNSTARTED = 10401;
inline constexpr UINT CM_RUNSTOPPED = 10402;
// The baseline calibration of the factory menu.
inline constexpr UINT CM_AUTOCALIBRATE = 10403;
// The Start/Stop item's texts (string resources) while stopped and while a
// calibration runs.
inline constexpr UINT kStartText = 10450;
inline constexpr UINT kStopText = 10451;
// The M² menu's and control bar's motor initialisation.
inline constexpr UINT CM_INITMOTORS = 10500;

// The factory menu's items.
inline constexpr UINT CM_FACTORYINTGAIN = 10701;
inline constexpr UINT CM_FACTORYVXDERROR = 10702;
inline constexpr UINT CM_FACTORYIGNOREAVERAGE = 10703;
inline constexpr UINT CM_FACTORYSAVECONFIG = 10704;
inline constexpr UINT CM_FACTORYBASELINEOFF = 10705;
inline constexpr UINT CM_FACTORYCHOPNEGATIVE = 10706;
inline constexpr UINT CM_FACTORYTEST = 10707;

// The Help menu's commands and What's-This help (whose number is also the
// message kContextHelpOn that tells the windows it is on).
inline constexpr UINT CM_HELPCONTENTS = 2001;
inline constexpr UINT CM_HELPUSING = 2002;
inline constexpr UINT CM_HELPSEARCH = 2003;
inline constexpr UINT CM_HELPABOUT = 2009;
inline constexpr UINT CM_HELPMANUAL = 2010;
inline constexpr UINT CM_CONTEXTHELP = 13067;

// The 2-D and 3-D view toggles of the M2 control bar.
inline constexpr UINT CM_BEAMVIEW2D = 16009;
inline constexpr UINT CM_BEAMVIEW3D = 16010;

// The string shown when a file command ends by a failure of the operation
// itself.
inline constexpr UINT kFileFailedText = 32761;

}  // namespace morvane

namespace morvane::m2_toolbar {

// The ids of the M2 control bar's controls and commands: the bar, the
// outside M2 client that presses its buttons, and the motor code that posts the
// end of a move as the bar's Enter (kFieldEnter) with kMoveEnded.
enum : int {
  kBeamView = CM_BEAMVIEW3D,  // 2-D/3-D toggle (down: 3-D)
  kBeamView2D = CM_BEAMVIEW2D,
  kBar = 17500,  // the bar itself, for the context help
  kVSyncLamp = 17501,
  kZLocation = 17502,
  kNDValue = 17503,
  kNDSpin = 17504,
  kWheelA = 17505,
  kWheelASpin = 17506,
  kWheelB = 17507,
  kWheelBSpin = 17508,
  kRealTime = 17509,
  kLiveVideo = 17510,
  kExclude = 17511,
  kNearLimit = 17520,
  kStepNear = 17521,
  kStopMove = 17522,
  kStepFar = 17523,
  kFarLimit = 17524,
  kMoveEnded = 17525,
  kLaserModel = 17001,
  kSerialNumber = 17002,
  kComment = 17003,
  kPrint = CM_FILEPRINT,
  kSaveConfig = 13093,
  kInitMotors = CM_INITMOTORS,
};

}  // namespace morvane::m2_toolbar
