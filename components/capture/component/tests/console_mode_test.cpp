// The capture component in its camera-console mode against the program
// camera-console in its own process: entering and leaving the mode, the
// console's start from the registry's path, frames from the console, the
// console's calibration, the menu lock, the serial list and selection, the
// console closing and coming back, and a console that died.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/capture/component/capture.h"
#include "components/display/results/results.h"
#include "components/display/surface/surface.h"
#include "platform/vcl/application.h"
#include "platform/vcl/exceptions.h"
#include "platform/vcl/forms.h"
#include "platform/win/message_queue.h"
#include "platform/win/shell.h"
#include "platform/win/window_state.h"
#include "testing/message_pump.h"
#include "testing/running_program.h"
#include "testing/temp_dir.h"

namespace {

namespace cap = components::capture;

// The component with the console's follow-up baseline counted.
class ConsoleCapture : public cap::TCapture {
 public:
  using TCapture::TCapture;
  int recalibrations = 0;
  void RecalibrateBaselyne(components::display::TResults* results) override {
    ++recalibrations;
    TCapture::RecalibrateBaselyne(results);
  }
};

class ConsoleModeTest : public ::testing::Test {
 protected:
  ConsoleModeTest()
      : shell_([this](const winlayer::ShellRequest& request) {
          requests_.push_back(request);
          if (request.file != CAMERA_CONSOLE_PROGRAM) return false;
          StartConsole();
          return true;
        }) {}
  ~ConsoleModeTest() override {
    app_.DestroyComponents();
    cap::ConsoleStatus.clear();
    cap::ConsoleOpen = false;
  }

  void StartConsole() {
    console_ = std::make_unique<testing_kit::RunningProgram>(
        std::vector<std::string>{CAMERA_CONSOLE_PROGRAM, "--tab", "1", "--serial", "1234", "--serial-list", "12,7,x"});
    ASSERT_EQ(console_->ReadLine(), "camera-console: tab 1, serial 1234");
  }
  void Install(const std::string& path) {
    components::shared::TRegUtil reg(nullptr);
    reg.SetRootKey(components::shared::hkHKEY_LOCAL_MACHINE);
    reg.BaseKey = "Software\\Quorveld\\Helivex3";
    reg.WriteString("HeliVexControl", path);
  }
  ConsoleCapture& Load() {
    auto* capture = new ConsoleCapture(form_);
    capture->SetParent(form_);
    form_->FinishLoading();
    capture->FOnVSyncChange = [this](vcl::TObject*) { ++status_changes_; };
    capture->FOnNewFrame = [this](vcl::TObject*) { ++frames_; };
    capture->FOnCalibrationDone = [this](vcl::TObject*) { ++calibrations_done_; };
    return *capture;
  }
  // One frame from the console into the host's frame.
  static void CaptureOne(cap::TCapture& capture) {
    if (capture.CurrentFrame < 1) capture.CurrentFrame = capture.GetNextFrameNumber();
    capture.RunStop(true);
    capture.WaitCapture();
  }
  // Waits for a message from the console's process; the virtual clock does
  // not move meanwhile.
  static void AwaitFromConsole(const std::function<bool()>& done) {
    while (!done()) {
      testing_kit::PumpWaiting();
      if (done()) return;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    }
  }

