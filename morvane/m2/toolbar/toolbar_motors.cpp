// The bar's motors: made on the first paint, started with the fall-backs to
// manual mode, the wheels' list built, and the controller's error and return.
#include "morvane/config/config.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/axes/table_motor.h"
#include "morvane/m2/axes/wheel_motor.h"
#include "morvane/m2/toolbar/scan_steps.h"
#include "morvane/m2/toolbar/toolbar.h"
#include "morvane/records/messages.h"
#include "platform/ui/ui.h"
#include "platform/win/waiting_messages.h"
#include "platform/win/windows.h"

using namespace morvane::m2_toolbar;

LRESULT TM2Toolbar::StartMotors(WPARAM, LPARAM) {
  if (MotorX != nullptr) return 0;
  EnterBusy();
  BeginMotorStart();
  winlayer::PumpWaitingMessages();
  MotorX = new TMotorX(this);
  MotorX->FindController();
  MotorY = new TMotorY(this);
  MotorY->FindController();
  // Only now do the notifications start them again on a change.
  newMotor = true;
  if (M2.M2Mode == morvane::m2_mode::kAutomatic) {
    InitMotors(true, true, false, true);
  } else {
    M2Struct m2 = M2;
    m2.ZLocation = m2.ZStart;
    m2.ZMin = m2.ZStart;
    Config->SetM2_Z(m2);
  }
  Config->SetInitMotor(false);
  EnableTableButtons();
  winlayer::PumpWaitingMessages();
  if (morvane::M2PlotWindowServices* plot = Config->GetM2PlotWindow()) plot->InitPlot();
  LeaveBusy();
  return 0;
}

void TM2Toolbar::SwitchToManual(M2Struct& m2, const char* text) {
  ShowBox(nullptr, text, "Manual Mode", MB_OK | MB_ICONEXCLAMATION);
  m2.M2Mode = morvane::m2_mode::kManual;
  // What the start found is stored already; settings that came in while it
  // waited are newer than its copy, so only the mode changes.
  M2Struct now = Config->GetM2();
  now.M2Mode = morvane::m2_mode::kManual;
  Config->SetM2(now);
}

void TM2Toolbar::BeginMotorStart() {
  Config->SetInitMotor(true);
  EnableTableButtons();
  if (const HWND main = MainWindow()) {
    if (const HMENU menu = ::GetMenu(main)) {
      ::EnableMenuItem(menu, morvane::CM_RUNSTOP, MF_BYCOMMAND | MF_GRAYED);
      ::EnableMenuItem(menu, kInitMotors, MF_BYCOMMAND | MF_GRAYED);
      ::DrawMenuBar(main);
    }
  }
}

void TM2Toolbar::InitMotors(bool calibrate, bool initX, bool releaseX, bool initY) {
  EnterBusy();
  M2Struct m2 = M2;
  BeginMotorStart();
  if (initY) {
    InitMotorY(m2, calibrate);
    Config->SetM2_ND(m2);
  }

  const bool wheels = isMotorYInstalled();
  if (m2.M2Mode == morvane::m2_mode::kAutomatic && !wheels) {
    SwitchToManual(m2, "Filter Wheel Controller not found.  \nZentra set to Manual mode.");
  } else if (m2.M2Mode == morvane::m2_mode::kAutomatic && !isCalibratedY) {
    SwitchToManual(m2, "Filter Wheel not Calibrated.  \nZentra set to Manual mode.");
  }
  // The table only with working wheels: either missing is manual mode.
  if (wheels && isCalibratedY) {
    if (initX) InitMotorX(m2, calibrate, releaseX);
    if (m2.M2Mode == morvane::m2_mode::kAutomatic && !isMotorXInstalled()) {
      SwitchToManual(m2, "Translation Table Controller not found.  \nZentra set to Manual mode.");
    } else if (m2.M2Mode == morvane::m2_mode::kAutomatic && !isCalibratedX) {
      SwitchToManual(m2, "Translation Table not Calibrated.  \nZentra set to Manual mode.");
    }
  }
  // The bar's copy follows what it stored itself (all but the mode, whose
  // change rebuilds the bar), so that the notifications of its own stores do
  // not start the motors once more.
  const std::int32_t mode = M2.M2Mode;
  M2 = Config->GetM2();
  M2.M2Mode = mode;
  Config->SetInitMotor(false);
  EnableTableButtons();
  LeaveBusy();
}

