// The logging object on a configuration object with a frame store, a results
// window's lists and a stand-in MDI client window: the results log in both
// layouts with the M2 and statistics lines, the filter and the frame-count
// limit, switching a log off, the path check, and export logging.
#include "morvane/output/logging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "morvane/records/messages.h"
#include "morvane/output/tests/filled_rows.h"
#include "morvane/views/tests/beam_host.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/message_queue.h"
#include "morvane/output/tests/file_size_limit.h"
#include "testing/file_bytes.h"
#include "testing/message_recorder.h"
#include "testing/morvane/config_fixture.h"
#include "testing/morvane/frame_store_fake.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace {

using testing_kit::Posted;
using testing_kit::Sent;

// A results window's four lists, filled by the test.
class FakeResults : public morvane::ResultsServices, public output_test::FilledRows {
 public:
  using FilledRows::FilledRows;
};

class LoggingTest : public morvane_test::ConfigTest {
 protected:
  LoggingTest() {
    config_ = MakeConfig();
    config_->SetComputations(&computations_);
    frames_ = std::make_unique<testing_kit::FakeFrameStore>(config_.get());
    config_->SetFrameBuffer(frames_.get());
    results_ = std::make_unique<FakeResults>(config_.get(), frames_.get());
    config_->SetResultsWin(results_.get());
    config_->SetPassFail(&pass_fail_);
    results_->Add("--Quantitative--");
    results_->Add("Total", "1,234", "cts");
    results_->Add("%Peak", "12.5");
    results_->Add("--Laser------------");
    results_->Add("M\xB2", "1.05");
    results_->Add("Waist", "120.0", "um");
    for (int frame = 1; frame <= 5; ++frame) AddFrame(frame, frame);
    status_bar_.current_frame = 1;
    LoggingStruct logging = config_->GetLogging();
    logging.ResultsLogging = 1;
    logging.ResultsFormat = 1;
    std::snprintf(logging.ResultsFileName, sizeof logging.ResultsFileName, "%s", Path("run.rlg").c_str());
    std::snprintf(logging.DataFileName, sizeof logging.DataFileName, "%s", Path("run.dat").c_str());
    config_->SetLogging(logging);
    Drain();
    logging_ = std::make_unique<TLogging>(config_.get(), frames_.get());
  }

  // Frame `number` captured 7 March 2024 at 14:05:09.07 plus `second` seconds.
  void AddFrame(int number, int second) {
    testing_kit::TestFrame frame(4, 3, 0);
    TFrame<short>& stored = frames_->Load(number, frame);
    stored.header->Date.Year = 2024;
    stored.header->Date.Month = 3;
    stored.header->Date.Day = 7;
    stored.header->Time.ti_hour = 14;
    stored.header->Time.ti_min = 5;
    stored.header->Time.ti_sec = static_cast<std::uint8_t>(8 + second);
    stored.header->Time.ti_hund = 7;
  }

  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }
  std::string Read(const std::string& name) const { return testing_kit::ReadBytes(Path(name)); }
  // Every file and folder under the test's folder, sorted.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path()))
      names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Changes the logging settings as the dialog does, and relays kLoggingChanged.
  template <class F>
  void ChangeLogging(F change) {
    LoggingStruct logging = config_->GetLogging();
    change(logging);
    config_->SetLogging(logging);
    Drain();
  }

  // Delivers what was posted to the client window to the logging object.
  void Drain() {
    MSG msg;
    while (PeekMessage(&msg, window_.hwnd(), 0, 0, PM_REMOVE)) {
      if (!logging_) continue;
      TEventHandler::TEventInfo info(msg.message);
      if (logging_->Find(info)) logging_->Dispatch(info, msg.wParam, msg.lParam);
    }
  }

  // One measured frame as the M2 run modes announce it.
  void LogFrame(int frame) {
    status_bar_.current_frame = frame;
    logging_->LogDataMsg(morvane::kLogFrameData, frame);
    logging_->LogResultsMsg(morvane::kLogResults, frame);
  }

  // The signals and commands sent or posted to the client, without the
  // settings notifications.
  std::vector<testing_kit::RecordedMessage> Traffic() const {
    std::vector<testing_kit::RecordedMessage> signals;
    for (const auto& message : recorder_.For(window_.hwnd())) {
      if (message.message < 0x1450 || message.message > 0x145F) signals.push_back(message);
    }
    return signals;
  }

  testing_kit::FakeComputations computations_;
  testing_kit::FakePassFail pass_fail_;
  std::unique_ptr<morvane_test::TestConfig> config_;
  std::unique_ptr<testing_kit::FakeFrameStore> frames_;
  std::unique_ptr<FakeResults> results_;
  std::unique_ptr<TLogging> logging_;
  testing_kit::MessageRecorder recorder_;
};

