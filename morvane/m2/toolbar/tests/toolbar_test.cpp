// The M² control bar against the bench's motor controller on the virtual
// clock: its controls by mode, the start of the motors with the fall-backs
// to manual mode, the table's moves and steps, the wheels, the reports to
// the main window, and the controller's power loss.
#include <gtest/gtest.h>

#include "morvane/controls/number_edits.h"
#include "morvane/m2/axes/table_motor.h"
#include "morvane/m2/motor/motor_waits.h"
#include "morvane/m2/toolbar/tests/toolbar_fixture.h"
#include "morvane/records/messages.h"

namespace toolbar_test {
namespace {

using namespace morvane::m2_toolbar;

const std::vector<int> kMotorSection = {kZLocation,  0, kNearLimit, kStepNear,   kStopMove, kStepFar,
                                        kFarLimit,   0, kNDValue,   kNDSpin,     0,         kWheelA,
                                        kWheelASpin, 0, kWheelB,    kWheelBSpin, 0,         0};

std::vector<int> Expected(bool motors, bool save) {
  std::vector<int> ids = {kVSyncLamp, 0, kBeamView, 0};
  if (motors) ids.insert(ids.end(), kMotorSection.begin(), kMotorSection.end());
  for (int id : std::initializer_list<int>{kRealTime, 0, kLiveVideo, 0, 0, kExclude, 0, 0, kPrint, 0, 0, kLaserModel, 0,
                                           kSerialNumber, 0, kComment, 0})
    ids.push_back(id);
  if (save) ids.insert(ids.end(), {kSaveConfig, 0, 0});
  return ids;
}

TEST_F(ToolbarTest, TheControlsFollowTheModeTheManualMotorValueAndTheSaveButtonFlag) {
  struct Case {
    const char* what;
    int mode;
    DWORD manual_motor;  // 2: no value
    bool save;
    bool motors;
  };
  for (const Case& c : {Case{"manual", 0, 2, false, false}, Case{"manual, value 0", 0, 0, false, false},
                        Case{"manual with the motor controls", 0, 1, false, true}, Case{"automatic", 1, 2, false, true},
                        Case{"automatic, save button", 1, 0, true, true}}) {
    SCOPED_TRACE(c.what);
    if (c.manual_motor != 2) SetRegistry(kManualMotorValue, c.manual_motor);
    MiscStruct misc = config_->GetMisc();
    misc.SaveConfig = c.save;
    config_->SetMisc(misc);
    SetMode(c.mode);
    MakeBar();  // not pumped: the motors do not start
    EXPECT_EQ(GadgetIds(), Expected(c.motors, c.save));
    DropBar();
  }
}

// The tool tips: a button's from the string table; a field's by its own id;
// a spin has none.
TEST_F(ToolbarTest, ToolTipsComeFromTheStringTable) {
  SetMode(0);
  SetRegistry(kManualMotorValue, 1);
  MakeBar();
  auto tip = [&](UINT_PTR id, bool window) {
    NMTTDISPINFO info{};
    info.hdr.hwndFrom = bar_->GetTooltip();
    info.hdr.idFrom = id;
    info.hdr.code = TTN_NEEDTEXT;
    info.uFlags = window ? TTF_IDISHWND : 0;
    ::SendMessage(bar_->GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    return std::string(info.lpszText != nullptr ? info.lpszText : "(none)");
  };
  ASSERT_NE(bar_->GetTooltip(), nullptr);
  EXPECT_EQ(tip(kStepNear, false), "Step Near");
  EXPECT_EQ(tip(kFarLimit, false), "Far Limit (Z Cal)");
  EXPECT_EQ(tip(kExclude, false), "Exclude from M\xB2");
  EXPECT_EQ(tip(kPrint, false), "Print");
  EXPECT_EQ(tip(reinterpret_cast<UINT_PTR>(bar_->ChildWithId(kWheelA)->GetHandle()), true), "ND WheelA");
  EXPECT_EQ(tip(reinterpret_cast<UINT_PTR>(bar_->ChildWithId(kWheelASpin)->GetHandle()), true), "");
}

TEST_F(ToolbarTest, AutomaticModeCalibratesBothAxesAndSendsTheTableToTheScanStart) {
  MakeBar();
  EXPECT_EQ(GadgetIds(), Expected(true, false));
  StartMotors();
  EXPECT_TRUE(boxes_.shown().empty());
  EXPECT_TRUE(bar_->isMotorXInstalled());
  EXPECT_TRUE(bar_->isMotorXCalibrated());
  EXPECT_TRUE(bar_->isMotorYCalibrated());
  EXPECT_EQ(bar_->GetMotorXControllerType(), 1);
  const M2Struct m2 = config_->GetM2();
  EXPECT_EQ(+m2.M2Mode, 1);
  EXPECT_EQ(+m2.ZMin, 4);
  EXPECT_EQ(+m2.ZCal, 20004);
  EXPECT_EQ(+m2.ZLocation, 1000);
  EXPECT_EQ(motor().TableSteps(), 996);
  EXPECT_EQ(FieldText(kZLocation), "1.00");
  // The wheels stand at the default entry, the one nearest ND 2.00.
  EXPECT_EQ(FieldText(kNDValue), "2.00");
  EXPECT_EQ(+m2.NDList[m2.NDIndex].NDValue, 200);
  EXPECT_EQ(motor().WheelSlot(0), +m2.NDList[m2.NDIndex].WheelA);
  EXPECT_EQ(motor().WheelSlot(1), +m2.NDList[m2.NDIndex].WheelB);
  EXPECT_EQ(Reports(), (std::vector<Received>{{kTableMoved, kTableMoved, 1}}));
  EXPECT_EQ(plot_.inits, 1);
  EXPECT_FALSE(config_->GetInitMotor());
  // Automatic mode moves the table in its runs: the bar's table buttons rest.
  EXPECT_FALSE(Enabled(kStepFar));
  EXPECT_TRUE(Enabled(kBeamView));
}

// The motors' start tells the start rule (and greys Start) before it lets any
// message through: a command that waited behind it finds the motors starting.
TEST_F(ToolbarTest, TheMotorsStartGreysStartBeforeItHandlesAnyMessage) {
  MakeBar();
  MSG paint;
  while (PeekMessage(&paint, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&paint);  // posts the start
  bool starting = false;
  frame_->probe = [&] { starting = config_->GetInitMotor(); };
  PostMessage(frame_->GetHandle(), TestFrame::kProbe, 0, 0);
  StartMotors();
  EXPECT_TRUE(starting);
  EXPECT_FALSE(config_->GetInitMotor());
}

// Settings that arrive while the motors start (their waits let messages
// through, as an outside client's do) are kept, and the table goes to the
// new scan start. A thread timer stores them once, while the given axis
// moves (any time during the start for kNone).
struct ArrivingScan {
  morvane_test::TestConfig* config = nullptr;
  sim::MotorController* motor = nullptr;
  sim::MotorAxis axis = sim::MotorAxis::kX;
  bool stored = false;
};
ArrivingScan arriving;

void StoreScanWhileStarting(HWND, UINT, UINT_PTR, DWORD) {
  if (arriving.stored || !arriving.config->GetInitMotor()) return;
  if (arriving.axis != sim::MotorAxis::kNone && !arriving.motor->Moving(arriving.axis)) return;
  arriving.stored = true;
  M2Struct m2 = arriving.config->GetM2();
  m2.ZStart = 2000;
  m2.ZStop = 6000;
  m2.ZStep = 250;
  m2.WaveLength = 1064;
  arriving.config->SetM2(m2);
}

TEST_F(ToolbarTest, SettingsStoredWhileTheMotorsStartAreKept) {
  for (const auto& [what, axis] : {std::pair{"while the wheels start", sim::MotorAxis::kY},
                                   std::pair{"while the table calibrates", sim::MotorAxis::kX}}) {
    SCOPED_TRACE(what);
    arriving = {config_.get(), &motor(), axis, false};
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, StoreScanWhileStarting);
    MakeBar();
    StartMotors();
    KillTimer(nullptr, timer);
    ASSERT_TRUE(arriving.stored);
    const M2Struct m2 = config_->GetM2();
    EXPECT_EQ(+m2.ZStart, 2000);
    EXPECT_EQ(+m2.ZStop, 6000);
    EXPECT_EQ(+m2.ZStep, 250);
    EXPECT_EQ(m2.WaveLength, 1064);
    EXPECT_EQ(+m2.ZLocation, 2000);
    EXPECT_EQ(motor().TableSteps(), 1996);
    EXPECT_EQ(FieldText(kZLocation), "2.00");
    DropBar();
    M2Struct back = config_->GetM2();
    back.ZStart = 1000;
    back.ZStop = 4200;
    back.ZStep = 500;
    config_->SetM2(back);
    testing_kit::PumpWaiting();
  }
}

TEST_F(ToolbarTest, ManualModeStartsNoMotorAndStartsTheTableAtTheScanStart) {
  SetMode(0);
  MakeBar();
  testing_kit::PumpWaiting();
  ASSERT_TRUE(bar_->newMotor);
  EXPECT_FALSE(bar_->isMotorXCalibrated());
  EXPECT_EQ(motor().TableSteps(), 10000) << "opened, not moved";
  const M2Struct m2 = config_->GetM2();
  EXPECT_EQ(+m2.ZLocation, 1000);
  EXPECT_EQ(+m2.ZMin, 1000);
  EXPECT_EQ(GadgetIds(), Expected(false, false));
}

// The serial controllers, one per axis: a port that is not there leaves its
// axis without a controller. Either axis missing is manual mode, told once;
// the table is not started at all while the wheels are missing.
TEST_F(ToolbarTest, AMissingOrUncalibratedAxisFallsBackToManualMode) {
  struct Case {
    const char* what;
    DWORD port_x, port_y;
    const char* text;
  };
  for (const Case& c : {
           Case{"no controller", 8, 9, "Manual Mode: Filter Wheel Controller not found.  \nZentra set to Manual mode."},
           Case{"table only", 3, 9, "Manual Mode: Filter Wheel Controller not found.  \nZentra set to Manual mode."},
       }) {
    SCOPED_TRACE(c.what);
    SetRegistry("MotorController", 0);
    SetRegistry("COMPORT_X", c.port_x);
    SetRegistry("COMPORT_Y", c.port_y);
    TMotorController0::UninstallPorts();
    SetMode(1);
    const std::size_t before = boxes_.shown().size();
    boxes_.Answer(IDOK);
    MakeBar();
    testing_kit::PumpWaiting();
    testing_kit::PumpWaiting();
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), before + 1);
    EXPECT_EQ(texts.back(), c.text);
    EXPECT_EQ(boxes_.shown().back().flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(+config_->GetM2().M2Mode, 0);
    EXPECT_FALSE(bar_->isMotorXCalibrated()) << "the table is not started";
    EXPECT_EQ(GadgetIds(), Expected(false, false)) << "rebuilt for manual mode";
    DropBar();
  }
}

// The wheels' serial controller talks with a peer thread of the bench: on
// the real clock, where the bench's wheels turn fast.
class RealClockToolbarTest : public ToolbarTest {
 protected:
  RealClockToolbarTest() : ToolbarTest(TwentyMillimetres(), testing_kit::MotorBench::Clock::kReal) {}
};

TEST_F(RealClockToolbarTest, WheelsWithoutATableFallBackToManualModeAfterTheWheelsStarted) {
  SetRegistry("MotorController", 0);
  SetRegistry("COMPORT_X", 9);
  SetRegistry("COMPORT_Y", 4);
  TMotorController0::UninstallPorts();
  boxes_.Answer(IDOK);
  // The switch to manual mode keeps what was stored while the wheels started.
  arriving = {config_.get(), &motor(), sim::MotorAxis::kNone, false};
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, StoreScanWhileStarting);
  MakeBar();
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return bar_->newMotor && !config_->GetInitMotor(); }, 60000));
  KillTimer(nullptr, timer);
  testing_kit::PumpWaiting();
  ASSERT_TRUE(arriving.stored);
  EXPECT_EQ(config_->GetM2().WaveLength, 1064);
  EXPECT_EQ(+config_->GetM2().ZStart, 2000);
  EXPECT_EQ(
      BoxTexts(),
      (std::vector<std::string>{"Manual Mode: Translation Table Controller not found.  \nZentra set to Manual mode."}));
  EXPECT_TRUE(bar_->isMotorYInstalled());
  EXPECT_TRUE(bar_->isMotorYCalibrated());
  EXPECT_FALSE(bar_->isMotorXInstalled());
  EXPECT_EQ(+config_->GetM2().M2Mode, 0);
  EXPECT_EQ(GadgetIds(), Expected(false, false));
}

