// ZEVPCMDIClient: the MDI client window of Morvane's main frame and the owner
// of every measurement object of the process. Init builds the configuration
// object, the frame store, the computations, the pass/fail tests and the
// first capture object; the client then relays every notification posted to
// it to those objects and windows (the hub), routes capture messages and
// commands to the current capture object, manages the child windows, and
// answers the File, Options and factory commands and the remote commands.
//
//   auto* client = new ZEVPCMDIClient(module);   // owned by the main frame
//   client->Init(statusBar, exePath);
//   client->BeamNew(); client->ResultsNew(); client->TiltRotateNew();
//
// One source file per area: mdi_client.cpp (graph, lifetimes, closing),
// instance_table.cpp (the shared table "M2Handle"), hub.cpp (relay and
// response table), capture_routing.cpp, console_companion.cpp, children.cpp,
// file_commands.cpp, options.cpp (options, factory, lock, enablers),
// remote_reception.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "morvane/config/config_services.h"
#include "morvane/config/neighbours.h"
#include "morvane/records/messages.h"
#include "platform/grabber_wire/grabber_records.h"
#include "morvane/records/settings_records.h"
#include "morvane/shell/shell_client.h"
#include "platform/owl/mdi_client.h"
#include "platform/owl/printer.h"

class TBeam;
class TBeam2D;
class TBottomStatusBar;
class TMDIChild;
class TCapture;
class TComputations;
class TConfig;
class TFrameBuffer;
class TLogging;
class TPassFail;
class TRemote;
class TResults;
class M2PlotWindow;
class TCommandEnabler;

class ZEVPCMDIClient : public TMDIClient, public morvane::ShellClientServices, public morvane::MDIClientServices {
 public:
  // The window object only: no measurement object, no window yet.
  explicit ZEVPCMDIClient(TModule* module = nullptr);
  ~ZEVPCMDIClient() override;
  ZEVPCMDIClient(const ZEVPCMDIClient&) = delete;
  ZEVPCMDIClient& operator=(const ZEVPCMDIClient&) = delete;

  // ShellClientServices
  TMDIClient& ClientWindow() override { return *this; }
  void Init(TBottomStatusBar* statusBar, const char* exePath) override;
  TConfig* GetConfig() const override;
  void BeamNew() override;
  void ResultsNew() override;
  void TiltRotateNew() override;
  void MakeLUT() override;
  void LoadFiles(TIBagAsVector<TFileDroplet>& files) override;
  bool SaveFrames(LoadSaveStruct& save) override;
  bool CheckBaseline(bool closeShutter) override;
  bool CaptureVideoInput() const override;
  morvane::shell::SurfacePicture BeamPicture() const override;
  morvane::shell::SurfacePicture PlotPicture() const override;

  // MDIClientServices
  HWND ClientHandle() const override { return GetHandle(); }

  TCapture* GetCapture() const { return Capture.get(); }
  TFrameBuffer* GetFrameBuffer() const { return FrameBuffer.get(); }

  // The receivers of the relay, in the order it offers them a notification;
  // null where the object does not exist.
  static constexpr std::size_t kRelayReceivers = 11;
  std::array<TEventHandler*, kRelayReceivers> RelayReceivers() const;

  bool CanClose() override;
  bool IdleAction(long idleCount) override;
  void SetupWindow() override;
  void TileChildren(int action = MDITILE_VERTICAL) override;
  void ArrangeIcons() override;

  // The hub (hub.cpp).
  LRESULT CcUpdateConfig(WPARAM wParam, LPARAM lParam);
  LRESULT SetActiveBeam(WPARAM wParam, LPARAM lParam);

  // Capture routing (capture_routing.cpp) and the camera console
  // (console_companion.cpp).
  LRESULT CcCapture(WPARAM wParam, LPARAM lParam);
  void CmCapture(UINT id);
  LRESULT CcHeliVexNewFrame(WPARAM wParam, LPARAM lParam);
  LRESULT CcHeliClose(WPARAM wParam, LPARAM lParam);
  LRESULT CcCloseRefused(WPARAM wParam, LPARAM lParam);
  static uint32_t bswap(uint32_t value);