TEST_F(LoggingTest, SpreadsheetRunLogsHeaderFramesM2AndStatistics) {
  logging_->SetDataLogAppend(false);
  logging_->SetResultsLogAppend(false);
  logging_->SetSpreadSheetHeader();
  LogFrame(1);
  LogFrame(2);
  EXPECT_EQ(logging_->WriteM2Results(), 0);
  logging_->LogStatisticsResults();
  EXPECT_EQ(Read("run.rlg"),
            "Date,Time,Total cts,%Peak\r\n"
            " 3/ 7/2024,14:05:09.07,1,234,12.5\r\n"
            " 3/ 7/2024,14:05:10.07,1,234,12.5\r\n"
            "Date,Time,M\xB2,Waist um\n"
            " 3/ 7/2024,14:05:10.07,1.05,120.0\r\n"
            "M\xB2 Mean,Deviation,Minimum,Maximum,Waist (um) Mean,Deviation,Minimum,Maximum\r\n"
            "1.050,1.051,1.052,1.053,120.00,120.01,120.02,120.03\r\n");
  EXPECT_EQ(Traffic(), (std::vector<testing_kit::RecordedMessage>{
                           Posted(window_.hwnd(), morvane::kResultsLogged, morvane::kResultsLogged, 1),
                           Posted(window_.hwnd(), morvane::kResultsLogged, morvane::kResultsLogged, 2)}));
  EXPECT_EQ(logging_->GetLogFrameNumber(), 0);

  // A new run replaces the file.
  logging_->SetResultsLogAppend(false);
  LogFrame(3);
  EXPECT_EQ(Read("run.rlg"), " 3/ 7/2024,14:05:11.07,1,234,12.5\r\n");
}

TEST_F(LoggingTest, MathLayoutHasDigitsAndNoHeaders) {
  ChangeLogging([](LoggingStruct& l) { l.ResultsFormat = 0; });
  LogFrame(1);
  EXPECT_EQ(logging_->WriteM2Results(), 0);
  logging_->LogStatisticsResults();
  EXPECT_EQ(Read("run.rlg"),
            "03072024,14050907,1,234,12.5\r\n03072024,14050907,1.05,120.0\r\n"
            "1.050,1.051,1.052,1.053,120.00,120.01,120.02,120.03\r\n");
}

TEST_F(LoggingTest, DataLogAppendsFrameRecordsAndARunStartsItAnew) {
  ChangeLogging([](LoggingStruct& l) {
    l.DataLogging = 1;
    l.ResultsLogging = 0;
  });
  const std::size_t record = 16384 + 4 * 3 * 2;  // header block and 4 x 3 pixels
  LogFrame(1);
  LogFrame(2);
  EXPECT_EQ(std::filesystem::file_size(Path("run.dat")), 2 * record);
  EXPECT_EQ(Traffic(), (std::vector<testing_kit::RecordedMessage>{
                           Posted(window_.hwnd(), morvane::kFrameDataLogged, morvane::kFrameDataLogged, 1),
                           Posted(window_.hwnd(), morvane::kFrameDataLogged, morvane::kFrameDataLogged, 2)}));
  logging_->SetDataLogAppend(false);  // a new run
  LogFrame(3);
  EXPECT_EQ(std::filesystem::file_size(Path("run.dat")), record);
  // Post-processing of the data log's own file replaces its content.
  LogFrame(4);
  CaptureStruct capture = config_->GetCapture();
  capture.CaptureMethod = 4;
  capture.PostFile = true;
  std::snprintf(capture.PostFileName, sizeof capture.PostFileName, "%s", config_->GetLogging().DataFileName);
  config_->SetCapture(capture);
  Drain();
  EXPECT_FALSE(logging_->GetDataLogAppend());
}

TEST_F(LoggingTest, FrameCountLimitStopsAfterTheThirdFrame) {
  ChangeLogging([](LoggingStruct& l) {
    l.LoggingMethod = 1;
    l.NumberFrames = 3;
  });
  logging_->RunStop(morvane::kLogRunStarted, 0);
  EXPECT_EQ(logging_->NumberFramesLeft(), 3);
  LogFrame(1);
  LogFrame(2);
  EXPECT_EQ(Traffic().size(), 2u);
  LogFrame(3);
  LogFrame(4);  // arrives after the stop: not logged
  const auto traffic = Traffic();
  ASSERT_EQ(traffic.size(), 5u);
  EXPECT_EQ(traffic[2], Posted(window_.hwnd(), WM_COMMAND, morvane::CM_RUNSTOPPED, 0));
  EXPECT_EQ(traffic[3], Posted(window_.hwnd(), morvane::kLoggingRunEnded, morvane::kLoggingRunEnded, 0));
  EXPECT_EQ(traffic[4], Posted(window_.hwnd(), morvane::kResultsLogged, morvane::kResultsLogged, 3));
  EXPECT_EQ(Read("run.rlg").find("14:05:12"), std::string::npos);
  EXPECT_NE(Read("run.rlg").find("14:05:11"), std::string::npos);
}

