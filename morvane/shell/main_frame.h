// ZEVPCFrame: Morvane's main window, a decorated MDI frame around the MDI
// client, with the status bar at its bottom (put there by the application
// object) and the M2 control bar at its top (made here on kCreateM2Toolbar).
// It keeps its placement in the registry value "MainWindow", passes the
// notifications it is offered on to the control bar (as a message and as a
// command), relays palette, focus and motor messages to the MDI client,
// supplies tooltips, and ignores clicks on its frame while the motors
// initialise. Its class name is what a second start looks for. It also
// carries the interface of an outside M2 client (outside_client.cpp).
#pragma once

#include "morvane/shell/shell_client.h"
#include "platform/owl/decorated_frame.h"

class TButtonGadget;
class TConfig;

// The window classes a second start looks for.
inline constexpr const char* kFrameClassName = "ZEVPCFrame";
inline constexpr const char* kStartupClassName = "ZEVPCStartup";

class ZEVPCFrame : public TDecoratedMDIFrame {
 public:
  ZEVPCFrame(const char* title, TResId menu, morvane::ShellClientServices& client, bool trackMenuSelection,
             TModule* module = nullptr);
  ~ZEVPCFrame() override;

  LPCSTR GetClassName() override { return kFrameClassName; }
  void SetupWindow() override;
  void EvCommandEnable(TCommandEnabler& commandEnabler) override;

  // The notifications the frame is offered (and kCreateM2Toolbar, which first makes the
  // control bar); returns 0.
  LRESULT CcUpdateConfig(WPARAM msg, LPARAM lParam);
  void CmUpdateConfig();
  LRESULT CcMotor(WPARAM wParam, LPARAM lParam);
  // A drop sent on by the MDI client (wParam: the drop), taken by the
  // application object as a drop posted to any window of the program.
  LRESULT EvDropFiles(WPARAM drop, LPARAM);

  void EvNCLButtonDown(UINT hitTest, TPoint& point);
  void EvMove(TPoint& clientOrigin);
  void EvSize(UINT sizeType, TSize& size);
  void EvSetFocus(HWND hWndLostFocus);
  void EvPaletteChanged(HWND hWndPalChg);

  // The outside M2 client (outside_client.cpp): its registration (answer 1
  // while a measurement runs), its commands (the answer; -1 without a
  // registered client) and its WM_COPYDATA commands, carried out only for
  // the registered client's window.
  LRESULT SetupQuorveldData(WPARAM code, LPARAM window);
  LRESULT CommandM2(WPARAM code, LPARAM argument);
  LRESULT EvCopyData(WPARAM sender, LPARAM data);

  TWindow* GetM2Toolbar() const { return M2Toolbar; }

  morvane::ShellClientServices* Client;
  TWindow* M2Toolbar = nullptr;  // a child window: the frame owns it

 private:
  TConfig* Config() const { return Client ? Client->GetConfig() : nullptr; }
  // Writes "MainWindow" with `state` and the creation attributes.
  void WritePlacement(int state);
  // A run goes, or a start promised to the outside client waits to begin.
  bool MeasurementRuns() const;
  // The start and stop rule (run_rule.h) with the capture's video input.
  bool RunMayStart() const;
  bool RunMayStop() const;
  // The motors start or the table moves: live video and real time wait (as
  // they do while a run goes or a promised one waits to begin).
  bool MotorsBusy() const;
  TButtonGadget* BarButton(int id) const;
  bool PressBarButton(int id, bool down);
  bool BarButtonDown(int id) const;
  // CommandM2's longer commands.
  LRESULT CopySettingsM2(TConfig* config);
  LRESULT BaselineM2(TConfig* config);
  LRESULT StopM2(HWND client);
  LRESULT OfferM2(WPARAM code, int frame, TConfig* config);
  // Frame `frame` into the client's block: the run update, or the live one.
  void WriteFrameUpdate(int frame, bool runUpdate);
  static void CloseOutsideClient();

  DECLARE_RESPONSE_TABLE(ZEVPCFrame);
};
