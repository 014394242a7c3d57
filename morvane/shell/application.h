// DORUVAro: Morvane's application object. It builds the main frame around
// the MDI client with the status bar at its bottom, runs the start sequence
// behind the splash window (the measurement objects, the M2 control bar, the
// caption, the first child windows), and while the program runs sees every
// message of the GUI thread before it is dispatched: What's-This help,
// commands refused while the motors initialise, captured-frame messages held
// back for the idle time, bursts of outside messages cut to their last, the
// maintenance and navigation keys. It also answers the Help menu, files
// dropped on the main window or handed over through "FileDrop", and a change
// of the default printer.
//
//   DORUVAro app;            // reads the registry
//   int status = app.Run();  // InitInstance, then the message loop
#pragma once

#include <memory>
#include <string>

#include "morvane/shell/shell_client.h"
#include "platform/owl/application.h"
#include "platform/owl/printer.h"
#include "platform/win/drop_files.h"
#include "platform/win/message.h"

class TBottomStatusBar;
class TConfig;
class ZEVPCFrame;

// The registry key of the program's settings (current user).
inline constexpr const char* kProgramKey = "SOFTWARE\\Quorveld\\ZevM2";

// Resources the shell uses.
inline constexpr int kMainMenu = 10000;
inline constexpr int kFactoryMenu = 10700;
inline constexpr int kAboutDialog = 22000;
inline constexpr int kFrameIcon = 22100;
inline constexpr int kSplashBitmap = 21900;
inline constexpr int kHelpCursor = 24000;

class DORUVAro : public TApplication {
 public:
  DORUVAro();
  ~DORUVAro() override;

  bool CanClose() override;
  bool IdleAction(long idleCount) override;
  bool ProcessAppMsg(MSG& msg) override;
  void InitInstance() override;
  void InitMainWindow() override;

  // The composed caption of the main window (set by InitInstance).
  const std::string& GetTitle() const { return Title; }
  // The configuration object, once the MDI client built it.
  TConfig* GetConfig() const;

  ZEVPCFrame* mdiFrame = nullptr;
  morvane::ShellClientServices* mdiClient = nullptr;
  // The current printer: made by the first print command, replaced when the
  // default printer changes.
  std::unique_ptr<TPrinter> Printer;
  int SaveCmdShow = 0;
  std::string HelpFileName;
  bool HelpState = false;
  bool ContextHelp = false;
  HCURSOR HelpCursor = nullptr;  // the What's-This cursor while the mode is on
  std::string Title;
  std::string EXEPath;  // ends in a separator
  TBottomStatusBar* StatusBar = nullptr;
  // Held-back captured-frame messages; a slot is empty while its message is 0.
  MSG CaptureMessage[3]{};
  // The outside client's promised start met the motors busy: it is posted
  // again once they are still.
  bool HeldStart = false;

  // The Help menu.
  void CmHelpContents();
  void CmHelpUsing();
  void CmHelpSearch();
  void CmHelpAbout();
  void CmHelpManual();
  // Names waiting in the shared memory "FileDrop" (wParam: their count + 1).
  LRESULT CcFileDrop(WPARAM count, LPARAM);
  void EvDropFiles(HDROP drop);
  void EvWinIniChange(char* section);

  // Where the remote command prompt writes its command: below the program
  // folder (see RemoteCommand).
  std::string RemoteCommandFile() const;
  // Removes the factory menu from the main menu when it is shown there (and
  // clears the factory flags IntGain, VxDError and PanZoom), else appends it:
  // the maintenance key and the MDI client's factory password.
  void ToggleFactoryMenu();

 private:
  HWND ClientHandle() const;
  // The steps of ProcessAppMsg.
  bool PreCommand(MSG& msg);
  bool PreKeyDown(MSG& msg);
  void SetContextHelp(bool on);
  bool RemoteCommand();
  void DeferCaptureMessage(const MSG& msg, UINT replacement);
  // Files named by a drop or by "FileDrop": a configuration restores, anything
  // else goes to the frame store.
  void TakeFiles(TIBagAsVector<TFileDroplet>& files);

  DECLARE_RESPONSE_TABLE(DORUVAro);
};

// The running application object, or null.
DORUVAro* GetShellApplication();