TEST_F(ToolbarTest, TableButtonsStepAlongTheScanAndStopAtItsEnds) {
  MakeBar();
  StartMotors();
  // Live video frees the table buttons in automatic mode.
  M2Struct m2 = config_->GetM2();
  m2.LiveVideo = true;
  config_->SetM2(m2);
  testing_kit::PumpWaiting();
  Reports();

  EXPECT_FALSE(Enabled(kStepNear)) << "at the scan start";
  EXPECT_TRUE(Enabled(kStepFar));
  EXPECT_TRUE(Enabled(kNearLimit));
  EXPECT_FALSE(Enabled(kStopMove)) << "nothing moves";

  struct Case {
    int from, button, to;
  };
  for (const Case& c : {Case{2000, kStepNear, 1500}, Case{2000, kStepFar, 2500}, Case{2100, kStepNear, 2000},
                        Case{2100, kStepFar, 2500}, Case{4000, kStepFar, 4200}}) {
    SCOPED_TRACE(testing::Message() << c.from << (c.button == kStepNear ? " near" : " far"));
    ASSERT_TRUE(bar_->SetZ(c.from, false));
    AwaitTableStands();
    EXPECT_EQ(+config_->GetM2().ZLocation, c.from);
    bar_->EvButton(static_cast<UINT>(c.button));
    EXPECT_TRUE(bar_->WaitMove);
    EXPECT_TRUE(Enabled(kStopMove));
    EXPECT_FALSE(Enabled(kStepFar)) << "while the table moves";
    AwaitTableStands();
    EXPECT_EQ(+config_->GetM2().ZLocation, c.to);
    EXPECT_EQ(motor().TableSteps() + 4, c.to);
  }
  EXPECT_FALSE(Enabled(kStepFar)) << "at the scan stop";

  // Timer 3 (the table motor's, or the MDI client's passed on) shows where
  // the USB controller says the table is.
  auto* location = dynamic_cast<TDblEdit*>(bar_->ChildWithId(kZLocation));
  ASSERT_NE(location, nullptr);
  location->SetText("0.00");
  ::SendMessage(bar_->GetHandle(), WM_TIMER, TMotorX::kPositionTimer, 0);
  EXPECT_EQ(FieldText(kZLocation), "4.20");

  // A typed location, in mm to the 0.01 mm the field keeps.
  location->SetText("12.344");
  bar_->EvReturn(kZLocation, 0);
  AwaitTableStands();
  EXPECT_EQ(+config_->GetM2().ZLocation, 12344);

  ASSERT_TRUE(bar_->SetZ(12346, false));
  EXPECT_EQ(FieldText(kZLocation), "12.35");
  AwaitTableStands();
  EXPECT_EQ(+config_->GetM2().ZLocation, 12350);

  // Outside the table nothing moves; a target whose 0.01 mm falls below the
  // near limit stops at it.
  EXPECT_FALSE(bar_->SetZ(20005, true));
  EXPECT_FALSE(bar_->SetZ(3, true));
  EXPECT_FALSE(bar_->WaitMove);
  ASSERT_TRUE(bar_->SetZ(4, false));
  AwaitTableStands();
  EXPECT_EQ(+config_->GetM2().ZLocation, 4);
  EXPECT_EQ(motor().TableSteps(), 0);
  EXPECT_FALSE(Enabled(kNearLimit)) << "at the near limit";
}