TEST_F(LoggingTest, PassFailFilterSkipsAndSignalsOnlyWhileTestingIsOn) {
  ChangeLogging([](LoggingStruct& l) {
    l.PassFailFilter = 1;
    l.DataLogging = 1;
  });
  pass_fail_.flags.PassFail = -1;
  LogFrame(1);  // testing off: logged
  EXPECT_TRUE(std::filesystem::exists(Path("run.dat")));
  PassFailStruct pass_fail = config_->GetPassFail();
  pass_fail.PassFail = true;
  config_->SetPassFail(pass_fail);
  Drain();
  const std::string before = Read("run.rlg");
  const std::size_t posts = Traffic().size();
  LogFrame(2);  // failed: skipped
  EXPECT_EQ(Read("run.rlg"), before);
  const auto traffic = Traffic();
  ASSERT_EQ(traffic.size(), posts + 2);
  EXPECT_EQ(traffic[posts], Posted(window_.hwnd(), morvane::kResultsLogged, morvane::kResultsLogged, 2));
  EXPECT_EQ(traffic[posts + 1], Posted(window_.hwnd(), morvane::kFrameDataLogged, morvane::kFrameDataLogged, 2));
  EXPECT_EQ(logging_->GetLogFrameNumber(), 0);
  pass_fail_.flags.PassFail = 1;
  LogFrame(3);  // passed: logged
  EXPECT_NE(Read("run.rlg").find("14:05:11"), std::string::npos);
}

TEST_F(LoggingTest, BadPathSwitchesTheLogOffAndStopsTheRun) {
  ChangeLogging([&](LoggingStruct& l) {
    std::snprintf(l.ResultsFileName, sizeof l.ResultsFileName, "%s", Path("missing/run.rlg").c_str());
  });
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  LogFrame(1);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Check Results Logging Path.");
  EXPECT_EQ(boxes.shown()[0].caption, "Logging Error");
  EXPECT_EQ(boxes.shown()[0].flags, static_cast<UINT>(MB_OK));
  EXPECT_EQ(+config_->GetLogging().ResultsLogging, 0);
  const auto traffic = Traffic();
  ASSERT_EQ(traffic.size(), 1u);
  EXPECT_EQ(traffic[0], Sent(window_.hwnd(), WM_COMMAND, morvane::CM_RUNSTOPPED, 0));
  Drain();
  LogFrame(2);  // the log is off now
  EXPECT_EQ(boxes.shown().size(), 1u);
}

// A log name of nothing but the extension the settings give a bare name
// (".RLG", ".MB3") would be a hidden file in the working folder: a bad path,
// told once, and the log is off.
TEST_F(LoggingTest, ALogPathThatNamesNoFileIsABadPath) {
  const testing_kit::InWorkingFolder here(folder_.path());
  const struct {
    bool data;  // the data log, else the results log
    std::string name;
  } kCases[] = {
      {false, ""},                                         // the settings make it ".RLG"
      {false, ".RLG"}, {false, Path("sub/")}, {true, ""},  // ".MB" and the board's digit
      {true, ".MB3"},
  };
  std::filesystem::create_directories(Path("sub"));
  const std::vector<std::string> before = Listing();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ChangeLogging([&](LoggingStruct& l) {
      l.DataLogging = c.data ? 1 : 0;
      l.ResultsLogging = c.data ? 0 : 1;
      char* target = c.data ? l.DataFileName : l.ResultsFileName;
      std::snprintf(target, sizeof l.DataFileName, "%s", c.name.c_str());
    });
    testing_kit::ScriptedMessageBoxes boxes;
    boxes.Answer(IDOK);
    LogFrame(1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, c.data ? "Check Data Logging Path." : "Check Results Logging Path.");
    EXPECT_EQ(boxes.shown()[0].caption, "Logging Error");
    const LoggingStruct now = config_->GetLogging();
    EXPECT_EQ(+(c.data ? now.DataLogging : now.ResultsLogging), 0);
    Drain();
  }
  EXPECT_EQ(Listing(), before) << "no file written";
}

