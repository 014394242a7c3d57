// TRemote: its setters keep the value ranges of the settings dialogs in step
// with the settings, also when TConfig calls them internally, and it lets the
// remote-control channel take its log names and message boxes.
#include "morvane/remote/remote.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "morvane/records/app_settings.h"
#include "morvane/records/ranges.h"
#include "platform/win/memory.h"
#include "testing/morvane/config_fixture.h"
#include "testing/morvane/morvane_fakes.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace {

// Opens the remote-control state to the tests.
class TestRemote : public TRemote {
 public:
  // The most derived class builds the virtual base, without loading.
  TestRemote(morvane::MDIClientServices* client, morvane::BottomStatusBarServices* status_bar, const char* exe_path)
      : TConfig(client, nullptr, status_bar, exe_path, true), TRemote(client, nullptr, status_bar, exe_path) {}
  void set_in_remote(bool on) { inRemote = on; }
  void set_error_msg(ErrorMsgFunction function) { ErrorMsg = function; }
};

// The configuration fixture, with TRemote as the class of the object.
class RemoteTest : public morvane_test::ConfigTest {
 protected:
  std::unique_ptr<TestRemote> MakeRemote() {
    return std::make_unique<TestRemote>(&client_, &status_bar_, exe_path_.c_str());
  }
};

// The defaults are applied through the virtual slots while the object is
// built, so the overrides set the ranges that are built as empty.
TEST_F(RemoteTest, StartUpSetsTheRangesThroughTheOverrides) {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  const std::uint64_t memory = status.ullTotalPhys;
  auto remote = MakeRemote();
  // Camera window 112..743 x 32..511 of the default camera.
  EXPECT_EQ(DisplayRange.ManualOrigin.MIN.x, 112);
  EXPECT_EQ(DisplayRange.ManualOrigin.MIN.y, 32);
  EXPECT_EQ(DisplayRange.ManualOrigin.MAX.x, 743);
  EXPECT_EQ(DisplayRange.ManualOrigin.MAX.y, 511);
  EXPECT_EQ(CameraRange.Resolution.MAX, 4);
  EXPECT_EQ(CameraRange.FrameBufferSize.MAX, static_cast<int>(memory / 1024));
  EXPECT_EQ(CameraRange.NumberFrames.MAX, static_cast<int>(memory / (128 * 120 * 2 + 16384)));
  // 8-bit camera: thresholds up to 255.
  EXPECT_EQ(DisplayRange.UpperThreshold.MAX, 255.0);
}

// TConfig::SetCamera stores the rebuilt capture window through the virtual
// SetCapture, which here is the override.
TEST_F(RemoteTest, InternalCallsReachTheOverrides) {
  auto remote = MakeRemote();
  remote->SetMaxNumberFrames(12);
  EXPECT_EQ(ExportRange.StartFrame.MAX, 12);
  EXPECT_EQ(ExportRange.NumberFrames.MAX, 12);
  EXPECT_EQ(LoadSaveRange.NumberRecords.MAX, 12);
  EXPECT_EQ(LoadSaveRange.StartFrame.MAX, 12);
  EXPECT_EQ(PrintRange.StartFrame.MAX, 12);
  EXPECT_EQ(PrintRange.NumberFrames.MAX, 12);

  DisplayRange.Slice.MAX = 99;
  static_cast<TConfig*>(remote.get())->SetCamera(NamedCamera("CAM1.CAM"), false);
  // Capture width 158: 158, 79, 39, 19 are 16 or more.
  EXPECT_EQ(DisplayRange.Slice.MAX, 3);
  // The capture window moved, so the aperture limits follow it.
  EXPECT_DOUBLE_EQ(ApertureRange.CenterXLoc.MAX, 628 * 13.0);
}

TEST_F(RemoteTest, SliceRangeFollowsTheCaptureWidth) {
  auto remote = MakeRemote();
  remote->SetCamera(NamedCamera("CAM1.CAM"), false);
  const struct {
    int width;
    int slice;
  } kCases[] = {{640, 5}, {1024, 6}, {16, 0}, {15, -1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.width);
    CaptureStruct capture = remote->GetCapture();
    capture.CaptureSize = POINT{c.width, 100};
    remote->SetCapture(capture);
    EXPECT_EQ(DisplayRange.Slice.MAX, c.slice);
  }
}