TEST_F(ToolbarTest, TheMainWindowHearsOfEveryTableMoveAndEveryTypedND) {
  MakeBar();
  StartMotors();
  Reports();
  ASSERT_TRUE(bar_->SetZ(12346, false));
  AwaitTableStands();
  EXPECT_EQ(Reports(), (std::vector<Received>{{kTableMoved, kTableMoved, 12}}));

  // A typed ND between two offered ones: the one beyond it, as seen from the
  // current ND 2.00; told to the main window.
  const int before = config_->GetM2().NDIndex;
  bar_->SetND(1.0);
  M2Struct m2 = config_->GetM2();
  EXPECT_NE(+m2.NDIndex, before);
  const NDCombined chosen = m2.NDList[m2.NDIndex];
  EXPECT_LE(+chosen.NDValue, 100);
  EXPECT_EQ(motor().WheelSlot(0), +chosen.WheelA);
  EXPECT_EQ(motor().WheelSlot(1), +chosen.WheelB);
  EXPECT_EQ(Reports(), (std::vector<Received>{{kNDChanged, kNDChanged, +chosen.NDValue}}));

  // The same value again moves and stores nothing and tells nobody.
  bar_->SetND(chosen.NDValue * 0.01);
  EXPECT_EQ(+config_->GetM2().NDIndex, +m2.NDIndex);
  EXPECT_TRUE(Reports().empty());

  // The wheels by index, by slots and to the shutter are not told.
  bar_->SetND(0);
  EXPECT_EQ(+config_->GetM2().NDIndex, 0);
  bar_->SetND(3, 1);
  m2 = config_->GetM2();
  EXPECT_EQ(+m2.NDList[m2.NDIndex].WheelA, 3);
  EXPECT_EQ(+m2.NDList[m2.NDIndex].WheelB, 1);
  bar_->SetND(64);
  bar_->SetND(-1);
  EXPECT_EQ(+config_->GetM2().NDIndex, +m2.NDIndex) << "no such entry";
  bar_->SetShutter(m2.NDIndex);
  m2 = config_->GetM2();
  EXPECT_EQ(+m2.NDList[m2.NDIndex].NDValue, 10000) << "wheel A's shutter";
  EXPECT_EQ(+m2.NDList[m2.NDIndex].WheelB, 1) << "wheel B stays";
  EXPECT_TRUE(Reports().empty());
}