  winlayer::ScopedShellHandler shell_;
  std::vector<winlayer::ShellRequest> requests_;
  std::unique_ptr<testing_kit::RunningProgram> console_;
  int status_changes_ = 0;
  int frames_ = 0;
  int calibrations_done_ = 0;
  vcl::TApplication app_;
  vcl::TForm* form_ = new vcl::TForm(&app_);
};

TEST_F(ConsoleModeTest, FramesCalibrationAndCommandsThroughTheConsole) {
  Install(CAMERA_CONSOLE_PROGRAM);
  ConsoleCapture& capture = Load();
  const cap::CameraStruct grabber_camera = capture.Camera;
  const cap::Point grabber_size = capture.Capture.CaptureSize;

  capture.SetHelivexIII(true);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].operation, "open");
  EXPECT_EQ(requests_[0].parameters, "");
  EXPECT_EQ(requests_[0].directory, "");
  EXPECT_EQ(requests_[0].show, SW_SHOWMINIMIZED);
  ASSERT_NE(cap::ConsoleSubscriber, nullptr);
  EXPECT_TRUE(capture.HelivexIII());
  EXPECT_EQ(cap::ConsoleStatus, "Helivex III connected");
  EXPECT_TRUE(cap::ConsoleOpen);
  EXPECT_FALSE(capture.GetOffline());
  EXPECT_TRUE(capture.GetVSync());
  EXPECT_EQ(capture.GetOfflineReason(), "Helivex III connected");
  EXPECT_EQ(status_changes_, 1);
  EXPECT_EQ(capture.HelivexIIISerialNumber(), 1234);
  EXPECT_EQ(+capture.Camera.PixelBits, -14);
  EXPECT_EQ(+capture.Camera.SyncSource, 1);
  EXPECT_EQ(+capture.Camera.PixelHScale, 10.0);  // the console's pitch, not the 100 of the entry
  EXPECT_EQ(+capture.Camera.PixelVScale, 10.0);
  EXPECT_EQ(capture.Capture.CaptureSize, (cap::Point{124, 124}));
  EXPECT_TRUE(capture.SettingsSaved);
  EXPECT_EQ(+capture.SavedCamera.PixelBits, +grabber_camera.PixelBits);

  // No tab until the first frame: the console cannot be asked to calibrate.
  try {
    capture.BaselyneHelivex();
    FAIL() << "no tab yet";
  } catch (const vcl::Exception& e) {
    EXPECT_EQ(e.Message, "Calibrate requested for tab 0");
  }

  CaptureOne(capture);
  EXPECT_EQ(frames_, 1);
  const components::display::VCLHeader* h = capture.GetFrame(capture.CurrentFrame)->GetHeader();
  EXPECT_EQ(+h->Width, 124);
  EXPECT_EQ(+h->Height, 124);
  EXPECT_EQ(+h->PixelBits, -14);
  EXPECT_EQ(h->Flags & 0x30, 0x10);  // console state 2: complete, not calibrated

  // The console calibrates; its last frame did not ask for a baseline.
  capture.BaselyneHelivex();
  EXPECT_EQ(console_->ReadLine(), "camera-console: calibrated");
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return calibrations_done_ == 1; }, 60000));  // a bound against a hang
  EXPECT_EQ(capture.recalibrations, 0);

  // Calibrated frames: state bits 2 and 4, dark-subtracted signed pixels.
  CaptureOne(capture);
  EXPECT_EQ(h->Flags & 0x30, 0x30);
  std::int16_t darkest = 0;
  for (const std::uint16_t raw : capture.ConsoleFrame) darkest = std::min(darkest, static_cast<std::int16_t>(raw));
  ASSERT_LT(darkest, 0);
  const int* pixels = capture.GetFrame(capture.CurrentFrame)->GetData();
  EXPECT_EQ(*std::min_element(pixels, pixels + 124 * 124), darkest * 64);

  // Now the console's block asks for a baseline, which needs the panel and
  // its results.
  capture.BaselyneHelivex();
  EXPECT_EQ(console_->ReadLine(), "camera-console: calibrated");
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return calibrations_done_ == 2; }, 60000));
  EXPECT_EQ(capture.recalibrations, 0);
  setenv("WIN_LAYER_PROGRAM_DIR", DISPLAY_PROGRAM_DIR, 1);  // the panel's palettes
  auto* surface = new components::display::TSurfaceII(form_);
  components::display::TResults results(nullptr);
  surface->SetResults(&results);
  capture.SetSurface(surface);
  capture.BaselyneHelivex();
  EXPECT_EQ(console_->ReadLine(), "camera-console: calibrated");
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return calibrations_done_ == 3; }, 60000));
  EXPECT_EQ(capture.recalibrations, 1);
  unsetenv("WIN_LAYER_PROGRAM_DIR");
  // The console's frames went into the calibration frame and on into the
  // reference (which the console mode never subtracts), and the host's
  // frame, event and settings are back.
  EXPECT_EQ(+capture.GetFrame(-3)->GetHeader()->Width, 124);
  EXPECT_TRUE(capture.GetFrame(-3)->GetHeader()->Flags & 0x10);
  EXPECT_FALSE(capture.HasData(-3));
  EXPECT_EQ(capture.CurrentFrame, 1);
  EXPECT_TRUE(capture.FOnNewFrame);
  EXPECT_FALSE(capture.Capture.Average);
  EXPECT_EQ(frames_, 2);  // the calibration's frames were not the host's

  capture.SetHelivexIIILockout(1);
  EXPECT_EQ(console_->ReadLine(), "camera-console: menus locked");
  EXPECT_EQ(capture.GetHelivexIIILockout(), 1);
  capture.SetHelivexIIISetupFilename("bench.hiii");
  EXPECT_EQ(console_->ReadLine(), "camera-console: setup file bench.hiii");
  EXPECT_EQ(capture.GetHelivexIIISetupFilename(), "bench.hiii");
  EXPECT_EQ(capture.GetHelivexIIISerialList(), (std::array<int, 9>{12, 7, 0, 0, 0, 0, 0, 0, 0}));

  // Leaving: the subscriber goes and the frame grabber's settings come back.
  capture.SetHelivexIII(false);
  EXPECT_EQ(cap::ConsoleSubscriber, nullptr);
  EXPECT_FALSE(capture.HelivexIII());
  EXPECT_EQ(status_changes_, 2);
  EXPECT_EQ(+capture.Camera.PixelBits, +grabber_camera.PixelBits);
  EXPECT_EQ(capture.Capture.CaptureSize, grabber_size);
  EXPECT_EQ(capture.HelivexIIISerialNumber(), -1);
  EXPECT_EQ(capture.GetHelivexIIILockout(), 0);
  EXPECT_EQ(capture.GetHelivexIIISetupFilename(), "First, set HelivexIII=true");
  EXPECT_EQ(capture.GetHelivexIIISerialList(), (std::array<int, 9>{}));
  capture.SetSurface(nullptr);
}