// World rectangle of the capture (112, 32) + 158 x 120 at binning 2^2, origin
// 1, 13 um pixels: x 0..628, y 3..479 sensor pixels from the camera window.
TEST_F(RemoteTest, ApertureRangesFollowTheWorldRectangle) {
  auto remote = MakeRemote();
  remote->SetCamera(NamedCamera("CAM1.CAM"), false);
  remote->UpdateWorldCoordinates();
  EXPECT_DOUBLE_EQ(ApertureRange.CenterXLoc.MIN, 0.0);
  EXPECT_DOUBLE_EQ(ApertureRange.CenterXLoc.MAX, 628 * 13.0);
  EXPECT_DOUBLE_EQ(ApertureRange.CenterYLoc.MIN, 3 * 13.0);
  EXPECT_DOUBLE_EQ(ApertureRange.CenterYLoc.MAX, 479 * 13.0);
  // The minimum takes the resolution number itself (2).
  EXPECT_DOUBLE_EQ(ApertureRange.Major.MIN, 12 * 13.0 * 2);
  EXPECT_DOUBLE_EQ(ApertureRange.Major.MAX, 628 * 13.0);
  EXPECT_DOUBLE_EQ(ApertureRange.Minor.MIN, 12 * 13.0 * 2);
  EXPECT_DOUBLE_EQ(ApertureRange.Minor.MAX, 476 * 13.0);
}

TEST_F(RemoteTest, CameraWindowSetsResolutionAndOriginRanges) {
  auto remote = MakeRemote();
  CameraSpecialStruct special = remote->GetCameraSpecial();
  special.HorizontalStart = 0;
  special.HorizontalSize = 1024;
  special.VerticalStart = 8;
  special.VerticalSize = 768;
  remote->SetCameraSpecial(special);
  EXPECT_EQ(CameraRange.Resolution.MAX, 5);
  EXPECT_EQ(DisplayRange.ManualOrigin.MIN.x, 0);
  EXPECT_EQ(DisplayRange.ManualOrigin.MIN.y, 8);
  EXPECT_EQ(DisplayRange.ManualOrigin.MAX.x, 1023);
  EXPECT_EQ(DisplayRange.ManualOrigin.MAX.y, 775);
}

TEST_F(RemoteTest, ThresholdRangesTakeTheEnergyDensityFactor) {
  auto remote = MakeRemote();
  units_->has_factor = true;
  units_->energy_density = 0.5;
  remote->SetComputations(remote->GetComputations());
  EXPECT_DOUBLE_EQ(DisplayRange.LowerThreshold.MAX, 127.5);
  EXPECT_DOUBLE_EQ(DisplayRange.UpperThreshold.MAX, 127.5);
  units_->has_factor = false;
  remote->SetComputations(remote->GetComputations());
  EXPECT_DOUBLE_EQ(DisplayRange.UpperThreshold.MAX, 255.0);
}

TEST_F(RemoteTest, FourteenBitBoardsWidenTheGainRanges) {
  auto remote = MakeRemote();
  MiscStruct misc = remote->GetMisc();
  misc.FrameGrabberModel = 500;
  remote->SetMisc(misc);
  EXPECT_EQ(CaptureRange.CameraGain.MAX, 511);
  EXPECT_EQ(CaptureRange.CameraBlack.MIN, 0);
  misc.FrameGrabberModel = 712;
  remote->SetMisc(misc);
  EXPECT_EQ(CaptureRange.CameraGain.MAX, 16383);
  EXPECT_DOUBLE_EQ(CaptureRange.CameraGainEffect.MAX, 2.0);
  EXPECT_EQ(CaptureRange.CameraBlack.MIN, 512);
  EXPECT_EQ(CaptureRange.CameraBlack.MAX, 16383);
  // The widened gain range is the one the conversion clamps to on the next
  // store for a board outside the family.
  misc.FrameGrabberModel = 400;
  misc.CameraGain1 = 0;
  misc.CameraGain4 = 3000;
  remote->SetMisc(misc);
  CaptureStruct capture = remote->GetCapture();
  capture.CameraGainEffect[0] = 4.0;
  remote->SetCapture(capture);
  EXPECT_EQ(+remote->GetCapture().CameraGain[0], 3000);
}

// SetM2 is not virtual: only callers that hold a TRemote reach the override.
TEST_F(RemoteTest, TablePositionRangeFollowsTheM2SettingsOfTheBridge) {
  auto remote = MakeRemote();
  M2Struct m2 = remote->GetM2();
  m2.ZMin = 40;
  m2.ZFix = 1000;
  m2.ZLens = 200;
  m2.ZCam = 50;
  static_cast<TConfig*>(remote.get())->SetM2(m2);
  EXPECT_NE(M2Range.ZLocation.MAX, 1250.0);
  remote->SetM2(m2);
  EXPECT_DOUBLE_EQ(M2Range.ZLocation.MIN, 40.0);
  EXPECT_DOUBLE_EQ(M2Range.ZLocation.MAX, 1250.0);
  EXPECT_EQ(morvane::GetRemoteZMin(), 0.0);  // no remote command
  remote->set_in_remote(true);
  remote->SetM2(m2);
  EXPECT_EQ(morvane::GetRemoteZMin(), 40.0);
}