// A waited-for move whose end never comes ends the wait at the table's
// limit: the table is stopped and the wait fails.
TEST_F(ToolbarTest, AWaitForATableThatNeverArrivesEnds) {
  MakeBar();
  StartMotors();
  motor().SetFault(sim::MotorFault::kStuckX);
  const std::uint64_t before = bench_.time().Now();
  EXPECT_FALSE(bar_->SetZ(2000, true));
  EXPECT_GE(bench_.time().Now() - before, morvane::m2::kTableMoveLimitMs);
  EXPECT_FALSE(bar_->GetWaitMove());
  EXPECT_FALSE(motor().Moving(sim::MotorAxis::kX));
}

// A controller that lost its power forgot its settings: both axes are
// started again, with calibration, after the user is told.
TEST_F(ToolbarTest, AfterAPowerLossBothAxesAreStartedAgain) {
  MakeBar();
  StartMotors();
  Reports();
  motor().TakeReceivedText(sim::MotorFront::kUsb);
  boxes_.Answer(IDOK);
  motor().LosePower(2000);
  // The controller is asked and does not answer; the library says so and,
  // once the power is back, says that too.
  bar_->GetMotorX()->MotorController->wasPowerOff();
  bar_->GetMotorX()->MotorController->wasPowerOff();
  testing_kit::PumpWaiting();
  AwaitTableStands();
  ASSERT_EQ(BoxTexts(), (std::vector<std::string>{
                            "Motor Controller Error: There was a problem with the USB Motor Controller.\nThe table and "
                            "filter wheel will now be re-initialized."}));
  EXPECT_EQ(boxes_.shown()[0].flags, MB_OK);
  EXPECT_EQ(boxes_.shown()[0].owner, relay_.hwnd());
  const std::vector<std::string> sent = motor().TakeReceivedText(sim::MotorFront::kUsb);
  EXPECT_NE(std::find(sent.begin(), sent.end(), "GX C"), sent.end()) << "the table calibrated again";
  EXPECT_TRUE(bar_->isMotorXCalibrated());
  EXPECT_TRUE(bar_->isMotorYCalibrated());
  EXPECT_FALSE(bar_->GetDeviceError());
  EXPECT_EQ(+config_->GetM2().ZLocation, 1000);
  const std::vector<Received> reports = Reports();
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports[0], (Received{morvane::kMotorControllerError, morvane::kMotorControllerError, 0}));
  EXPECT_EQ(reports[1], (Received{morvane::kMotorControllerBack, morvane::kMotorControllerBack, 0}));
}

