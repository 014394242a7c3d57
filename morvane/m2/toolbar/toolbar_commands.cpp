// The bar's commands: the table moves and their end, the wheel commands, the
// toggles, the laser texts and the save; the enabling rules; the
// configuration's notifications and the table-position timer.
#include <cmath>
#include <cstring>

#include "morvane/config/config.h"
#include "morvane/controls/number_edits.h"
#include "morvane/controls/spins.h"
#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/axes/table_motor.h"
#include "morvane/m2/axes/wheel_motor.h"
#include "morvane/m2/motor/motor_waits.h"
#include "morvane/m2/toolbar/scan_steps.h"
#include "morvane/m2/toolbar/toolbar.h"
#include "morvane/records/messages.h"
#include "platform/ui/ui.h"
#include "platform/win/waiting_messages.h"
#include "platform/win/windows.h"

using namespace morvane::m2_toolbar;

namespace {

// The highest target there is: the table stops at its far limit switch.
constexpr int kFarAway = 2147483647;
// The pause after a waited-for move, for the table to settle.
constexpr DWORD kSettleAfterMoveMs = 1000;

}  // namespace

void TM2Toolbar::EvButton(UINT id) { EvReturn(id, 0); }

// Leaves FDisplay alone: the kDisplayChanged case of CcUpdateConfig compares the new setting with
// it, and an update here would hide the flip and skip the rebuild. With the button down and
// BeamView2D true the two disagree, so false is stored. A missing button counts as up, which means
// 2-D.
void TM2Toolbar::BeamViewFromButton() {
  DisplayStruct display = FDisplay;
  const TButtonGadget* button = Button(kBeamView);
  const bool down = button != nullptr && button->GetButtonState() == TButtonGadget::Down;
  // Down is 3-D; a button that disagrees with the setting changes it.
  if (down == display.BeamView2D) {
    display.BeamView2D = !down;
    Config->SetDisplay(display);
  }
}

// One scan step nearer or farther from the location the table is at.
void TM2Toolbar::StepTable(int id) {
  const morvane::m2_toolbar::Scan scan{M2.ZStart, M2.ZStop, M2.ZStep};
  if (TDblEdit* location = DblEdit(kZLocation)) {
    const int target = id == kStepNear ? StepNear(M2.ZLocation, scan) : StepFar(M2.ZLocation, scan);
    // MoveToTypedLocation reads its target back from the field, so the target has to be written
    // there first; it is then limited to the table's range like a typed one.
    location->SetValue(Millimetres(target));
    MoveToTypedLocation();
  }
}

// WaitMove stays set here. EndOfMove, run for kMoveEnded, clears it and stores where the table
// stood, so the position returned in `where` is not needed.
void TM2Toolbar::StopTable() {
  ::KillTimer(GetHandle(), TMotorX::kPositionTimer);
  if (MotorX != nullptr) {
    int where = 0;
    MotorX->Stop(where);
  }
}