TEST_F(RemoteTest, ChannelLogNamesAreSwitchedOffOutsideARemoteCommand) {
  auto remote = MakeRemote();
  const struct {
    const char* data;
    int data_logging;
    const char* results;
    int results_logging;
    bool in_remote;
    int stored_data, stored_results, sync_logging;
  } kCases[] = {
      {"frm", 1, "rdr", 1, false, 0, 0, 0},   {"RDD", 1, "res", 1, false, 0, 1, 0},
      {"run", -1, "res", 0, false, 1, 0, 0},                                        // a file name writes to disk
      {"frm", 1, "rdr", 1, true, -1, -1, 10}, {"frm", 0, "rdr", 0, true, 0, 0, 0},  // off stays off
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.data << " " << c.results << " remote " << c.in_remote);
    remote->set_in_remote(c.in_remote);
    LoggingStruct logging = remote->GetLogging();
    std::strcpy(logging.DataFileName, c.data);
    std::strcpy(logging.ResultsFileName, c.results);
    logging.DataLogging = c.data_logging;
    logging.ResultsLogging = c.results_logging;
    logging.SyncLogging = 99;
    logging.SyncRemote = 2;
    remote->SetLogging(logging);
    const LoggingStruct stored = remote->GetLogging();
    EXPECT_EQ(+stored.DataLogging, c.stored_data);
    EXPECT_EQ(+stored.ResultsLogging, c.stored_results);
    EXPECT_EQ(+stored.SyncLogging, c.sync_logging);
    EXPECT_EQ(+stored.SyncRemote, c.in_remote ? 2 : 0);
  }
}

// The configuration's commands are found through the virtual base.
TEST_F(RemoteTest, ConfigurationCommandsAreFoundThroughTheBridge) {
  auto remote = MakeRemote();
  testing_kit::ScriptedSettingsDialogs dialogs;
  TEventHandler* handler = remote.get();
  TEventHandler::TEventInfo info(0, morvane::CM_OPTIONSCAMERA);
  ASSERT_TRUE(handler->Find(info));
  handler->Dispatch(info, morvane::CM_OPTIONSCAMERA, 0);
  ASSERT_EQ(dialogs.requests().size(), 1u);
  EXPECT_EQ(dialogs.requests()[0].config, static_cast<TConfig*>(remote.get()));
  EXPECT_EQ(dialogs.requests()[0].units, units_);
}

// Once the client has built its objects the aperture ranges are set again,
// from the frame shown by then.
TEST_F(RemoteTest, InitialisationDoneSetsTheApertureRanges) {
  auto remote = MakeRemote();
  remote->SetCamera(NamedCamera("CAM1.CAM"), false);
  ApertureRange.CenterXLoc = Range<double>{0.0, 0.0};
  TEventHandler::TEventInfo info(morvane::kInitDone);
  ASSERT_TRUE(remote->Find(info));
  remote->Dispatch(info, morvane::kInitDone, 0);
  EXPECT_DOUBLE_EQ(ApertureRange.CenterXLoc.MAX, 628 * 13.0);
}

std::vector<std::pair<std::int32_t, std::string>>* reports = nullptr;

void Report(std::int32_t code, const char* text) { reports->emplace_back(code, text ? text : ""); }

TEST_F(RemoteTest, MessageBoxesGoToTheRemoteCallerWhenAsked) {
  auto remote = MakeRemote();
  testing_kit::ScriptedMessageBoxes boxes;
  std::vector<std::pair<std::int32_t, std::string>> got;
  reports = &got;
  // Without a report function the text goes nowhere; no box either.
  EXPECT_EQ(remote->QuorveldMessageBox("quiet", "Caption", 0xFFFFFFFFu), 1);
  remote->set_error_msg(&Report);
  EXPECT_EQ(remote->QuorveldMessageBox("to the caller", "Caption", 0xFFFFFFFFu), 1);
  remote->set_in_remote(true);
  EXPECT_EQ(remote->QuorveldMessageBox("during a command", "Caption", MB_OK), 1);
  remote->set_in_remote(false);
  boxes.Answer(IDOK);
  EXPECT_EQ(remote->QuorveldMessageBox("shown", "Caption", MB_ICONSTOP), IDOK);
  reports = nullptr;
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (std::pair<std::int32_t, std::string>{0x80000, "to the caller"}));
  EXPECT_EQ(got[1], (std::pair<std::int32_t, std::string>{0x20000010, "during a command"}));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "shown");
  EXPECT_EQ(boxes.shown()[0].owner, client_.window);
}

}  // namespace