  // File commands (file_commands.cpp).
  void CmFileOpen();
  void CmFileSaveAs();
  void CmFileSaveFROG();
  void CmFileExportImage();
  void CmFileSaveConfig();
  void CmFileRestoreConfig();
  void CmFileSaveConfigOnExit();
  void CmFileSetReference();
  void CmFileLoadGain();
  void CmFileSaveGainAs();
  void CmFileLogging();
  void CmFilePrint();
  void CmFilePrintDlg();
  void CmFilePrinterSetup();

  // Options, factory, configuration lock and enablers (options.cpp).
  void CmOptions(UINT id);
  void CmFactory(UINT id);
  void CeMainMenu(TCommandEnabler& ce);
  void CeFile(TCommandEnabler& ce);
  void CeOptions(TCommandEnabler& ce);
  void CeFactory(TCommandEnabler& ce);

  // Remote-command reception (remote_reception.cpp): one handler per command.
  LRESULT CcRemote(UINT msg, HANDLE mapping, LPARAM value);
#define MORVANE_REMOTE_HANDLER(name) LRESULT CcRemote##name(WPARAM wParam, LPARAM lParam);
  MORVANE_REMOTE_COMMANDS(MORVANE_REMOTE_HANDLER)
#undef MORVANE_REMOTE_HANDLER

  // Window messages (children.cpp).
  void EvSize(UINT sizeType, TSize& size);
  void EvParentNotify(UINT event, UINT childHandleOrX, UINT childIdOrY);
  void EvTimer(UINT id);
  void EvPaletteChanged(HWND hwnd);
  LRESULT EvDropFiles(WPARAM drop, LPARAM);  // WM_DROPFILES

 private:
  // Fields in the order of the class's data model; child windows belong to
  // the window tree, the rest is owned here.
  TMDIChild* TiltRotate = nullptr;  // the tilt/rotate window (a TTiltRotate)
  TResults* Results = nullptr;
  TBeam* Beam = nullptr;  // the active beam window: Beam2d or Beam3d
  TBeam2D* Beam2d = nullptr;
  TBeam* Beam3d = nullptr;  // the 3-D beam window (a TBeam3D)
  M2PlotWindow* PlotWindow = nullptr;
  std::unique_ptr<TFrameBuffer> FrameBuffer;
  std::unique_ptr<TRemote> Config;  // the one configuration object
  std::unique_ptr<TCapture> Capture;
  std::unique_ptr<TComputations> Computations;
  morvane::LoggingServices* Logging = nullptr;  // the logging object, as the relay and commands see it
  std::unique_ptr<TLogging> LoggingObject;      // and its owner
  std::unique_ptr<TPassFail> PassFailObj;
  TBottomStatusBar* StatusBar = nullptr;  // the main frame's, not owned

  CameraStruct Camera{};
  CameraSpecialStruct CameraSpecial{};
  // The camera window the beam window was last laid out for: kCameraSpecialChanged comes
  // before its kCameraChanged and has refreshed CameraSpecial by then.
  CameraSpecialStruct LaidCameraSpecial{};
  CaptureStruct CaptureS{};
  DisplayStruct Display{};
  M2Struct M2{};
  MiscStruct Misc{};

  bool waitIdle = false;
  bool doClose = false;
  // Shows "You must stop running before exit." once per refused close.
  void ReportRefusedClose();

  // The camera console's side of Init, CcCapture and CanClose
  // (console_companion.cpp): subscribe (and take the camera's serial number),
  // start and stop its delivery, drop the subscription.
  void HeliVexSubscribe();
  void HeliVexStart();
  void HeliVexStop();
  void HeliVexDrop();

  uint32_t LastHeli3Tick = 0;
  int32_t LastHeli3Rec = 0;
  tagCaptureInfo CaptureHelivexInfo{};
  std::unique_ptr<unsigned char[]> CaptureHelivexBuffer;  // 31,744 bytes, the console's frame memory