// A bench started anew stands its wheels at home, wherever the old one left
// them: once its controller is back, a filter change lands on the slots it
// names, with or without a run on at the loss.
TEST_F(ToolbarTest, AfterTheBenchIsStartedAnewTheWheelsLandOnTheSlotsAsked) {
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live ? "live video on" : "idle");
    MakeBar();
    StartMotors();
    M2Struct m2 = config_->GetM2();
    m2.LiveVideo = live;
    config_->SetM2(m2);
    testing_kit::PumpWaiting();
    bar_->SetND(3, 1);
    ASSERT_EQ(motor().WheelSlot(0), 3);
    ASSERT_EQ(motor().WheelSlot(1), 1);
    boxes_.Answer(IDOK);
    TMotorController& controller = *bar_->GetMotorX()->MotorController;
    // The bench's program ends: its controller answers no more, then its
    // devices go.
    motor().LosePower(3'600'000);
    controller.wasPowerOff();  // the library finds the controller gone
    testing_kit::PumpWaiting();
    bench_.Stop();
    bar_->SetND(6, 4);  // a change while no bench is there moves nothing
    bench_.StartAgain();
    ASSERT_NE(motor().WheelSlot(0), 3) << "the new bench's wheels stand elsewhere";
    controller.wasPowerOff();  // and back
    testing_kit::PumpWaiting();
    AwaitTableStands();
    EXPECT_FALSE(bar_->GetDeviceError());
    ASSERT_FALSE(boxes_.shown().empty());
    EXPECT_EQ(BoxTexts().back(),
              "Motor Controller Error: There was a problem with the USB Motor Controller.\nThe table and filter wheel "
              "will now be re-initialized.");
    // Homed again and at the filter chosen while the bench was away.
    m2 = config_->GetM2();
    EXPECT_EQ(+m2.NDList[m2.NDIndex].WheelA, 6);
    EXPECT_EQ(motor().WheelSlot(0), 6);
    EXPECT_EQ(motor().WheelSlot(1), 4);
    for (const auto& [a, b] : {std::pair{5, 2}, std::pair{1, 1}, std::pair{0, 6}}) {
      bar_->SetND(a, b);
      m2 = config_->GetM2();
      ASSERT_EQ(+m2.NDList[m2.NDIndex].WheelA, a);
      EXPECT_EQ(motor().WheelSlot(0), a);
      EXPECT_EQ(motor().WheelSlot(1), b);
    }
    DropBar();
  }
}

