// DORUVAro: construction, the main window and the start sequence, closing.
#include "morvane/shell/application.h"

#include <cstdio>
#include <cstring>

#include "morvane/config/config.h"
#include "morvane/controls/edit_sizes.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "morvane/shell/main_frame.h"
#include "morvane/shell/resources.h"
#include "morvane/shell/shell_values.h"
#include "morvane/shell/start_rules.h"
#include "morvane/shell/startup_window.h"
#include "morvane/status/status_bar.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/layer_home.h"
#include "platform/win/paint.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/send.h"
#include "platform/win/shell.h"
#include "platform/win/system_info.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace {

// Set by the constructor and cleared by the destructor, so GetShellApplication answers null
// outside the object's lifetime.
DORUVAro* running_application = nullptr;

// A DWORD value of the open key, only when present.
void ReadDword(HKEY key, const char* name, std::int32_t& value) {
  // The caller's value stays as it was when the entry is missing or is not exactly four bytes
  // long, so callers put their default in it first.
  DWORD data = 0, size = sizeof data, type = 0;
  if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size) == ERROR_SUCCESS &&
      size == sizeof data) {
    value = static_cast<std::int32_t>(data);
  }
}

// The key of the program's settings, or in companion mode its subkey named
// after the camera's serial number.
std::string SettingsKey() {
  // The serial number is padded to at least four digits: 42 gives the subkey "\0042". The buffer
  // also holds the longest int with its sign.
  std::string key = kProgramKey;
  if (morvane::GetHeliVex3()) {
    char serial[16];
    std::snprintf(serial, sizeof serial, "\\%.4d", static_cast<int>(morvane::GetHeliVex3Serial()));
    key += serial;
  }
  return key;
}

}  // namespace

DEFINE_RESPONSE_TABLE1(DORUVAro, TApplication)
EV_COMMAND(morvane::CM_HELPCONTENTS, CmHelpContents), EV_COMMAND(morvane::CM_HELPUSING, CmHelpUsing),
    EV_COMMAND(morvane::CM_HELPSEARCH, CmHelpSearch), EV_COMMAND(morvane::CM_HELPABOUT, CmHelpAbout),
    EV_COMMAND(morvane::CM_HELPMANUAL, CmHelpManual), EV_MESSAGE(morvane::kFileDrop, CcFileDrop), END_RESPONSE_TABLE;

DORUVAro* GetShellApplication() { return running_application; }

// The demo interval starts at 0 and changes only if the key opens and holds "Demo"; "HotKeys"
// likewise keeps its present value when absent. Both are read from the program's own key, even in
// companion mode, whereas the window's place is read from SettingsKey.
DORUVAro::DORUVAro() : TApplication("") {
  running_application = this;
  morvane::SetDemoInterval(0);
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    std::int32_t demo = 0;
    ReadDword(key, "Demo", demo);
    morvane::SetDemoInterval(demo);
    ReadDword(key, "HotKeys", morvane::shell::Values().HOTKEYS);
    RegCloseKey(key);
  }
  EXEPath = winlayer::ProgramDir().string();
  // The later paths are made by plain appending, as with "help/m2_help.hlp" below, so the folder
  // must end in a separator.
  if (EXEPath.empty() || EXEPath.back() != '/') EXEPath += '/';
  HelpFileName = EXEPath + "help/m2_help.hlp";
}

DORUVAro::~DORUVAro() {
  // The printer object was made with this application as its argument, so it is released while the
  // application is still whole.
  Printer.reset();
  if (running_application == this) running_application = nullptr;
}

TConfig* DORUVAro::GetConfig() const { return mdiClient ? mdiClient->GetConfig() : nullptr; }

// The help viewer is told to quit only once the base class agrees to close, and only if the last
// Help command recorded in HelpState that help was shown.
bool DORUVAro::CanClose() {
  const bool can = TApplication::CanClose();
  if (can && HelpState) {
    WinHelp(MainWindow ? MainWindow->GetHandle() : nullptr, HelpFileName.c_str(), HELP_QUIT, 0);
  }
  return can;
}