  // --- The graph and the hub (mdi_client.cpp, hub.cpp, capture_routing.cpp).
  // A capture object of `kind` through the neighbours' maker; a plain
  // TCapture for a kind the maker does not build.
  std::unique_ptr<TCapture> MakeCapture(morvane::CaptureKind kind, bool videoInput);
  // Replaces the capture object when the new M2 settings ask for another kind.
  void RecreateCapture(const M2Struct& m2);
  // The client's follow-ups of the relayed settings notifications.
  void CameraChanged();
  void CaptureChanged();
  void DisplayChanged();
  void LockChanged(LPARAM state);
  // Re-lays the active beam window after a camera change.
  void RelayBeamWindow();

  // --- Child windows (children.cpp).
  // Creates `child` with its placement and shows it.
  void MakeChildWindow(TWindow* child, const TWindowAttr& placement, int show);
  // The view BeamView2D names becomes the active beam window, taking over the
  // other one's state.
  void SwitchBeam(TBeam* next, TBeam* previous);
  // Shows the tilt/rotate window while the 3-D view is the active one.
  void ShowTiltRotate();
  // Applies the registry's "BeamWindow" placement to the active beam window.
  void ApplyBeamWindowPlacement(const char* value);
  // Offers WM_TIMER `id` to a handler object.
  static void OfferTimer(TEventHandler* handler, UINT id);

  friend struct ClientTestPeer;  // the tests' view of the fields

  // The File, Options and factory commands' own (file_commands.cpp,
  // options.cpp).
  TWindow* MainWindowObject() const;
  HMENU MainMenu() const;
  // Toggles the check mark of menu item `id` of the main menu and returns the
  // new state; `current` stands for the mark when the menu lacks the item.
  bool ToggleMenuCheck(UINT id, bool current);
  // Runs a settings dialog owned by the main window; true on OK.
  bool RunSettingsDialog(int resource, TPrinter* printer = nullptr);
  // The export with its progress window: `mode` true for the FROG file.
  void ExportRun(bool mode);
  // The application object's printer, made on first use.
  TPrinter& ApplicationPrinter();
  // One job of the print; its file is added to PrintedFiles. False when it
  // failed (the printer has told why).
  bool PrintPage(TPrinter& printer, const char* title, bool printFrame);
  void RepaintBeam();
  std::vector<std::filesystem::path> PrintedFiles;  // the files of the print in progress
  // What the file commands show when an operation threw.
  void ReportCommandFailure();
  std::unique_ptr<TPrinter> OwnPrinter;  // the printer when there is no application object of the program's

  DECLARE_RESPONSE_TABLE(ZEVPCMDIClient);
};

namespace morvane::client {

// Offers message `msg` (id 0) to `receiver` and, when its table lists it,
// dispatches it with (wParam, lParam); false for a null receiver or one that
// does not list it.
bool OfferMessage(TEventHandler* receiver, UINT msg, WPARAM wParam, LPARAM lParam);
// The same for the command `id`.
bool OfferCommand(TEventHandler* receiver, UINT id, WPARAM wParam, LPARAM lParam);

// Moves a child window to its place and makes that its creation attributes:
// a beam window's restored sizing moves it back to them, and the results
// window's pane is what the beam window's leave.
void PlaceChild(TWindow& window, int x, int y, int w, int h, bool repaint);
void PlaceChild(TWindow& window, const TWindowAttr& place, bool repaint);

// The capture object that Init makes first: the automatic run for M2Mode 1,
// the manual one for every other value.
CaptureKind FirstCaptureKind(const M2Struct& m2);
// Whether new M2 settings call for another capture object (M2Mode, RealTime
// or LiveVideo changed), and which.
bool CaptureKindChanges(const M2Struct& before, const M2Struct& after);
CaptureKind CaptureKindFor(const M2Struct& m2);

}  // namespace morvane::client
