// The automatic run end to end on the simulated bench, headless and in
// virtual time: the real control bar with its table and wheel motors on the
// bench's controller, the camera riding on the table, the wheels' filters in
// the beam. A run over the table gives back the bench's beam per image axis;
// a table that sticks or a controller that stops answering ends the run.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/m2/auto/tests/auto_fixture.h"
#include "morvane/m2/motor/serial_controller.h"
#include "morvane/m2/motor/usb_controller.h"
#include "morvane/m2/toolbar/glyphs.h"
#include "morvane/m2/toolbar/toolbar.h"
#include "morvane/records/messages.h"
#include "platform/owl/decorated_frame.h"
#include "platform/ui/message_box.h"
#include "platform/win/module.h"
#include "platform/win/string_resource.h"

namespace auto_test {
namespace {

constexpr double kPi = 3.14159265358979;
constexpr int kStepsMM = 50;
constexpr double kLambdaNm = 1064.0;

// The main frame: passes the motor library's messages on to the MDI client,
// as the program's frame does.
class Frame : public TDecoratedFrame {
 public:
  explicit Frame(HWND client) : TDecoratedFrame(nullptr, "Morvane", new TWindow(nullptr, "client")), client_(client) {
    Attr.W = 1200;
    Attr.H = 300;
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == morvane::kMotorControllerError || msg == morvane::kMotorControllerBack) {
      ::PostMessage(client_, static_cast<UINT>(wParam), wParam, lParam);
      return 0;
    }
    return TDecoratedFrame::WindowProc(msg, wParam, lParam);
  }

 private:
  HWND client_;
};

// The run reaches the real bar through this tap, which can make the bench
// fail just before the run's n-th table move.
class Tap : public morvane::M2ToolbarServices {
 public:
  bool GetWaitMove() override { return bar->GetWaitMove(); }
  HWND GetHandle() const override { return bar->GetHandle(); }
  void UpdateWindow() override { bar->UpdateWindow(); }
  bool isMotorXInstalled() override { return bar->isMotorXInstalled(); }
  int GetMotorXControllerType() override { return bar->GetMotorXControllerType(); }
  bool GetDeviceError() override { return bar->GetDeviceError(); }
  void SetND(int index) override { bar->SetND(index); }
  void SetShutter(int index) override { bar->SetShutter(index); }
  bool SetZ(int zlocstep, bool wait) override {
    if (before_move) before_move();
    if (++moves == fail_at && fail) fail();
    return bar->SetZ(zlocstep, wait);
  }
  void SetND(double nd) override { bar->SetND(nd); }
  void EnableTableButtons() override { bar->EnableTableButtons(); }
  void InitMotors(bool calibrate, bool initX, bool releaseX, bool initY) override {
    bar->InitMotors(calibrate, initX, releaseX, initY);
  }
  TM2Toolbar* bar = nullptr;
  int moves = 0;
  int fail_at = 0;
  std::function<void()> fail;
  std::function<void()> before_move;
};

// One axis of a Gaussian beam (second-moment diameters): W(z)^2 = a + b z + c z^2,
// z in millimetres on the fit's scale (table steps / StepsMM).
struct Caustic {
  double a = 0, b = 0, c = 0;
  double waist() const { return std::sqrt(a - c * z0() * z0()); }
  double theta() const { return std::sqrt(c); }
  double z0() const { return -b / (2 * c); }
  double m2() const { return kPi * waist() * theta() / (4 * kLambdaNm * 1e-6); }
};
Caustic AxisCaustic(const sim::BeamAxisSettings& axis, double table_zero_mm) {
  const double w0 = 2 * axis.waist_um * 1e-3;                     // diameter, mm
  const double th = 4 * axis.m2 * kLambdaNm * 1e-6 / (kPi * w0);  // full angle
  const double z0 = axis.waist_position_mm - table_zero_mm;
  return {w0 * w0 + th * th * z0 * z0, -2 * th * th * z0, th * th};
}
// The caustic of a rotated beam's projection on an image axis.
Caustic Projected(const Caustic& first, const Caustic& second, double weight_first) {
  const double w2 = 1 - weight_first;
  return {first.a * weight_first + second.a * w2, first.b * weight_first + second.b * w2,
          first.c * weight_first + second.c * w2};
}
// The laser's beam in front of a thin lens of focal length f at z = 0 that
// makes `behind`: its waist diameter and the waist's distance from the lens.
struct LaserSide {
  double waist;
  double location;
};
LaserSide InFrontOfLens(const Caustic& behind, double f) {
  const double zr = behind.waist() / behind.theta();
  const std::complex<double> q_after(-behind.z0(), zr);
  const std::complex<double> q_before = 1.0 / (1.0 / q_after + 1.0 / f);
  const double zl = q_before.imag();
  // W0 Theta = 4 M2 lambda / pi and zR = W0 / Theta: W0 = sqrt(zR 4 M2 lambda / pi).
  return {std::sqrt(zl * 4 * behind.m2() * kLambdaNm * 1e-6 / kPi), q_before.real()};
}

void ExpectNear(double got, double want, const char* what) { EXPECT_NEAR(got, want, 0.05 * std::abs(want)) << what; }

class AutoBenchTest : public AutoTest {
 protected:
  AutoBenchTest()
      : handles_([](morvane::Neighbours& n) {
          n.window_handle = [](TWindow* window) { return window != nullptr ? window->GetHandle() : nullptr; };
        }) {
    winlayer::RegisterStringTable(nullptr, morvane::m2_toolbar::kToolbarStrings);
    morvane::m2_toolbar::RegisterGlyphs(nullptr);
  }
  ~AutoBenchTest() override {
    Unseat();
    if (bar_) client_.Remove(bar_);
    if (config_) config_->SetM2Toolbar(nullptr);
    delete frame_;
    testing_kit::PumpWaiting();
    CloseMotor1();
  }