// A controller error: the table and real-time buttons rest while it lasts.
// When it comes back without a power loss, the wheels are started again if
// live video (or a run) was on at the error, and nothing otherwise.
TEST_F(ToolbarTest, AControllerErrorWithoutPowerLossStartsOnlyTheWheelsOfARunAgain) {
  MakeBar();
  StartMotors();
  M2Struct m2 = config_->GetM2();
  m2.LiveVideo = true;
  config_->SetM2(m2);
  testing_kit::PumpWaiting();
  Reports();
  EXPECT_TRUE(Enabled(kStepFar));
  ::SendMessage(bar_->GetHandle(), kMotorError, kMotorError, 0);
  EXPECT_TRUE(bar_->GetDeviceError());
  EXPECT_FALSE(Enabled(kStepFar));
  motor().TakeReceivedText(sim::MotorFront::kUsb);
  boxes_.Answer(IDOK);
  ::SendMessage(bar_->GetHandle(), kMotorBack, kMotorBack, 0);
  EXPECT_FALSE(bar_->GetDeviceError());
  EXPECT_TRUE(Enabled(kStepFar));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Motor Controller Error: There was a problem with the USB Motor "
                                                  "Controller.\nThe filter wheel will now be re-initialized."}));
  std::vector<std::string> sent = motor().TakeReceivedText(sim::MotorFront::kUsb);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "GX C"), 0) << "the table is left as it is";
  EXPECT_FALSE(sent.empty()) << "the wheels are started again";
  EXPECT_EQ(Reports(), (std::vector<Received>{{morvane::kMotorControllerError, morvane::kMotorControllerError, 0},
                                              {morvane::kMotorControllerBack, morvane::kMotorControllerBack, 0}}));

  m2 = config_->GetM2();
  m2.LiveVideo = false;
  config_->SetM2(m2);
  testing_kit::PumpWaiting();
  ::SendMessage(bar_->GetHandle(), kMotorError, kMotorError, 0);
  ::SendMessage(bar_->GetHandle(), kMotorBack, kMotorBack, 0);
  EXPECT_EQ(boxes_.shown().size(), 1u);
  sent = motor().TakeReceivedText(sim::MotorFront::kUsb);
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.find('?') == s.npos; }), 0)
      << "only the power question";
  EXPECT_EQ(Reports(), (std::vector<Received>{{morvane::kMotorControllerError, morvane::kMotorControllerError, 0},
                                              {morvane::kMotorControllerBack, morvane::kMotorControllerBack, 0}}));
}