LRESULT TM2Toolbar::EvReturn(WPARAM wParam, LPARAM) {
  const int id = static_cast<int>(wParam);
  // Counts the command as busy, so that the bar is not closed while a motor wait inside it pumps
  // messages. Each way out of this function has to pass one LeaveBusy.
  EnterBusy();
  if (id == kBeamView) BeamViewFromButton();
  // The commands below change one field of a copy of M2 and hand the whole struct back, so they
  // start from the configuration's current settings.
  M2 = Config->GetM2();
  switch (id) {
    case kZLocation:
      MoveToTypedLocation();
      break;
    case kNearLimit:
      MoveTable(0);
      break;
    case kStepNear:
    case kStepFar:
      StepTable(id);
      break;
    case kStopMove:
      StopTable();
      break;
    case kFarLimit:
      MoveTable(kFarAway);
      break;
    case kMoveEnded:
      EndOfMove();
      break;
    case kNDValue:
    case kNDSpin:
    case kWheelA:
    case kWheelASpin:
    case kWheelB:
    case kWheelBSpin:
      // False means another wheel command is still waiting for its motor. Leaving here skips the
      // WaitY reset below, which would lift the guard that the waiting command still needs.
      if (!WheelCommand(id)) {
        LeaveBusy();
        return 0;
      }
      break;
    case kRealTime:
      ToggleRealTime();
      break;
    case kLiveVideo:
      ToggleLiveVideo();
      break;
    case kExclude:
      ToggleExclude();
      break;
    case kLaserModel:
    case kSerialNumber:
    case kComment:
      StoreLaserText(id);
      break;
    case kSaveConfig:
      Config->SaveConfig(Config->GetMisc().ConfigFileName);
      break;
    case kInitMotors:
      InitMotors(true, true, false, true);
      break;
    default:
      break;
  }
  // WheelCommand sets WaitY and leaves it set; this is where it is released, after the wheels have
  // been dealt with.
  WaitY = false;
  if (Parent != nullptr && Parent->GetHandle() != nullptr) Parent->SetFocus();
  LeaveBusy();
  return 0;
}

bool TM2Toolbar::MoveToTypedLocation() {
  TDblEdit* location = DblEdit(kZLocation);
  if (location == nullptr) return false;
  // To the 0.01 mm the field shows, and never beyond the table's range.
  return MoveTable(WithinTable(TypedSteps(location->GetValue(), StepsMM()), M2.ZMin, M2.ZCal));
}

// Returns true once the move has started, not when it has ended; EndOfMove does the rest. WaitMove
// is set before GoTo so that the table buttons are already grey if messages are handled during the
// start. Targets are passed on unchecked: the limit buttons give 0 and kFarAway on purpose, and
// typed ones are limited by the caller.
bool TM2Toolbar::MoveTable(int target) {
  WaitMove = true;
  EnableTableButtons();
  bool started = false;
  try {
    started = MotorX != nullptr && MotorX->GoTo(target, this);
  } catch (const std::exception&) {
    started = false;
  }
  // EvReturn returns 0 whatever happens, so SetZ learns from this flag whether its move started.
  move_failed_ = !started;
  if (started) return true;
  // Nothing moves, so no end of the move will come.
  WaitMove = false;
  ShowBox(GetHandle(), "Table Move Failed", "Move Error", MB_OK | MB_ICONEXCLAMATION);
  // Puts the last stored location back in place of the target that was not reached.
  ShowLocation(M2.ZLocation);
  EnableTableButtons();
  return false;
}

void TM2Toolbar::ShowLocation(int zlocstep) {
  if (TDblEdit* location = DblEdit(kZLocation)) location->SetValue(Millimetres(zlocstep));
}

void TM2Toolbar::EndOfMove() {
  ::KillTimer(GetHandle(), TMotorX::kPositionTimer);
  // Without a motor the position counts as step 1.
  const int position = MotorX != nullptr ? MotorX->Stopped() : 1;
  // Both flags are cleared before the buttons are refreshed, since the enabling rules read them.
  // Clearing WaitMove also ends the wait in SetZ.
  WaitHome = false;
  WaitMove = false;
  EnableTableButtons();
  TDblEdit* location = DblEdit(kZLocation);
  if (location == nullptr) return;
  // The first of two moves has ended. The flag is cleared before the second starts, so that the
  // second's end takes the storing path below instead of coming back here. MoveTable sets WaitMove
  // again before this handler returns, so a SetZ that is waiting goes on through both moves. The
  // main window is told the start position already now, and again on arrival.
  if (MoveStart) {
    // The table goes on to the scan's start, which stores the location when it ends.
    MoveStart = false;
    location->SetValue(Millimetres(M2.ZStart));
    MoveToTypedLocation();
    if (MainWindow() != nullptr)
      ::SendMessage(MainWindow(), kTableMoved, kTableMoved, static_cast<LPARAM>(std::trunc(Millimetres(M2.ZStart))));
    return;
  }
  // After a stop this differs from the typed target: field, settings and main window all get the
  // position where the table really stands.
  location->SetValue(Millimetres(position));
  M2Struct m2 = M2;
  m2.ZLocation = position;
  M2.ZLocation = position;
  Config->SetM2_Z(m2);
  // Fractions are cut off, not rounded: at 1000 steps per mm, position 12990 is 12.99 mm and is
  // sent as 12.
  if (MainWindow() != nullptr)
    ::SendMessage(MainWindow(), kTableMoved, kTableMoved, static_cast<LPARAM>(std::trunc(Millimetres(position))));
}