  // The controller library keeps its port open between loads.
  static void CloseMotor1() {
    if (HMODULE motor1 = GetModuleHandle("Motor1.dll")) {
      if (FARPROC close = GetProcAddress(motor1, "_Motor1Close")) winlayer::ProcAs<void (*)()>(close)();
    }
  }

  // Everything one case of a table built, so that the next case starts afresh.
  void TakeDownBench() {
    Unseat();
    client_.Remove(bar_);
    config_->SetM2Toolbar(nullptr);
    delete frame_;
    frame_ = nullptr;
    bar_ = nullptr;
    testing_kit::PumpWaiting();
    TearDownRoad();
    CloseMotor1();
    bench_.reset();
    tap_ = Tap{};
    TMotorController1::Motor = MotorInfo{};
  }

  // The bench: a 400 mm table at 50 steps per mm, 12-bit camera with the
  // configuration's pixels of 13 um.
  static sim::BenchSettings Bench(const sim::BeamSettings& beam) {
    sim::BenchSettings s = Beam();
    s.camera.pixel_pitch_um = 13.0;
    s.beam = beam;
    s.table = {kStepsMM, 50.0, 450.0};
    s.bench.table_position_mm = 250.0;
    return s;
  }

  // The run with the real bar on `settings`, the scan from `start` to
  // `stop` mm of the table in `step` mm steps, the lens's focal length `f`.
  TestAutoMode& BuildOnBench(const sim::BenchSettings& settings, double start, double stop, double step, double f) {
    TestAutoMode& mode = BuildMode<TestAutoMode>(settings);
    M2Struct m2 = config_->GetM2();
    m2.StepsMM = kStepsMM;
    m2.ZFix = 20000;  // the far limit: step 0 is the near limit
    m2.ZLens = 0;
    m2.ZCam = 0;
    m2.ZStart = static_cast<int>(start * kStepsMM);
    m2.ZStop = static_cast<int>(stop * kStepsMM);
    m2.ZStep = static_cast<int>(step * kStepsMM);
    m2.FocalLength = static_cast<int>(f * kStepsMM);
    m2.WaveLength = kLambdaNm;
    m2.M2Mode = 1;
    m2.NDIndex = -1;
    config_->SetM2(m2);
    testing_kit::PumpWaiting();
    StartBar();
    return mode;
  }

  // The run with the real bar, the settings as the program folder's
  // configuration file holds them, on `settings`.
  TestAutoMode& BuildShipped(const sim::BenchSettings& settings) {
    TestAutoMode& mode = BuildMode<TestAutoMode>(settings);
    const std::string shipped = std::string(MORVANE_PROGRAM_DIR) + "/zevm2.cfg";
    EXPECT_TRUE(config_->RestoreConfig(shipped.c_str()));
    // The file's camera and capture settings reach the frame grabber, as at a start.
    morvane::VxDCallServices* vxd = config_->GetVxD();
    EXPECT_TRUE(vxd->SetPublicCamera(config_->GetCamera()));
    EXPECT_TRUE(vxd->SetPublicSpecial(config_->GetCameraSpecial()));
    EXPECT_TRUE(vxd->SetPublicCapture(config_->GetCapture()));
    testing_kit::PumpWaiting();
    StartBar();
    return mode;
  }

