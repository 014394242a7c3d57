// The camera sees what the wheels let through: the wheels turned by their
// motor to a pair of the neutral-density list, a frame captured from the
// bench's camera through the driver access, its light summed. Each pair dims
// the beam by the list's transmission for it, and the shutter closes it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "morvane/config/config.h"
#include "morvane/records/messages.h"
#include "morvane/driver/board_names.h"
#include "morvane/driver/tests/driver_fixture.h"
#include "morvane/driver/vxd_call.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/axes/wheel_motor.h"
#include "platform/win/string_resource.h"
#include "testing/message_pump.h"
#include "testing/morvane/morvane_fakes.h"
#include "testing/motor_bench.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace {

using driver_test::NotifyWindow;

constexpr int kWheelA[8] = {0, 30, 50, 100, 200, 300, 400, 10000};
constexpr int kWheelB[8] = {0, 50, 100, 150, 200, 250, 9900, 350};
constexpr int kDarkLevel = 20;  // counts: light below the dark level is never clipped away

sim::BenchSettings Bench() {
  sim::BenchSettings s;
  s.board.model = 500;  // 16-bit buffers
  s.camera.pixel_pitch_um = 10.0;
  s.camera.read_noise = 0.0;
  s.beam.wavelength_nm = 1064.0;
  s.beam.x = {1.4, 250.0, 120.0};
  s.beam.y = {1.1, 180.0, 150.0};
  s.beam.power = 2.2e6;  // a peak of some 3000 counts without filters: below the 12-bit top
  s.bench.table_position_mm = 130.0;
  std::copy(std::begin(kWheelA), std::end(kWheelA), s.wheels.wheel_a.begin());
  std::copy(std::begin(kWheelB), std::end(kWheelB), s.wheels.wheel_b.begin());
  return s;
}

class WheelLightTest : public ::testing::Test {
 protected:
  WheelLightTest() : client_(window_.hwnd()) {
    std::ofstream(folder_ / "zevm2.cfg", std::ios::binary) << "[Misc]\r\nYorl=0\r\n";
    for (const char* name : {"lca1a.exo", "lca1b.exo", "lca2003B.exo"}) {
      std::filesystem::copy_file(std::filesystem::path(SIM_FPGA_FOLDER) / name, folder_ / name);
    }
    winlayer::RegisterStringTable(nullptr, morvane::driver::kBoardNameStrings);
    bench_.bench().frame_grabber().SetLockstep(true);
  }

  // The driver access running the whole camera window at gain 1 and full
  // exposure, the dark at kDarkLevel.
  void StartCamera() {
    exe_path_ = folder_.path().string() + "/";
    config_ = std::make_unique<TConfig>(&client_, nullptr, &status_bar_, exe_path_.c_str(), false);
    vxd_ = std::make_unique<TVxDCall>(config_.get(), window_.hwnd());
    ASSERT_TRUE(vxd_->GetAPI());
    ASSERT_TRUE(vxd_->SetShutDown(0));
    ASSERT_TRUE(vxd_->SetPublicCamera(driver_test::TwelveBitCamera()));
    ASSERT_TRUE(vxd_->SetPublicSpecial(config_->GetCameraSpecial()));
    CaptureStruct capture = driver_test::WholeWindow();
    capture.CameraBlack[0] = sim::CameraSettings{}.black_zero + static_cast<int>(kDarkLevel / 0.5);
    ASSERT_TRUE(vxd_->SetPublicCapture(capture));
    unsigned char* bitmap = nullptr;
    ASSERT_TRUE(vxd_->GetBuffers(buffers_, infos_, &bitmap));
    ASSERT_TRUE(vxd_->SetRunStop(true, false, 7));
  }

  // The light of one captured frame, in counts above the dark.
  double CapturedLight() {
    const std::size_t seen = NotifyWindow::Log().size();
    ULONG result = 0;
    EXPECT_TRUE(vxd_->IncrCaptureOk(1, &result));
    EXPECT_TRUE(testing_kit::PumpUntil(
        [&] {
          return NotifyWindow::Log().size() > seen && NotifyWindow::Log().back().message == morvane::kBufferFilled;
        },
        1000));
    const int buffer = static_cast<int>(NotifyWindow::Log().back().lParam);
    EXPECT_EQ(buffer, 1);
    const tagCaptureInfo& info = *infos_[buffer - 1];
    const auto* pixels = reinterpret_cast<const std::uint16_t*>(buffers_[buffer - 1]);
    EXPECT_EQ(pixels[0], kDarkLevel);  // a corner far from the beam
    double light = 0;
    for (int i = 0; i < info.CaptureSize[0] * info.CaptureSize[1]; ++i) light += pixels[i] - kDarkLevel;
    return light;
  }

  testing_kit::ScopedMorvaneState state_;
  testing_kit::MotorBench bench_{MOTOR1_PROGRAM_DIR, Bench()};
  testing_kit::ScriptedMessageBoxes boxes_;
  testing_kit::TempDir folder_{"wheels"};
  std::string exe_path_;
  NotifyWindow window_;
  testing_kit::FakeMDIClient client_;
  testing_kit::FakeStatusBar status_bar_;
  std::unique_ptr<TConfig> config_;
  std::unique_ptr<TVxDCall> vxd_;  // before the bench goes: it closes the board
  unsigned char* buffers_[3] = {};
  tagCaptureInfo* infos_[3] = {};
};

TEST_F(WheelLightTest, TheCapturedLightFollowsTheWheels) {
  M2Struct m2 = morvane::DefaultM2Struct();
  std::copy(std::begin(kWheelA), std::end(kWheelA), m2.NDTable[0]);
  std::copy(std::begin(kWheelB), std::end(kWheelB), m2.NDTable[1]);
  const bool wheel_a_shutter = morvane::m2::BuildNDList(m2);

  TMotorY wheels(nullptr);
  wheels.FindController();
  ASSERT_TRUE(wheels.isInstalled());
  bool calibrate = true;
  wheels.InitMotor(m2.StepsIndex, m2.HomeOffset, calibrate);
  ASSERT_TRUE(calibrate);
  StartCamera();

  const double clear = CapturedLight();  // entry 0: both wheels on their clear slots
  ASSERT_GT(clear, 1e6);
  for (const int index : {4, 7, 11, 13}) {  // ND 0.80, 1.00, 1.50, 2.00
    const NDCombined entry = m2.NDList[index];
    const double transmission = entry.Transmission;
    SCOPED_TRACE(::testing::Message() << "entry " << index << ": ND " << +entry.NDValue);
    ASSERT_TRUE(wheels.GoTo(entry.WheelA, entry.WheelB));
    EXPECT_NEAR(CapturedLight() / clear, transmission, 0.02 * transmission);
  }
  const std::optional<int> shutter = morvane::m2::ShutterIndex(m2, 13, wheel_a_shutter);
  ASSERT_EQ(shutter, 60);
  ASSERT_TRUE(wheels.GoTo(m2.NDList[*shutter].WheelA, m2.NDList[*shutter].WheelB));
  EXPECT_LT(CapturedLight(), 1e-6 * clear);
  ASSERT_TRUE(wheels.GoTo(0, 0));
  EXPECT_NEAR(CapturedLight() / clear, 1.0, 0.02);
}

}  // namespace