// Works through the field and EvReturn, so the move equals a typed one, rounding included: at 1000
// steps per mm, 12354 becomes 12.354 mm and the table goes to 12.35 mm, step 12350. A target
// outside the field's limits is refused, not moved to the nearest limit.
bool TM2Toolbar::SetZ(int zlocstep, bool wait) {
  TDblEdit* location = DblEdit(kZLocation);
  if (location == nullptr) return false;
  const double mm = Millimetres(zlocstep);
  if (mm < location->GetMin() || mm > location->GetMax()) return false;
  location->SetValue(mm);
  EvReturn(kZLocation, 0);
  if (move_failed_) return false;
  if (!wait) return true;
  EnterBusy();
  // The end of the move arrives as a message, so the wait has to pump; a plain sleep would keep
  // EndOfMove from running and WaitMove from clearing. If the move has already ended, the
  // condition is false from the start.
  const morvane::m2::WaitEnd end = morvane::m2::PumpWhile([this] { return WaitMove; }, morvane::m2::kTableMoveLimitMs);
  bool arrived = end == morvane::m2::WaitEnd::kDone;
  if (!arrived) {
    // No end of the move came in time: the table is stopped (and said to be
    // not responding when it will not stand) and the bar stops waiting.
    ::KillTimer(GetHandle(), TMotorX::kPositionTimer);
    int where = 0;
    if (MotorX != nullptr) MotorX->Stop(where);
    WaitMove = false;
    WaitHome = false;
    EnableTableButtons();
  } else {
    // No messages are handled during this pause, so the table cannot be sent off again before it
    // has settled.
    Sleep(kSettleAfterMoveMs);
  }
  LeaveBusy();
  return arrived;
}

bool TM2Toolbar::WheelCommand(int id) {
  if (WaitY) return false;
  WaitY = true;
  switch (id) {
    case kNDValue:
      if (TDblEdit* nd = DblEdit(kNDValue)) {
        // A value without a matching entry gives no index: neither wheels nor settings change.
        if (const std::optional<int> index = morvane::m2::SearchNDByValue(M2, nd->GetValue()))
          StoreWheelChoice(*index, true);
      }
      break;
    case kNDSpin:
      if (TIntSpin* spin = IntSpin(kNDSpin)) StoreWheelChoice(morvane::m2::SearchNDByStep(M2, spin->GetValue()), false);
      break;
    default: {
      const NDCombined entry = morvane::m2::SelectedND(M2);
      // Starts from the selected entry's slots, so typing one wheel keeps the other: with A 2 and
      // B 3 selected, typing 5 for A looks for the pair 5, 3.
      int wheel_a = entry.WheelA, wheel_b = entry.WheelB;
      if (id == kWheelA) {
        if (TIntEdit* wheel = IntEdit(kWheelA)) wheel_a = wheel->GetValue();
      }
      if (id == kWheelB) {
        if (TIntEdit* wheel = IntEdit(kWheelB)) wheel_b = wheel->GetValue();
      }
      StoreWheelChoice(morvane::m2::SearchNDByPair(M2, wheel_a, wheel_b), false);
      break;
    }
  }
  return true;
}