void TM2Toolbar::InitMotorX(M2Struct& m2, bool calibrate, bool releaseX) {
  m2.ZCal = m2.ZFix + m2.ZLens + m2.ZCam;
  isCalibratedX = calibrate;
  // The calibration takes the table over: the end of a move still watched
  // would come in the middle of it.
  if (MotorX != nullptr && MotorX->MotorController) MotorX->MotorController->AbortWaitMovingX();
  WaitMove = false;
  int zcal = m2.ZCal, zmin = m2.ZMin, rate = m2.StepRate;
  const bool wrapped = MotorX != nullptr && MotorX->InitMotor(zcal, zmin, rate, isCalibratedX, releaseX, this);
  m2.ZCal = zcal;
  m2.ZMin = zmin;
  m2.StepRate = rate;
  // The table's start let messages through while it waited: a scan or set-up
  // stored meanwhile is newer than the copy taken before it.
  const M2Struct now = Config->GetM2();
  m2.ZFix = now.ZFix;
  m2.ZLens = now.ZLens;
  m2.ZCam = now.ZCam;
  m2.ZStart = now.ZStart;
  m2.ZStop = now.ZStop;
  m2.ZStep = now.ZStep;
  if (wrapped) {
    ShowBox(nullptr,
            "The Z Calibration value is too small for this table.\nYou MUST correct the Z Fixture value to obtain "
            "accurate measurements.",
            "Initialize Translation Table", MB_OK | MB_ICONEXCLAMATION);
    m2.ZFix = m2.ZCal - (m2.ZLens + m2.ZCam);
  }
  morvane::m2_toolbar::Scan scan{m2.ZStart, m2.ZStop, m2.ZStep};
  KeepScanInTable(scan, m2.ZMin, m2.ZCal);
  m2.ZStart = scan.start;
  m2.ZStop = scan.stop;
  m2.ZStep = scan.step;
  if (isMotorXInstalled() && isCalibratedX && !wrapped) {
    if (calibrate) {
      MoveStart = false;
      m2.ZLocation = m2.ZStart;
      WaitHome = false;
      // Only a move that started has an end to wait for.
      WaitMove = MotorX->GoTo(m2.ZStart, this);
    } else {
      MoveStart = true;
      WaitHome = true;
      WaitMove = false;
    }
  }
  Config->SetM2_Z(m2);
}

void TM2Toolbar::InitMotorY(M2Struct& m2, bool calibrate) {
  isCalibratedY = calibrate;
  if (MotorY != nullptr) MotorY->InitMotor(M2.StepsIndex, M2.HomeOffset, isCalibratedY);
  FWheelAShutter = morvane::m2::BuildNDList(m2);
  if (isMotorYInstalled() && isCalibratedY && m2.NDIndex >= 0 && m2.NDIndex < morvane::m2::kNDEntries) {
    MotorY->GoTo(m2.NDList[m2.NDIndex].WheelA, m2.NDList[m2.NDIndex].WheelB);
  }
}

LRESULT TM2Toolbar::CcMotor(UINT msg, WPARAM wParam, LPARAM lParam) {
  TEventHandler::TEventInfo info(msg);
  TEventHandler* handlers[] = {MotorX, MotorY, MotorX != nullptr ? MotorX->MotorController.get() : nullptr,
                               MotorY != nullptr ? MotorY->MotorController.get() : nullptr};
  for (TEventHandler* handler : handlers) {
    if (handler != nullptr && handler->Find(info)) handler->Dispatch(info, wParam, lParam);
  }
  if (msg == kMotorError) {
    DeviceError = true;
    DeviceErrorWasRunning = Config->GetRunning() || M2.LiveVideo || M2.RealTime;
    EnableTableButtons();
    if (MainWindow() != nullptr) ::PostMessage(MainWindow(), kMotorError, kMotorError, 0);
  } else if (msg == kMotorBack) {
    EnterBusy();
    if (MotorX != nullptr && MotorX->wasPowerOff()) {
      ShowBox(ClientWindow(),
              "There was a problem with the USB Motor Controller.\nThe table and filter wheel will now be "
              "re-initialized.",
              "Motor Controller Error", MB_OK);
      InitMotors(true, true, false, true);
    } else if (DeviceErrorWasRunning) {
      ShowBox(ClientWindow(),
              "There was a problem with the USB Motor Controller.\nThe filter wheel will now be re-initialized.",
              "Motor Controller Error", MB_OK);
      InitMotors(true, false, false, true);
    }
    DeviceError = false;
    DeviceErrorWasRunning = false;
    EnableTableButtons();
    if (MainWindow() != nullptr) ::PostMessage(MainWindow(), kMotorBack, kMotorBack, 0);
    LeaveBusy();
  }
  return 0;
}
