// TRemote: its setters keep the value ranges of the settings dialogs in step
// with the settings, also when TConfig calls them internally, and it lets the
// remote-control channel take its log names and message boxes.
#include "morvane/remote/remote.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "morvane/records/app_settings.h"
#include "morvane/records/ranges.h"
#include "platform/win/kernel/layer_home.h"
#include "platform/win/layer_exports.h"
#include "platform/win/shared_memory.h"
#include "platform/win/memory.h"
#include "platform/win/module.h"
#include "morvane/records/messages.h"
#include "testing/message_recorder.h"
#include "testing/morvane/config_fixture.h"
#include "testing/morvane/morvane_fakes.h"
#include "morvane/records/outside_client.h"
#include "platform/owl/window.h"
#include "testing/scripted_message_boxes.h"
#include "testing/socket_exchange.h"
#include "testing/test_window.h"
#include "testing/temp_dir.h"

namespace {

// Opens the remote-control state to the tests.
class TestRemote : public TRemote {
 public:
  // The most derived class builds the virtual base, without loading.
  TestRemote(morvane::MDIClientServices* client, morvane::BottomStatusBarServices* status_bar, const char* exe_path,
             TWindow* main = nullptr)
      : TConfig(client, main, status_bar, exe_path, true), TRemote(client, main, status_bar, exe_path) {}
  void set_in_remote(bool on) { inRemote = on; }
  void set_error_msg(ErrorMsgFunction function) { ErrorMsg = function; }
  void set_offer_limit(int limit) { FrameOfferLimit = limit; }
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
  } kCases[] = {{640, 5}, {1024, 6}, {16, 0}, {15, -1}, {8, -1}};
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
      {"frm", 1, "rdr", 1, false, 0, 0, 0},
      {"RDD", 1, "res", 1, false, 0, 1, 0},
      {"run", -1, "res", 0, false, 1, 0, 0},  // a file name writes to disk
      {"frm", 1, "rdr", 1, true, -1, -1, 10},
      {"frm", 0, "rdr", 0, true, 0, 0, 0},              // off stays off
      {"FRM", 1, "RdR", 1, false, 0, 0, 0},             // any case
      {"C:\\x\\frm", 1, "rdr.rlg", 1, false, 1, 1, 0},  // a folder or an extension makes it a file
      {"frm.log", 1, "rdr", 1, true, 1, -1, 8},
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

// Only a change of the pixel pitch moves the aperture limits; a new name alone
// keeps them (here: as the test left them).
TEST_F(RemoteTest, OnlyAPixelScaleChangeUpdatesTheApertureRanges) {
  auto remote = MakeRemote();
  CameraStruct camera = remote->GetCamera();
  ApertureRange.Major.MAX = -1.0;
  std::snprintf(camera.CameraName, sizeof camera.CameraName, "%s", "Another name");
  remote->SetCamera(camera, false);
  EXPECT_DOUBLE_EQ(ApertureRange.Major.MAX, -1.0);
  ApertureRange.Minor.MAX = -1.0;
  camera.PixelHScale *= 2;
  camera.PixelVScale *= 2;
  remote->SetCamera(camera, false);
  EXPECT_GT(ApertureRange.Major.MAX, 0.0);
  EXPECT_GT(ApertureRange.Minor.MAX, 0.0);
}

// Offers `message` to the bridge's response table as the MDI client's relay
// does: (number, number, param).
void Relay(TRemote& remote, UINT message, LPARAM param) {
  TEventHandler::TEventInfo info(message);
  ASSERT_TRUE(remote.Find(info)) << std::hex << message;
  remote.Dispatch(info, message, param);
}

// The bridge raises the consumer signals that no log will raise, and passes
// the library's acknowledgement on.
TEST_F(RemoteTest, SignalsForLogsNobodyWrites) {
  auto remote = MakeRemote();
  const HWND client = window_.hwnd();
  using morvane::kFrameDataLogged;
  using morvane::kResultsLogged;
  const struct {
    const char* what;
    UINT message;
    LPARAM param;
    int data, exports, results, sync_remote;
    std::vector<UINT> posted;
  } kCases[] = {
      {"acknowledgement 10", morvane::kRemoteAcknowledge, 10, 1, 1, 1, 0, {kFrameDataLogged, kResultsLogged}},
      {"acknowledgement 2", morvane::kRemoteAcknowledge, 2, 1, 1, 1, 0, {kFrameDataLogged}},
      {"acknowledgement 8", morvane::kRemoteAcknowledge, 8, 1, 1, 1, 0, {kResultsLogged}},
      {"acknowledgement 5", morvane::kRemoteAcknowledge, 5, 0, 0, 0, 0, {}},
      {"no data log", morvane::kLogFrameData, 3, 0, 0, 1, 0, {kFrameDataLogged}},
      {"data log on", morvane::kLogFrameData, 3, 1, 0, 0, 0, {}},
      {"export log on", morvane::kLogFrameData, 3, 0, 1, 0, 0, {}},
      {"data synchronised", morvane::kLogFrameData, 3, 0, 0, 0, 2, {}},
      {"no results log", morvane::kLogResults, 3, 1, 1, 0, 0, {kResultsLogged}},
      {"results log on", morvane::kLogResults, 3, 0, 0, 1, 0, {}},
      {"results synchronised", morvane::kLogResults, 3, 0, 0, 0, 8, {}},
      {"display done", morvane::kDisplayDone, 3, 0, 0, 0, 0, {}},
  };
  testing_kit::MessageRecorder recorder;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    LoggingStruct logging = remote->GetLogging();
    std::strcpy(logging.DataFileName, "data");
    std::strcpy(logging.ResultsFileName, "results");
    logging.DataLogging = c.data;
    logging.ExportLogging = c.exports;
    logging.ResultsLogging = c.results;
    remote->set_in_remote(true);  // keeps SyncRemote
    logging.SyncRemote = c.sync_remote;
    remote->SetLogging(logging);
    remote->set_in_remote(false);
    recorder.Clear();
    Relay(*remote, c.message, c.param);
    std::vector<testing_kit::RecordedMessage> expected;
    for (const UINT number : c.posted) expected.push_back(testing_kit::Posted(client, number, number, 0));
    EXPECT_EQ(recorder.For(client), expected);
  }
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

// What a report function would be told; the program itself never registers one.
TEST_F(RemoteTest, StateReportsOfTheNotifications) {
  auto remote = MakeRemote();
  testing_kit::FakePassFail pass_fail;
  remote->SetPassFail(&pass_fail);
  std::vector<std::pair<std::int32_t, std::string>> got;
  reports = &got;
  remote->set_error_msg(&Report);
  const struct {
    UINT message;
    bool running;
    int verdict, when_results;
    std::vector<std::int32_t> codes;
  } kCases[] = {
      {morvane::kConsoleFrame, false, 0, 0, {0x20000001}},
      {morvane::kBaselineCalibrated, false, 0, 0, {0x20000001}},
      {morvane::kStatisticsRunEnded, false, 0, 0, {0x20000001}},
      {morvane::kLogFrameData, true, 1, 1, {static_cast<std::int32_t>(0x80000004)}},
      {morvane::kLogResults, false, 1, 1, {static_cast<std::int32_t>(0x80000002)}},
      {morvane::kLogResults,
       true,
       1,
       1,
       {static_cast<std::int32_t>(0x80000002), static_cast<std::int32_t>(0x80000001)}},
      {morvane::kLogResults,
       true,
       -1,
       0,
       {static_cast<std::int32_t>(0x80000002), static_cast<std::int32_t>(0x80000001)}},
      {morvane::kLogResults, true, -1, 1, {static_cast<std::int32_t>(0x80000002)}},
      {morvane::kLogResults, true, 0, 0, {static_cast<std::int32_t>(0x80000002)}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.message << " verdict " << c.verdict);
    got.clear();
    remote->SetRunning(c.running);
    pass_fail.flags.PassFail = c.verdict;
    PassFailStruct settings = remote->GetPassFail();
    settings.WhenResults = c.when_results;
    remote->SetPassFail(settings);
    Relay(*remote, c.message, 0);
    std::vector<std::int32_t> codes;
    for (const auto& report : got) codes.push_back(report.first);
    EXPECT_EQ(codes, c.codes);
  }
  remote->SetRunning(false);
  reports = nullptr;
}

// The remote-control library of the program folder, loaded by the bridge:
// what a user's program writes to the library's socket arrives at the MDI
// client as remote commands, each with a mapping of its data handed over to
// the program, and as acknowledgements.
TEST_F(RemoteTest, TheLibraryTakesCommandsFromTheUsersSocket) {
  const char* before = std::getenv("WIN_LAYER_PROGRAM_DIR");
  const std::string kept = before ? before : "";
  ::setenv("WIN_LAYER_PROGRAM_DIR", REMOTE_PROGRAM_DIR, 1);
  testing_kit::MessageRecorder recorder;
  auto remote = MakeRemote();
  recorder.Clear();  // the settings notifications of the start
  EXPECT_TRUE(GetModuleHandle("remote.dll"));
  const std::filesystem::path socket_path = winlayer::LayerDir("run") / "remote.sock";
  struct stat info {};
  ASSERT_EQ(::stat(socket_path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  EXPECT_EQ(testing_kit::ExchangeLines(socket_path,
                                       "command 0x2501 7 frames.zev\nack 10\ncommand 0x2700 1\nanything\npending\n", 5),
            "ok\nok\nrefused\nrefused\n1\n");
  const HWND client = window_.hwnd();
  const std::vector<testing_kit::RecordedMessage> got = recorder.For(client);
  ASSERT_EQ(got.size(), 2u);
  const auto mapping = reinterpret_cast<HANDLE>(got[0].wParam);
  EXPECT_EQ(got[0], testing_kit::Posted(client, morvane::kRemoteLDC, got[0].wParam, 7));
  EXPECT_EQ(got[1], testing_kit::Posted(client, morvane::kRemoteAcknowledge, morvane::kRemoteAcknowledge, 10));
  // The command's data, in a mapping that is the program's to take, once.
  ASSERT_TRUE(winlayer::TakeHandedOverHandle(mapping));
  EXPECT_FALSE(winlayer::TakeHandedOverHandle(mapping));
  const auto* data = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_TRUE(data);
  EXPECT_STREQ(data, "frames.zev");
  UnmapViewOfFile(data);
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_EQ(testing_kit::ExchangeLines(socket_path, "pending\n", 1), "0\n");

  // The acknowledgement raises both consumer signals.
  recorder.Clear();
  Relay(*remote, morvane::kRemoteAcknowledge, 10);
  EXPECT_EQ(recorder.For(client),
            (std::vector<testing_kit::RecordedMessage>{
                testing_kit::Posted(client, morvane::kFrameDataLogged, morvane::kFrameDataLogged, 0),
                testing_kit::Posted(client, morvane::kResultsLogged, morvane::kResultsLogged, 0)}));
  remote.reset();
  EXPECT_FALSE(GetModuleHandle("remote.dll")) << "freed with the bridge";
  if (before) {
    ::setenv("WIN_LAYER_PROGRAM_DIR", kept.c_str(), 1);
  } else {
    ::unsetenv("WIN_LAYER_PROGRAM_DIR");
  }
}

// Each shown frame is offered to an outside client that switched on live
// frames, again while it answers non-zero, but only so often, and a frame
// shown while an offer pumps is not offered inside it.
TEST_F(RemoteTest, LiveFramesAreOfferedToTheClientWithinABound) {
  std::vector<LPARAM> offers;
  std::function<LRESULT()> answer = [] { return 0; };
  win_test::TestWindow frame([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != morvane::kOfferFrame) return std::nullopt;
    offers.push_back(lParam);
    return answer();
  });
  TWindow main(frame.hwnd());
  auto remote = std::make_unique<TestRemote>(&client_, &status_bar_, exe_path_.c_str(), &main);
  morvane::OutsideClientState& state = morvane::OutsideClient();
  const morvane::OutsideClientState kept = state;

  Relay(*remote, morvane::kDisplayDone, 1);
  EXPECT_TRUE(offers.empty()) << "no client";
  state.WindowThatWantsData = frame.hwnd();
  state.hMapSharedFile = reinterpret_cast<HANDLE>(1);
  Relay(*remote, morvane::kDisplayDone, 1);
  EXPECT_TRUE(offers.empty()) << "live frames not asked for";
  state.TrigLiveFrames = true;
  Relay(*remote, morvane::kDisplayDone, 1);
  EXPECT_EQ(offers.size(), 1u);

  // A client that never lets go holds the frame only FrameOfferLimit times.
  offers.clear();
  remote->set_offer_limit(7);
  answer = [] { return 1; };
  Relay(*remote, morvane::kDisplayDone, 2);
  EXPECT_EQ(offers.size(), 7u);

  // A frame shown while the client holds one is not offered in between.
  offers.clear();
  answer = [&]() -> LRESULT {
    if (offers.size() == 1) Relay(*remote, morvane::kDisplayDone, 3);
    return offers.size() < 3 ? 1 : 0;
  };
  Relay(*remote, morvane::kDisplayDone, 2);
  EXPECT_EQ(offers.size(), 3u);

  // The client unregisters while it holds the frame: no more offers.
  offers.clear();
  answer = [&]() -> LRESULT {
    state.WindowThatWantsData = nullptr;
    return 1;
  };
  Relay(*remote, morvane::kDisplayDone, 4);
  EXPECT_EQ(offers.size(), 1u);
  state = kept;
}

}  // namespace