// Called from TApplication::InitInstance. The client is made before the frame because the frame's
// constructor takes it, and the status bar after the frame it is inserted in. The show command is
// set aside in SaveCmdShow, for InitInstance to use at its end.
void DORUVAro::InitMainWindow() {
  // The frame is made hidden and shown at the end of the start sequence.
  SaveCmdShow = nCmdShow;
  nCmdShow = 0;
  // A hidden start (0) and a minimised, inactive one are kept; every other request becomes a
  // normal window. Whether the frame opens maximised is then decided by the saved placement below.
  if (SaveCmdShow != 0 && SaveCmdShow != SW_SHOWMINNOACTIVE) SaveCmdShow = SW_SHOWNORMAL;

  mdiClient = morvane::MakeShellClient(this);
  mdiFrame = new ZEVPCFrame(Title.c_str(), TResId(), *mdiClient, true, this);

  // A first start has no saved place: the frame takes seven eighths of the
  // screen, centred, so the status bar's fields fit, and on a 5:4 screen the
  // results beside the square plot (as high as the client) keep room for
  // their units and their rows.
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // One sixteenth is left free on each side: on a 1600 by 900 screen the frame starts at 100, 56
  // and measures 1400 by 787.
  mdiFrame->Attr.X = screenWidth / 16;
  mdiFrame->Attr.Y = screenHeight / 16;
  mdiFrame->Attr.W = screenWidth * 7 / 8;
  mdiFrame->Attr.H = screenHeight * 7 / 8;

  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, SettingsKey().c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    char text[64] = "";
    DWORD size = sizeof text, type = 0;
    if (RegQueryValueEx(key, "MainWindow", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size) == ERROR_SUCCESS) {
      // Registry data need not end in a zero, so the last byte is forced to one before parsing.
      // The place computed above goes to ParsePlacement as its fallback.
      text[sizeof text - 1] = '\0';
      const morvane::shell::Placement placement = morvane::shell::ParsePlacement(
          text, {0, mdiFrame->Attr.X, mdiFrame->Attr.Y, mdiFrame->Attr.W, mdiFrame->Attr.H});
      mdiFrame->Attr.X = placement.x;
      mdiFrame->Attr.Y = placement.y;
      mdiFrame->Attr.W = placement.width;
      mdiFrame->Attr.H = placement.height;
      if (placement.state == 2 && SaveCmdShow != SW_SHOWMINNOACTIVE) SaveCmdShow = SW_SHOWMAXIMIZED;
    }
    RegCloseKey(key);
  }

  mdiFrame->SetBkgndColor(TColor::SysAppWorkspace);
  mdiFrame->AssignMenu(kMainMenu);

  // The measured edit-field sizes go into the shared shell values, where other windows can read
  // them.
  morvane::shell::ShellValues& values = morvane::shell::Values();
  const morvane::EditSizes sizes = morvane::MeasureEditSizes();
  values.IntWidth = sizes.IntEditSize.cx;
  values.IntHeight = sizes.IntEditSize.cy;
  values.DblWidth = sizes.DblEditSize.cx;
  values.DblHeight = sizes.DblEditSize.cy;
  values.SpinWidth = 16;
  values.SpinHeight = 24;

  StatusBar = new TBottomStatusBar(mdiFrame);
  mdiFrame->Insert(*StatusBar, TDecoratedFrame::Bottom);

  SetMainWindow(mdiFrame);
  mdiFrame->SetMenuDescr(TMenuDescr(kMainMenu));
  EnableBWCC(true);
}

// The order matters: the splash window is painted at once because no message loop runs yet, the
// base class then builds the hidden frame, the client is initialised, and the child windows are
// made before the frame is shown.
void DORUVAro::InitInstance() {
  auto splash = std::make_unique<TStartup>();
  splash->Create();
  ::UpdateWindow(splash->GetHandle());

  TApplication::InitInstance();
  // On a failed start the splash object is released by its unique_ptr on the way out.
  if (Status != 0 || !mdiFrame) return;

  mdiClient->Init(StatusBar, EXEPath.c_str());
  TConfig* config = GetConfig();
  if (config) config->SetHelpFileName(HelpFileName.c_str());
  const HWND frame = mdiFrame->GetHandle();
  ::SendMessage(frame, morvane::kCreateM2Toolbar, morvane::kCreateM2Toolbar, 0);

  morvane::shell::CaptionParts parts;
  // Without a configuration the caption is still composed, from the default parts and the values
  // set below.
  if (config) {
    const MiscStruct misc = config->GetMisc();
    parts.board_model = misc.FrameGrabberModel;
    parts.digital_camera = misc.OptionDigitalCamera;
    parts.four_camera = misc.Option4Camera;
    parts.config_file = misc.ConfigFileName;
  }
  parts.demo = morvane::GetDemoInterval();
  parts.companion = morvane::GetHeliVex3();
  parts.serial = morvane::GetHeliVex3Serial();
  parts.version = morvane::shell::kProductVersion;
  parts.copyright = morvane::shell::kLegalCopyright;
  Title = morvane::shell::ComposeCaption(parts);
  mdiFrame->SetCaption(Title.c_str());

  mdiClient->BeamNew();
  mdiClient->ResultsNew();
  mdiClient->TiltRotateNew();
  mdiClient->MakeLUT();
  DragAcceptFiles(frame, TRUE);
  // The show command kept by InitMainWindow is put back and used now that the children exist; the
  // splash goes only after the frame is up.
  nCmdShow = SaveCmdShow;
  mdiFrame->ShowWindow(SaveCmdShow);
  splash->Destroy();
  splash.reset();
  ::SendMessage(frame, morvane::kMainWindowShown, morvane::kMainWindowShown, 0);

  // Names that CcFileDrop received before a configuration existed were left in this shared list;
  // they are taken up here.
  TakeFiles(morvane::shell::Files());
}
