// TM2Toolbar: the M² control bar along the top of the main frame. One row of
// controls moves the translation table (typed location in mm, near and far
// limit, one scan step nearer or farther, stop), chooses the filter-wheel
// combination (typed ND value, ND spin, typed wheel slots), switches real
// time and live video, excludes the current frame from the fit, prints, and
// takes the laser's model, serial number and a comment.
//
// The bar owns the two motor axes (table_motor.h, wheel_motor.h): it makes
// them on its first paint, starts them (InitMotors, with the fall-backs to
// manual mode when an axis is missing or uncalibrated) and is the way the
// rest of the program moves the table and the wheels (SetZ, SetND,
// SetShutter). It keeps copies of the M² and display settings and refreshes
// them on the configuration's notifications, which the main frame passes on
// to it.
//
//   auto* bar = new TM2Toolbar(config, frame, Horizontal, new TGadgetWindowFont(10));
//   frame->Insert(*bar, TDecoratedFrame::Top);
//   ...
//   bar->SetZ(12350, true);   // steps; false when outside the table's range
//
// Its buttons send their commands to the bar itself; a command the bar does
// not carry out (print, CM_FILEPRINT) goes on to the frame. Everything runs on the
// GUI thread; motor waits pump messages, so commands and notifications may
// arrive in the middle of another command (WaitY keeps the wheel commands
// from nesting, the enabling rules the table commands). The bar refuses to
// close while one of its waits runs and closes the frame once it has ended.
#pragma once

#include <vector>

#include "morvane/config/config_services.h"
#include "morvane/controls/edit_sizes.h"
#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "morvane/records/settings_records.h"
#include "platform/owl/button_gadget.h"
#include "platform/owl/gdi_objects.h"
#include "platform/owl/status_bar.h"

class TConfig;
class TDblEdit;
class TIntEdit;
class TIntSpin;
class TMotorX;
class TMotorY;
class TStatic;
class TTEdit;

namespace morvane::m2_toolbar {

// The ids of the bar's controls and commands are in records/commands.h.

// Sent to the main window after a table move (lParam: whole mm) and after a
// typed ND value (lParam: ND x 100), for an outside M² client.
inline constexpr UINT kTableMoved = morvane::kClientTablePosition;
inline constexpr UINT kNDChanged = morvane::kClientNDValue;
// The Motor1 library's messages: searching (lParam: the device's text),
// controller error, controller back.
inline constexpr UINT kMotorSearching = morvane::kMotorSearching;
inline constexpr UINT kMotorError = morvane::kMotorControllerError;
inline constexpr UINT kMotorBack = morvane::kMotorControllerBack;

// The registry value that shows the motor controls in manual mode too.
inline constexpr char kManualMotorValue[] = "ManualMotor";

}  // namespace morvane::m2_toolbar

class TM2Toolbar : public TControlBar, public morvane::M2ToolbarServices {
 public:
  TM2Toolbar(TConfig* config, TWindow* parent, TTileDirection direction = Horizontal, TFont* font = nullptr,
             TModule* module = nullptr);
  ~TM2Toolbar() override;

  bool IdleAction(long idleCount) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  void SetupWindow() override;
  void EvCommandEnable(TCommandEnabler& ce) override;
  LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  bool CanClose() override;
  LPCSTR GetClassName() override { return "M2Toolbar"; }

  void Remake(bool constructor);
  void SetValues();
  void InitMotors(bool calibrate, bool initX, bool releaseX, bool initY) override;
  void InitMotorX(M2Struct& m2, bool calibrate, bool releaseX);
  void InitMotorY(M2Struct& m2, bool calibrate);

  // The table to `zlocstep` steps, as typed into the location field (to
  // 0.01 mm); false when there is no field or the target is outside its
  // range. With `wait` it returns once the move has ended and a further
  // second has passed (false when the table did not stand in time).
  bool SetZ(int zlocstep, bool wait) override;
  // The wheels: to the entry for ND `nd` as if typed, to entry `index` of the
  // ND list, to the entry of a slot pair, or to the closed-beam entry from
  // entry `index`.
  void SetND(double nd) override;
  void SetND(int index) override;
  void SetND(int wheelA, int wheelB);
  void SetShutter(int index) override;
  void EnableTableButtons() override;
  void EndLiveVideo() override;