  // The real bar on the main frame; its first paint starts the motors.
  void StartBar() {
    frame_ = new Frame(client_.hwnd());
    bar_ = new TM2Toolbar(config_.get(), frame_, Horizontal, new TGadgetWindowFont(10));
    frame_->Insert(*bar_, TDecoratedFrame::Top);
    EXPECT_TRUE(frame_->Create());
    frame_->ShowWindow(SW_SHOW);
    client_.Add(bar_);
    tap_.bar = bar_;
    config_->SetM2Toolbar(&tap_);
    // The first paint starts the motors: both axes calibrate, the table goes
    // to the scan's start and the wheels to ND 2.00.
    testing_kit::PumpWaiting();
    EXPECT_TRUE(bar_->newMotor);
    AwaitMotors();
    EXPECT_TRUE(bar_->isMotorXCalibrated());
  }

  void AwaitMotors() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (bar_->WaitMove || bar_->WaitHome || bench_->motor().Moving(sim::MotorAxis::kX)) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the table did not stand";
      if (bench_->motor().Moving(sim::MotorAxis::kX)) {
        time_.Advance(50);
      } else if (const std::optional<std::uint64_t> next = time_.clock().NextWaitDeadline()) {
        time_.clock().AdvanceTo(*next);
      }
      testing_kit::PumpWaiting();
      std::this_thread::yield();
    }
    testing_kit::PumpWaiting();
  }

  void Start(TestAutoMode& mode) {
    mode.CmRunStop(morvane::CM_RUNSTOP);
    testing_kit::PumpWaiting();
  }

  // Message boxes answered OK, kept.
  std::vector<ui::MessageBoxRequest> boxes_;
  ui::ScopedMessageBoxHandler box_handler_{[this](const ui::MessageBoxRequest& box) {
    boxes_.push_back(box);
    return IDOK;
  }};
  testing_kit::ChangedNeighbours handles_;  // the motors' watchers post to the bar's window
  Frame* frame_ = nullptr;
  TM2Toolbar* bar_ = nullptr;
  Tap tap_;
};

sim::BeamSettings RoundBeam() {
  sim::BeamSettings b;
  b.wavelength_nm = kLambdaNm;
  b.x = {1.3, 100.0, 250.0};
  b.y = b.x;
  b.rotation_deg = 0.0;
  b.centre_x = 410.5;
  b.centre_y = 281.25;
  b.power = 4.7e7;  // about 3000 counts at the waist through ND 2.00
  return b;
}

sim::BeamSettings EllipticalBeam() {
  sim::BeamSettings b = RoundBeam();
  b.x = {2.0, 150.0, 250.0};
  b.y = {1.5, 120.0, 255.0};
  b.rotation_deg = 30.0;
  b.power = 8.0e7;
  return b;
}

TEST_F(AutoBenchTest, ARunOverTheTableGivesBackTheBeamPerImageAxis) {
  const struct {
    const char* what;
    sim::BeamSettings beam;
    double start, stop, step;  // mm of the table
  } cases[] = {
      {"round, M2 1.3", RoundBeam(), 110.0, 290.0, 10.0},
      {"elliptical, M2 2.0 x 1.5, rotated, waists 5 mm apart", EllipticalBeam(), 125.0, 280.0, 10.0},
  };
  constexpr double kFocal = 20.0;  // mm: the laser's waist stands near the lens's front focus
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestAutoMode& mode = BuildOnBench(Bench(c.beam), c.start, c.stop, c.step, kFocal);
    Start(mode);
    EXPECT_FALSE(mode.running());
    const int frames = config_->GetMaxNumberFrames();
    EXPECT_GT(frames, 15);
    EXPECT_LT(frames, 100);

    // The bench's beam on the image axes.
    const Caustic first = AxisCaustic(c.beam.x, 50.0);
    const Caustic second = AxisCaustic(c.beam.y, 50.0);
    const double cs = std::pow(std::cos(c.beam.rotation_deg * kPi / 180), 2);
    const Caustic image[2] = {Projected(first, second, cs), Projected(first, second, 1 - cs)};

    const M2ResultsStruct fit = config_->GetM2Results();
    const double measured_waist[2] = {fit.Artificial.WaistWidth.x, fit.Artificial.WaistWidth.y};
    const double measured_at[2] = {fit.Artificial.WaistLocation.x, fit.Artificial.WaistLocation.y};
    const double m2[2] = {fit.Laser.M2.x, fit.Laser.M2.y};
    const double laser_waist[2] = {fit.Laser.WaistWidth.x, fit.Laser.WaistWidth.y};
    const double laser_at[2] = {fit.Laser.WaistLocation.x, fit.Laser.WaistLocation.y};
    for (int axis = 0; axis < 2; ++axis) {
      SCOPED_TRACE(axis == 0 ? "x" : "y");
      const LaserSide laser = InFrontOfLens(image[axis], kFocal);
      ExpectNear(m2[axis], image[axis].m2(), "M2");
      ExpectNear(measured_waist[axis], image[axis].waist() * 1000, "waist diameter at the camera, um");
      ExpectNear(measured_at[axis], image[axis].z0(), "waist position at the camera, mm");
      ExpectNear(laser_waist[axis], laser.waist * 1000, "laser's waist diameter, um");
      ExpectNear(laser_at[axis], laser.location, "laser's waist distance in front of the lens, mm");
    }
    // The table went back to the scan's start, the wheels to ND 2.00.
    AwaitMotors();
    EXPECT_EQ(+config_->GetM2().ZLocation, config_->GetM2().ZStart);
    TakeDownBench();
  }
}

