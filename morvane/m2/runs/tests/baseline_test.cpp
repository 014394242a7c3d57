// The baseline check on the bench: the shutter closes and the wheels reopen,
// the first check recalibrates, the records come back, the diagnostic log
// is written only when the registry asks for it, and a request during the
// blocked-beam frame leaves with its exception.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "morvane/m2/runs/tests/run_fixture.h"

namespace runs_test {
namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(RunTest, FirstCheckRecalibratesBehindTheShutter) {
  SetProgramNumber("Diag", 1);
  BuildRun(SmallBeam(), 20);
  const Records kept = Keep();
  EXPECT_EQ(Outcome([&] { mode_->CheckBaselyne(true, false); }), "");
  EXPECT_EQ(bar_.shutters, std::vector<int>{20});
  EXPECT_EQ(bar_.moves, std::vector<int>{20});
  EXPECT_TRUE(store_->ValidFrame(-2));
  // The black level found stays; everything else is as it was.
  Records expected = kept;
  expected.capture.CameraBlack[0] = config_->GetCapture().CameraBlack[0];
  ExpectKept(expected);
  EXPECT_FALSE(mode_->capturing());

  const std::string log = Read(folder_ / "mDiag.txt");
  EXPECT_EQ(log.rfind("\r\nCheckBaselyne ", 0), 0u) << log;
  EXPECT_NE(log.find("\r\n\tcalibrate 0"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\n\t\tavg "), std::string::npos) << log;

  // An automatic run starts the log afresh.
  morvane::EmptyDiag();
  EXPECT_EQ(Read(folder_ / "mDiag.txt"), "");
}

// A second check right after the first, before the first's notifications
// are taken (an outside client's steps come so): the wheels reopen at the
// entry chosen, not at the shutter the first closed.
TEST_F(RunTest, ASecondCheckAtOnceReopensTheWheelsAtTheEntryChosen) {
  BuildRun(SmallBeam(), 20);
  EXPECT_EQ(Outcome([&] { mode_->CheckBaselyne(true, true); }), "");
  EXPECT_EQ(Outcome([&] { mode_->CheckBaselyne(true, true); }), "");
  EXPECT_EQ(bar_.shutters, (std::vector<int>{20, 20}));
  EXPECT_EQ(bar_.moves, (std::vector<int>{20, 20}));
  EXPECT_EQ(+config_->GetM2().NDIndex, 20);
}

TEST_F(RunTest, DiagOffTouchesNoFile) {
  SetProgramNumber("Diag", 0);
  BuildRun(SmallBeam(), 20);
  EXPECT_EQ(Outcome([&] { mode_->CheckBaselyne(true, false); }), "");
  morvane::EmptyDiag();
  EXPECT_FALSE(std::filesystem::exists(folder_ / "mDiag.txt"));
}

TEST_F(RunTest, RequestsDuringTheBlockedBeamFrame) {
  const struct {
    int request;
    const char* outcome;
    bool reopened;  // only an abort opens the wheels again
  } cases[] = {{8, "xEND", false}, {4, "xABORT", true}, {2, "xSKIP", false}, {1, "xRETRY", false}};
  BuildRun(SmallBeam(), 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    bar_.SetND(20);  // a case before left the shutter in
    testing_kit::PumpWaiting();
    bar_.moves.clear();
    bar_.shutters.clear();
    const Records kept = Keep();
    bool requested = false;
    client_.on_message = [&](const testing_kit::RelayClient::Received& m) {
      if (m.message == morvane::kBufferFilled && !requested) {
        requested = true;
        mode_->Request(c.request);
      }
    };
    EXPECT_EQ(Outcome([&] { mode_->CheckBaselyne(true, false); }), c.outcome);
    client_.on_message = nullptr;
    EXPECT_EQ(bar_.shutters, std::vector<int>{20});
    EXPECT_EQ(bar_.moves.size(), c.reopened ? 1u : 0u);
    ExpectKept(kept);
    EXPECT_FALSE(mode_->capturing());
    EXPECT_EQ(mode_->request(), 0);
  }
}

TEST_F(RunTest, RunCalibrationOnAnEightBitBoard) {
  sim::BenchSettings settings = SmallBeam();
  settings.board.model = 300;
  settings.camera.black_zero = 100;
  settings.camera.black_step = 1.0;
  settings.bench.attenuation = 20.0;
  BuildRun(settings);
  CameraStruct camera = config_->GetCamera();
  camera.PixelBits = 8;
  camera.Gamma = 0.5;
  config_->SetCamera(camera, false);
  mode_->CcUpdateConfig(morvane::kCameraChanged, 0);
  ChangeCapture([](CaptureStruct& c) { c.TriggerType = 3; });  // taken free running
  mode_->set_first_time(false);
  EXPECT_EQ(Outcome([&] { mode_->Calibrate(); }), "");
  ASSERT_GE(mode_->blacks.size(), 8u);
  EXPECT_EQ(mode_->blacks[0], 256);
  std::vector<int> steps;
  for (std::size_t i = 1; i < 7; ++i) steps.push_back(std::abs(mode_->blacks[i] - mode_->blacks[i - 1]));
  EXPECT_EQ(steps, (std::vector<int>{128, 64, 32, 16, 8, 4}));
  for (const int b : mode_->blacks) EXPECT_TRUE(b >= 0 && b <= 511) << b;
  EXPECT_TRUE(store_->ValidFrame(-2));
  EXPECT_EQ(+config_->GetCamera().Gamma, 0.5);
  EXPECT_EQ(+config_->GetCapture().TriggerType, 0);  // the caller puts its own back
}

}  // namespace
}  // namespace runs_test