// Common end of the wheel commands and of SetND by index. An index outside the list changes
// nothing.
void TM2Toolbar::StoreWheelChoice(int index, bool tellMainWindow) {
  if (index < 0 || index >= morvane::m2::kNDEntries) return;
  M2Struct m2 = M2;
  m2.NDIndex = index;
  const NDCombined entry = m2.NDList[index];
  // SetND and SetShutter can come here without EvReturn, so the wait for the wheels needs its own
  // busy count; within EvReturn the counts simply nest.
  EnterBusy();
  if (MotorY != nullptr) MotorY->GoTo(entry.WheelA, entry.WheelB);
  // The choice is stored without a wheel motor too, so the settings follow wheels turned by hand.
  M2.NDIndex = index;
  Config->SetM2_ND(m2);
  // The list already holds ND in hundredths, as the message wants it: ND 1.50 goes out as 150.
  if (tellMainWindow && MainWindow() != nullptr) ::SendMessage(MainWindow(), kNDChanged, kNDChanged, entry.NDValue);
  LeaveBusy();
}

void TM2Toolbar::SetND(double nd) {
  TDblEdit* field = DblEdit(kNDValue);
  if (field == nullptr) return;
  field->SetValue(nd);
  EvReturn(kNDValue, 0);
}

void TM2Toolbar::SetND(int index) { StoreWheelChoice(index, false); }

void TM2Toolbar::SetND(int wheelA, int wheelB) { SetND(morvane::m2::SearchNDByPair(M2, wheelA, wheelB)); }

// Without a closed-beam entry for this index the wheels stay where they are.
void TM2Toolbar::SetShutter(int index) {
  if (const std::optional<int> closed = morvane::m2::ShutterIndex(M2, index, FWheelAShutter)) SetND(*closed);
}

// Switching on stores the setting before posting the run command; switching off only posts it and
// leaves RealTime set here.
void TM2Toolbar::ToggleRealTime() {
  const TButtonGadget* button = Button(kRealTime);
  const bool on = button != nullptr && button->GetButtonState() == TButtonGadget::Down;
  if (M2.RealTime && !on && MainWindow() != nullptr) ::PostMessage(MainWindow(), WM_COMMAND, morvane::CM_RUNSTOP, 0);
  if (!M2.RealTime && on) {
    M2Struct m2 = M2;
    m2.RealTime = true;
    Config->SetM2(m2);
    if (MainWindow() != nullptr) ::PostMessage(MainWindow(), WM_COMMAND, morvane::CM_RUNSTOP, 0);
  }
}

void TM2Toolbar::ToggleLiveVideo() {
  const TButtonGadget* button = Button(kLiveVideo);
  const bool on = button != nullptr && button->GetButtonState() == TButtonGadget::Down;
  // Kept from before SetM2, because the notification that follows a change may overwrite M2 and
  // the test at the end would then see the new state.
  const bool was = M2.LiveVideo;
  if (was && !on && MainWindow() != nullptr) ::PostMessage(MainWindow(), WM_COMMAND, morvane::CM_RUNSTOPPED, 0);
  M2Struct m2 = M2;
  m2.LiveVideo = on;
  Config->SetM2(m2);
  if (!was && on && MainWindow() != nullptr) ::PostMessage(MainWindow(), WM_COMMAND, morvane::CM_RUNSTARTED, 0);
}

void TM2Toolbar::EndLiveVideo() {
  TButtonGadget* button = Button(kLiveVideo);
  if (button == nullptr || !M2.LiveVideo) return;
  // ToggleLiveVideo takes its direction from the button, so the button is raised first; otherwise
  // live video would count as still wanted.
  button->SetButtonState(TButtonGadget::Up);
  ToggleLiveVideo();
}