TEST_F(ToolbarTest, TheTogglesStoreAndPostAsTheirRulesSay) {
  SetMode(0);
  MakeBar();
  testing_kit::PumpWaiting();
  Reports();
  auto press = [&](int id) {
    auto* button = dynamic_cast<TButtonGadget*>(bar_->GadgetWithId(id));
    ASSERT_NE(button, nullptr);
    button->SetButtonState(button->GetButtonState() == TButtonGadget::Down ? TButtonGadget::Up : TButtonGadget::Down);
    bar_->EvButton(static_cast<UINT>(id));
    testing_kit::PumpWaiting();
  };
  // Real time on: stored first, then the run command; off: the command only.
  press(kRealTime);
  EXPECT_TRUE(config_->GetM2().RealTime);
  EXPECT_EQ(Reports(), (std::vector<Received>{{WM_COMMAND, morvane::CM_RUNSTOP, 0}}));
  press(kRealTime);
  EXPECT_TRUE(config_->GetM2().RealTime) << "left to the run that stops";
  EXPECT_EQ(Reports(), (std::vector<Received>{{WM_COMMAND, morvane::CM_RUNSTOP, 0}}));

  press(kLiveVideo);
  EXPECT_TRUE(config_->GetM2().LiveVideo);
  EXPECT_EQ(Reports(), (std::vector<Received>{{WM_COMMAND, morvane::CM_RUNSTARTED, 0}}));
  press(kLiveVideo);
  EXPECT_FALSE(config_->GetM2().LiveVideo);
  EXPECT_EQ(Reports(), (std::vector<Received>{{WM_COMMAND, morvane::CM_RUNSTOPPED, 0}}));
  // Ended by the frame grabber's loss as by the button; nothing when it is off.
  press(kLiveVideo);
  Reports();
  bar_->EndLiveVideo();
  testing_kit::PumpWaiting();
  EXPECT_FALSE(config_->GetM2().LiveVideo);
  EXPECT_EQ(dynamic_cast<TButtonGadget*>(bar_->GadgetWithId(kLiveVideo))->GetButtonState(), TButtonGadget::Up);
  EXPECT_EQ(Reports(), (std::vector<Received>{{WM_COMMAND, morvane::CM_RUNSTOPPED, 0}}));
  bar_->EndLiveVideo();
  testing_kit::PumpWaiting();
  EXPECT_TRUE(Reports().empty());

  // Exclusion of the current frame; during a run only the button follows the frame.
  CameraStruct camera = config_->GetCamera();
  CaptureStruct capture = config_->GetCapture();
  frames_.AddFrame(3, camera, capture);
  status_bar_.current_frame = 3;
  relay_.ClearLog();
  press(kExclude);
  EXPECT_TRUE(frames_.GetInfo(3)->Exclude);
  EXPECT_EQ(relay_.Count(morvane::kFrameExclusion), 1u);
  config_->SetRunning(true);
  press(kExclude);
  EXPECT_TRUE(frames_.GetInfo(3)->Exclude);
  EXPECT_EQ(dynamic_cast<TButtonGadget*>(bar_->GadgetWithId(kExclude))->GetButtonState(), TButtonGadget::Down);
  EXPECT_EQ(relay_.Count(morvane::kFrameExclusion), 2u);
  config_->SetRunning(false);

  // The laser's texts, at most 31 characters.
  TWindow* model = bar_->ChildWithId(kLaserModel);
  model->SetWindowText("HeNe 632.8 nm, 5 mW, polarised beam");
  bar_->EvReturn(kLaserModel, 0);
  EXPECT_EQ(std::string(config_->GetM2().LaserModel), "HeNe 632.8 nm, 5 mW, polarised ");

  // The 2-D/3-D toggle stores the display setting, which rebuilds the bar.
  const bool was_2d = config_->GetDisplay().BeamView2D;
  press(kBeamView);
  EXPECT_NE(config_->GetDisplay().BeamView2D, was_2d);
}

}  // namespace
}  // namespace toolbar_test