// The frame grabber's settings are kept as the mode is entered; entering
// again or choosing a serial number keeps them, and leaving puts them back.
TEST_F(ConsoleModeTest, LeavingTheModeRestoresTheFrameGrabbersCamera) {
  Install(CAMERA_CONSOLE_PROGRAM);
  ConsoleCapture& capture = Load();
  const cap::CameraStruct grabber = capture.Camera;
  const cap::CameraSpecialStruct grabber_special = capture.CameraSpecial;
  const cap::Point grabber_size = capture.Capture.CaptureSize;
  capture.SetHelivexIII(true);
  capture.SetHelivexIII(true);
  EXPECT_EQ(requests_.size(), 1u);  // one console, one subscriber
  capture.SetHelivexIIISerialNumber(1234);
  EXPECT_EQ(+capture.Camera.PixelBits, -14);
  EXPECT_EQ(capture.Capture.CaptureSize, (cap::Point{124, 124}));
  capture.SetHelivexIII(false);
  EXPECT_EQ(+capture.Camera.PixelBits, +grabber.PixelBits);
  EXPECT_EQ(+capture.Camera.SyncSource, +grabber.SyncSource);
  EXPECT_EQ(+capture.CameraSpecial.HorizontalSize, +grabber_special.HorizontalSize);
  EXPECT_EQ(+capture.CameraSpecial.VerticalSize, +grabber_special.VerticalSize);
  EXPECT_EQ(capture.Capture.CaptureSize, grabber_size);
  EXPECT_FALSE(capture.SettingsSaved);
}

// A second-generation board identified before the mode does not make the
// console's samples its own: they are scaled by 2^6 as console frames are.
TEST(ConsoleModeScaling, ConsoleFramesAreScaledAsConsoleFramesWhateverTheBoard) {
  vcl::TApplication app;
  cap::TCapture capture(nullptr);
  capture.VxD = new cap::TVxDCall(nullptr, false);  // owned by the component
  capture.VxD->FrameGrabberModel = cap::bmGen2Bits14;
  cap::CameraStruct camera = cap::DefaultCamera();
  camera.SyncSource = 1;
  camera.PixelBits = -14;
  camera.Gamma = 1.0;
  capture.SetCamera(camera);
  components::display::TVCLFrame<int> target(2, 2);
  target.GetHeader()->PixelBits = -14;
  const std::vector<std::int16_t> samples(4, 100);
  for (const bool console : {true, false}) {
    capture.HelivexMode = console;
    int left = 1;
    bool first = true;
    capture.ProcessInto(samples.data(), 8, false, target, nullptr, left, first);
    EXPECT_EQ(target.GetData()[3], console ? 6400 : 12800) << console;
  }
  capture.HelivexMode = false;
}