void TM2Toolbar::ToggleExclude() {
  if (!Config->GetRunning()) {
    const TButtonGadget* button = Button(kExclude);
    const bool down = button != nullptr && button->GetButtonState() == TButtonGadget::Down;
    morvane::BottomStatusBarServices* status = Config->GetStatusBar();
    const int frame = status != nullptr ? status->GetCurrentFrame() : 0;
    if (Config->ValidFrame(frame)) {
      // Written straight into the configuration's frame header, so no call to store it follows.
      if (ZEVHeader* header = Config->GetInfo(frame)) header->Exclude = down;
    }
  }
  SetValues();
  if (ClientWindow() != nullptr) ::PostMessage(ClientWindow(), morvane::kFrameExclusion, morvane::kFrameExclusion, 0);
}

void TM2Toolbar::StoreLaserText(int id) {
  TTEdit* field = TextEdit(id);
  if (field == nullptr) return;
  // The buffer has LaserModel's size and is copied whole into whichever field is chosen, so
  // SerialNumber and Comment must be at least that long in M2Struct. The initialiser zeroes it
  // all, so no stray bytes are stored after a short text.
  char text[sizeof M2.LaserModel] = "";
  field->GetText(text, sizeof text);
  M2Struct m2 = M2;
  char* target = id == kLaserModel ? m2.LaserModel : id == kSerialNumber ? m2.SerialNumber : m2.Comment;
  std::memcpy(target, text, sizeof text);
  Config->SetM2(m2);
}

void TM2Toolbar::EvCommandEnable(TCommandEnabler& ce) {
  const int id = static_cast<int>(ce.GetId());
  // Tooltip requests come through the same handler; they return here, before the rules, so that
  // asking for a text does not change a button's state.
  if (dynamic_cast<TTooltipEnabler*>(&ce) != nullptr) {
    TModule* module = Parent != nullptr ? Parent->GetModule() : GetModule();
    char text[51] = "";
    if (GetHintText(module, static_cast<UINT>(id), text, sizeof text, htTooltip) > 0) ce.SetText(text);
    return;
  }
  bool enable = !Config->GetInitMotor();
  const bool table_free = (M2.M2Mode == morvane::m2_mode::kManual || M2.LiveVideo) && !WaitHome && !DeviceError;
  const bool running = Config->GetRunning();
  const int frame = Config->GetCurrentFrame();
  switch (id) {
    case kBeamView:
      // Replaces the starting value instead of adding to it, so the beam view can be switched even
      // while the motors initialise.
      enable = Config->GetCapture().CaptureMethod != morvane::capture_method::kLiveVideo;
      break;
    case kNearLimit: {
      enable = enable && M2.ZLocation > M2.ZMin && !WaitMove && table_free;
      // The fields take input on the same terms.
      const bool input = !M2.RealTime && !WaitMove && (M2.M2Mode == morvane::m2_mode::kManual || M2.LiveVideo);
      // Relies on the ids from kZLocation to kWheelBSpin being consecutive. Controls that are not
      // built come back null and fail both casts.
      for (int field = kZLocation; field <= kWheelBSpin; ++field) {
        TWindow* control = Control(field);
        if (auto* edit = dynamic_cast<TTEdit*>(control)) edit->SetFocus(input);
        if (auto* spin = dynamic_cast<TSpin*>(control)) spin->SetFocus(input);
      }
      break;
    }
    case kStepNear:
      // The step buttons keep to the scan, ZStart to ZStop, the limit buttons to the table, ZMin
      // to ZCal. With ZMin 0, ZStart 1000 and the table at 1000, one step nearer is grey while the
      // near limit stays available.
      enable = enable && M2.ZLocation > M2.ZStart && !WaitMove && table_free;
      break;
    case kStopMove:
      enable = enable && WaitMove && table_free;
      break;
    case kStepFar:
      enable = enable && M2.ZLocation < M2.ZStop && !WaitMove && table_free;
      break;
    case kFarLimit:
      enable = enable && M2.ZLocation < M2.ZCal && !WaitMove && table_free;
      break;
    case kRealTime: {
      const M2ResultsStruct results = Config->GetM2Results();
      const bool fitted = results.Laser.M2.x != 0.0 || results.Laser.M2.y != 0.0;
      const bool focus_on_table =
          M2.M2Mode != morvane::m2_mode::kAutomatic || (M2.ZMin <= M2.FocalLength && M2.FocalLength <= M2.ZCal);
      // `M2.RealTime || !running` keeps the button usable during its own run, so that it can be
      // switched off again, but grey during another run.
      enable = enable && !M2.LiveVideo && (M2.RealTime || !running) && !DeviceError && fitted && focus_on_table &&
               Config->ValidFrame(frame) && !WaitMove && !WaitHome;
      break;
    }
    case kLiveVideo:
      enable = enable && !M2.RealTime && (M2.LiveVideo || !running) && !WaitMove && !WaitHome;
      break;
    case kPrint:
    case kExclude:
      enable = enable && !running && !M2.RealTime && !M2.LiveVideo && frame > 0 && Config->ValidFrame(frame);
      break;
    default:
      break;
  }
  ce.Enable(enable);
}