  bool GetDeviceError() override { return DeviceError; }
  TMotorX* GetMotorX() const { return MotorX; }
  bool isMotorXInstalled() override;
  bool isMotorYInstalled();
  bool isMotorXCalibrated() const { return isCalibratedX; }
  bool isMotorYCalibrated() const { return isCalibratedY; }
  int GetMotorXControllerType() override;
  bool GetWaitMove() override { return WaitMove || WaitHome; }
  HWND GetHandle() const override { return TWindow::GetHandle(); }
  void UpdateWindow() override { TWindow::UpdateWindow(); }

  // Handlers.
  void EvButton(UINT id);
  LRESULT EvReturn(WPARAM id, LPARAM lParam);
  LRESULT CcUpdateConfig(WPARAM msg, LPARAM lParam);
  LRESULT CcCaptureVSync(WPARAM msg, LPARAM lParam);
  // The Motor1 library's messages (wParam: the message number).
  LRESULT CcMotorSearching(WPARAM wParam, LPARAM lParam) {
    return CcMotor(morvane::m2_toolbar::kMotorSearching, wParam, lParam);
  }
  LRESULT CcMotorError(WPARAM wParam, LPARAM lParam) {
    return CcMotor(morvane::m2_toolbar::kMotorError, wParam, lParam);
  }
  LRESULT CcMotorBack(WPARAM wParam, LPARAM lParam) { return CcMotor(morvane::m2_toolbar::kMotorBack, wParam, lParam); }
  LRESULT CcMotor(UINT msg, WPARAM wParam, LPARAM lParam);
  void EvTimer(UINT timerId);
  void EvLButtonDown(UINT modKeys, TPoint& point);
  HBRUSH EvCtlColor(HDC dc, HWND child, UINT ctlType);
  LRESULT StartMotors(WPARAM, LPARAM);
  // The motors start: Start and the motors' initialisation greyed, and the
  // start rule told so, before any message is handled.
  void BeginMotorStart();

 protected:
  std::string TooltipText(UINT_PTR id, bool isWindow) override;

 private:
  // Controls of the current build, by id; null when not built.
  TWindow* Control(int id) const;
  TDblEdit* DblEdit(int id) const;
  TIntEdit* IntEdit(int id) const;
  TIntSpin* IntSpin(int id) const;
  TTEdit* TextEdit(int id) const;
  TButtonGadget* Button(int id) const;

  // Building.
  void AddControl(TWindow& control);
  void AddSeparator();
  void AddButton(int id, TButtonGadget::TType type);
  void RetireControls();
  bool MotorSection() const;

  // Steps per millimetre (a stored 0 counts as 1) and steps as millimetres.
  int StepsMM() const { return M2.StepsMM > 0 ? M2.StepsMM : 1; }
  double Millimetres(int steps) const;

  // Commands.
  bool MoveTable(int target);
  // EvReturn's longer commands.
  void BeamViewFromButton();
  void StepTable(int id);
  void StopTable();
  bool MoveToTypedLocation();
  void EndOfMove();
  void StoreWheelChoice(int index, bool tellMainWindow);
  bool WheelCommand(int id);
  void ToggleRealTime();
  void ToggleLiveVideo();
  void ToggleExclude();
  void StoreLaserText(int id);
  void ShowLocation(int zlocstep);

  // The main frame (the bar's parent) and the MDI client's window.
  HWND MainWindow() const;
  HWND ClientWindow() const;
  int ShowBox(HWND owner, const char* text, const char* caption, UINT flags);
  void SwitchToManual(M2Struct& m2, const char* text);
  void EnterBusy() { ++busy_; }
  void LeaveBusy();

 public:
  TConfig* Config;
  morvane::MDIClientServices* Client;
  DisplayStruct FDisplay{};
  M2Struct M2{};
  bool DeviceError = false;
  bool DeviceErrorWasRunning = false;
  bool FWheelAShutter = false;
  bool newMotor = false;
  TMotorX* MotorX = nullptr;
  bool isCalibratedX = false;
  bool WaitMove = false;
  bool WaitHome = false;
  TMotorY* MotorY = nullptr;
  bool isCalibratedY = false;
  bool WaitY = false;
  bool MoveStart = false;
  TStatic* VSyncStatus = nullptr;
  bool VideoInput = true;

 private:
  morvane::EditSizes Sizes;
  HBRUSH lamp_on_ = nullptr;
  HBRUSH lamp_off_ = nullptr;
  bool tooltips_ = true;
  bool start_posted_ = false;
  int busy_ = 0;
  bool close_pending_ = false;
  bool move_failed_ = false;       // the last table move did not start
  std::vector<TWindow*> retired_;  // controls of an earlier build, deleted when idle

  DECLARE_RESPONSE_TABLE(TM2Toolbar);
};