TEST_F(ConsoleModeTest, AConsoleThatCannotBeStartedLeavesNoSubscriber) {
  const testing_kit::TempDir folder("console");
  const std::filesystem::path present = folder / "console.exe";
  std::ofstream(present) << "not a program";
  struct Case {
    std::string path;
    std::string status;
    int changes;
  };
  const Case cases[] = {
      {"", "Helivex III Control Console is not installed.", 0},
      {(folder / "missing.exe").string(), "Helivex III Control Console EXE cannot be found.", 1},
      {present.string(), "earlier", 1},  // no association: the status stays
  };
  for (const Case& c : cases) {
    Install(c.path);
    cap::ConsoleStatus = "earlier";
    ConsoleCapture& capture = Load();
    status_changes_ = 0;
    capture.SetHelivexIII(true);
    EXPECT_EQ(cap::ConsoleStatus, c.status) << c.path;
    EXPECT_EQ(status_changes_, c.changes) << c.path;
    EXPECT_EQ(cap::ConsoleSubscriber, nullptr);
    EXPECT_TRUE(capture.HelivexIII());
    EXPECT_TRUE(capture.GetOffline());
    EXPECT_EQ(capture.GetOfflineReason(), c.status);
    EXPECT_FALSE(capture.SettingsSaved);
    capture.SetHelivexIII(false);
    EXPECT_FALSE(capture.GetOffline() && capture.HelivexIII());
    app_.DestroyComponents();
    form_ = new vcl::TForm(&app_);
  }
}

TEST_F(ConsoleModeTest, AClosedConsoleIsSearchedForEveryTenSecondsUntilItIsBack) {
  testing_kit::VirtualTime time;
  Install(CAMERA_CONSOLE_PROGRAM);
  ConsoleCapture& capture = Load();
  capture.SetHelivexIII(true);
  ASSERT_TRUE(cap::ConsoleOpen);

  console_->Signal(SIGTERM);  // it tells its subscribers that it closes
  AwaitFromConsole([] { return !cap::ConsoleOpen; });
  EXPECT_EQ(console_->Wait(), 0);
  EXPECT_EQ(cap::ConsoleStatus, "Helivex III was disconnected");
  EXPECT_TRUE(capture.HelivexIII());
  EXPECT_TRUE(capture.GetOffline());
  ASSERT_NE(cap::ConsoleSubscriber, nullptr);
  EXPECT_TRUE(cap::ConsoleSubscriber->Timer1->Enabled());
  testing_kit::PumpFor(20000);  // two searches find nothing
  EXPECT_FALSE(cap::ConsoleOpen);

  StartConsole();
  testing_kit::PumpFor(10000);
  EXPECT_TRUE(cap::ConsoleOpen);
  EXPECT_EQ(cap::ConsoleStatus, "Helivex III connected");
  EXPECT_FALSE(cap::ConsoleSubscriber->Timer1->Enabled());
  EXPECT_EQ(capture.HelivexIIISerialNumber(), 1234);
}

TEST_F(ConsoleModeTest, AKilledConsoleLeavesRequestsUnanswered) {
  Install(CAMERA_CONSOLE_PROGRAM);
  ConsoleCapture& capture = Load();
  capture.SetHelivexIII(true);
  ASSERT_TRUE(cap::ConsoleOpen);
  console_->Signal(SIGKILL);
  console_->Wait();
  status_changes_ = 0;
  capture.SetHelivexIIILockout(1);
  EXPECT_EQ(capture.GetHelivexIIISerialList(), (std::array<int, 9>{}));
  capture.SetHelivexIIISerialNumber(1234);  // the console's answer reads 0
  EXPECT_EQ(cap::ConsoleStatus, "Helivex III #1234 not connected");
  EXPECT_FALSE(cap::ConsoleOpen);
  EXPECT_TRUE(capture.GetOffline());
  EXPECT_EQ(status_changes_, 2);  // opened (whatever the answer), then not connected
}

TEST_F(ConsoleModeTest, SelectingTheConsolesSerialNumberConnects) {
  Install(CAMERA_CONSOLE_PROGRAM);
  ConsoleCapture& capture = Load();
  capture.SetHelivexIIISerialNumber(1234);
  EXPECT_EQ(requests_.size(), 1u);
  EXPECT_TRUE(capture.HelivexIII());
  EXPECT_TRUE(cap::ConsoleOpen);
  EXPECT_EQ(cap::ConsoleStatus, "Helivex III connected");
  EXPECT_EQ(+capture.Camera.PixelBits, -14);
  capture.SetHelivexIIISerialNumber(99);
  EXPECT_EQ(cap::ConsoleStatus, "Helivex III #99 not connected");
  EXPECT_FALSE(cap::ConsoleOpen);
}

TEST(ConsoleModeBaselyne, WithoutTheConsoleThereIsNothingToCalibrate) {
  vcl::TApplication app;
  cap::TCapture capture(nullptr);
  try {
    capture.BaselyneHelivex();
    FAIL();
  } catch (const vcl::Exception& e) {
    EXPECT_EQ(e.Message,
              "TCapture::BaselyneHelivex():  Cannot Baselyne Helivex III because the Helivex III has not been "
              "selected.");
  }
}

}  // namespace