LRESULT TM2Toolbar::CcUpdateConfig(WPARAM msg, LPARAM) {
  switch (static_cast<UINT>(msg)) {
    case morvane::kCurrentFrameChanged:
      SetValues();
      break;
    case morvane::kDisplayChanged: {
      const DisplayStruct display = Config->GetDisplay();
      // Has to be worked out before FDisplay is overwritten on the next line.
      const bool flipped = display.BeamView2D != FDisplay.BeamView2D;
      FDisplay = display;
      if (flipped) {
        Remake(false);
        Invalidate();
      } else {
        SetValues();
      }
      break;
    }
    case morvane::kM2Changed: {
      const M2Struct m2 = Config->GetM2();
      // The differences are taken while M2 still holds the old settings; after the assignment
      // below nothing would differ.
      const bool mode = m2.M2Mode != M2.M2Mode;
      const bool calibration = m2.ZCal != M2.ZCal;
      const bool rate = m2.StepRate != M2.StepRate;
      const bool home = m2.HomeOffset != M2.HomeOffset;
      const bool filters = std::memcmp(m2.NDTable, M2.NDTable, sizeof m2.NDTable) != 0;
      M2 = m2;
      if (!newMotor) break;
      // In automatic mode a changed mode starts both axes, a changed calibration or step rate the
      // table alone, and a changed home offset or filter table the wheels alone. In other modes no
      // motor starts.
      const bool init_table = M2.M2Mode == morvane::m2_mode::kAutomatic && (calibration || rate || mode);
      const bool init_wheels = M2.M2Mode == morvane::m2_mode::kAutomatic && (home || filters || mode);
      if (init_table || init_wheels) {
        EnterBusy();
        // Greys the start commands before waiting messages are handled, so that none of those
        // messages can begin a second start.
        BeginMotorStart();
        winlayer::PumpWaitingMessages();
        // The table is calibrated just when it is started: a new home offset alone gives
        // InitMotors(false, false, false, true).
        InitMotors(init_table, init_table, false, init_wheels);
        LeaveBusy();
      }
      if (mode) {
        Remake(false);
      } else {
        SetValues();
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

// Shows the location during a move. Only the field changes; M2.ZLocation keeps the old value until
// EndOfMove, so the enabling rules do not follow the running table.
void TM2Toolbar::EvTimer(UINT) {
  if (MotorX == nullptr || !MotorX->MotorController) return;
  TMotorController& controller = *MotorX->MotorController;
  if (controller.MotorControllerType != MotorControllerType1) return;
  TDblEdit* location = DblEdit(kZLocation);
  if (location == nullptr) return;
  try {
    location->SetValue(Millimetres(controller.SpotCheckPositionX()));
  } catch (const xCOMM&) {
    // A failed reading only skips this tick; the timer goes on and the next one tries again.
    return;
  }
  // Repaints at once, without waiting for the message queue to get to the paint.
  location->UpdateWindow();
}