TEST_F(AutoBenchTest, AStuckTableOrASilentControllerEndsTheRunAndNothingHangs) {
  const struct {
    const char* what;
    sim::MotorFault fault;
  } cases[] = {{"the table sticks", sim::MotorFault::kStuckX},
               {"the controller stops answering", sim::MotorFault::kNoAnswer}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestAutoMode& mode = BuildOnBench(Bench(RoundBeam()), 110.0, 290.0, 10.0, 20.0);
    tap_.fail_at = 4;
    tap_.fail = [&] { bench_->motor().SetFault(c.fault); };
    boxes_.clear();
    Start(mode);
    // Three frames were kept; the run was aborted at the fourth position:
    // its frames given up, the user told by the control bar.
    EXPECT_FALSE(mode.running());
    EXPECT_FALSE(config_->GetRunning());
    EXPECT_EQ(config_->GetMaxNumberFrames(), 1);
    EXPECT_EQ(tap_.moves, 4);
    // The run says why it ended (the bar may have said more).
    EXPECT_TRUE(std::any_of(boxes_.begin(), boxes_.end(), [](const ui::MessageBoxRequest& box) {
      return box.text == "The table did not reach its position.\nThis run will be Aborted.";
    }));
    bench_->motor().SetFault(sim::MotorFault::kNone);
    TakeDownBench();
  }
}

// A newcomer's first run: the automatic run of the shipped configuration on
// the bench as beam-sim starts it reads the bench's beam.
TEST_F(AutoBenchTest, TheShippedSettingsOnTheShippedBenchReadTheBenchsM2) {
  std::string error;
  const std::optional<sim::BenchSettings> shipped =
      sim::BenchSettings::Load(std::string(MORVANE_PROGRAM_DIR) + "/beam-sim.ini", &error);
  ASSERT_TRUE(shipped) << error;
  TestAutoMode& mode = BuildShipped(*shipped);
  // Before each move the frame on view is the last one taken, the wheels
  // still where it was taken: its header, the status bar and the bench agree
  // on their slots.
  int checked = 0;
  tap_.before_move = [&] {
    const ZEVHeader* header = store_->GetInfo(config_->GetCurrentFrame());
    if (!config_->GetRunning() || (header->Flags & morvane::m2::kM2RunFrameFlag) == 0) return;
    ++checked;
    const std::pair<int, int> stored{+header->Quant.WheelA, +header->Quant.WheelB};
    const std::pair<std::optional<int>, std::optional<int>> bench{bench_->motor().WheelSlot(0),
                                                                  bench_->motor().WheelSlot(1)};
    EXPECT_EQ(status_bar_.wheels, stored) << "frame " << config_->GetCurrentFrame();
    EXPECT_EQ(bench, (std::pair<std::optional<int>, std::optional<int>>{stored.first, stored.second}))
        << "frame " << config_->GetCurrentFrame();
  };
  Start(mode);
  EXPECT_GT(checked, 10);
  EXPECT_FALSE(mode.running());
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
  const M2ResultsStruct fit = config_->GetM2Results();
  const double m2[2] = {fit.Laser.M2.x, fit.Laser.M2.y};
  const double want[2] = {shipped->beam.x.m2, shipped->beam.y.m2};
  for (int axis = 0; axis < 2; ++axis) {
    SCOPED_TRACE(axis == 0 ? "x" : "y");
    EXPECT_NEAR(m2[axis], want[axis], 0.03 * want[axis]);
  }
  AwaitMotors();
}

}  // namespace
}  // namespace auto_test