// A failed write of the line is reported, and the line does not count as
// logged: no signal, no append, the log off.
TEST_F(LoggingTest, FailedResultsWriteIsReportedAndNotCounted) {
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  {
    // The header fits, the line does not: nothing of the two may count.
    const testing_kit::FileSizeLimit limit(30);
    LogFrame(1);
  }
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_NE(boxes.shown()[0].text.find("Error"), 0u) << boxes.shown()[0].text;  // the system's own text
  EXPECT_EQ(boxes.shown()[0].caption, Path("run.rlg"));
  EXPECT_EQ(boxes.shown()[0].flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  EXPECT_FALSE(logging_->GetResultsLogAppend());
  EXPECT_EQ(logging_->GetLogFrameNumber(), 1);
  for (const auto& message : Traffic()) EXPECT_NE(message.message, morvane::kResultsLogged);
  EXPECT_EQ(+config_->GetLogging().ResultsLogging, 0);

  // Switched on again, the file starts anew with the header that never
  // reached it.
  Drain();
  ChangeLogging([](LoggingStruct& l) { l.ResultsLogging = 1; });
  LogFrame(2);
  EXPECT_EQ(Read("run.rlg"), "Date,Time,Total cts,%Peak\r\n 3/ 7/2024,14:05:10.07,1,234,12.5\r\n");
}

TEST(LoggingPathTest, NamesAreNeverPatterns) {
  testing_kit::TempDir folder("paths");
  testing_kit::WriteBytes(folder.path() / "run.rlg", "x");
  testing_kit::WriteBytes(folder.path() / "a?b.rlg", "x");
  const std::string dir = folder.path().string() + "/";
  struct Case {
    std::string path;
    bool good;
  };
  const Case cases[] = {
      {dir + "run.rlg", true},          // exists
      {dir + "new.rlg", true},          // a new file in an existing folder
      {dir + "r?n.rlg", false},         // would match run.rlg as a pattern
      {dir + "a?b.rlg", false},         // exists, but the name is refused first
      {dir + "r*.rlg", false},          //
      {dir + "a:b.rlg", false},         //
      {dir + "missing/new.rlg", false}  // no such folder
  };
  for (const Case& c : cases) EXPECT_EQ(TLogging::CheckLoggingPath(c.path.c_str()), c.good) << c.path;
}

// A beam view that re-enters the logging object while it draws, as the
// pumped kDisplayDone of its repaint does, at most a few levels deep.
class ReenteringView : public TBeam2D {
 public:
  using TBeam2D::TBeam2D;
  void UpdateConfig(int frame, bool ready) override {
    TBeam2D::UpdateConfig(frame, ready);
    if (logging && depth < 3) {
      ++depth;
      ++reentries;
      logging->CcDisplayDone(morvane::kDisplayDone, frame);
      --depth;
    }
  }
  TLogging* logging = nullptr;
  int depth = 0;
  int reentries = 0;
};

TEST(ExportLoggingTest, EighthFrameSinceSwitchedOnWritesIndexSevenOnce) {
  beam_test::BeamHost host(64, 48, 12);
  host.FillFromBench(1);
  auto* view = new ReenteringView(host.Client(), &host.Config(), &host.Store(), nullptr);
  view->Attr.W = 300;
  view->Attr.H = 240;
  view->Create();
  host.Config().SetActiveBeam(view);
  testing_kit::TempDir folder("export");
  TLogging logging(&host.Config(), &host.Store());
  view->logging = &logging;
  auto relay = [&] {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TEventHandler::TEventInfo info(msg.message);
      if (msg.hwnd == host.Client().GetHandle() && msg.message == morvane::kLoggingChanged && logging.Find(info)) {
        logging.Dispatch(info, msg.wParam, msg.lParam);
      } else {
        DispatchMessage(&msg);
      }
    }
  };
  LoggingStruct settings = host.Config().GetLogging();
  settings.ExportLogging = 1;
  settings.BMP = true;
  settings.AsciiComma = true;
  std::snprintf(settings.ExportFileName, sizeof settings.ExportFileName, "%s",
                (folder.path() / "run.bmp").string().c_str());
  host.Config().SetLogging(settings);
  relay();
  for (int i = 0; i < 8; ++i) {
    logging.LogDataMsg(morvane::kLogFrameData, 1);
    logging.LogResultsMsg(morvane::kLogResults, 1);
    EXPECT_EQ(logging.GetLogFrameNumber(), 1);  // waits for the display
    logging.CcDisplayDone(morvane::kDisplayDone, 1);
    EXPECT_EQ(logging.GetLogFrameNumber(), 0);
    relay();
  }
  EXPECT_EQ(logging.GetExportCount(), 8);
  EXPECT_GT(view->reentries, 0);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "run000007.bmp"));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "run000007.cma"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "run000008.bmp"));
  EXPECT_EQ(testing_kit::ReadBytes(folder.path() / "run000007.bmp").substr(0, 2), "BM");

  // Switched off and on again, the numbers start from 0.
  settings.ExportLogging = 0;
  host.Config().SetLogging(settings);
  relay();
  settings.ExportLogging = 1;
  host.Config().SetLogging(settings);
  relay();
  EXPECT_EQ(logging.GetExportCount(), 0);
  view->logging = nullptr;
}

}  // namespace
