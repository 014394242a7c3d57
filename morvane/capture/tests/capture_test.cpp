// The capture object end to end in demo mode and with buffers the test fills:
// the buffer cycle and its four hand-back signals, averaging, blocks, single
// shots, timed and counted runs, live video, the beam window minimised, the
// driver's messages, stored frames shown again and the settings notifications.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "morvane/capture/tests/capture_fixture.h"
#include "testing/message_recorder.h"

namespace capture_test {
namespace {

using Received = testing_kit::RelayClient::Received;

// The signals of each hand-back: the ids raised since the previous one.
std::vector<std::set<UINT>> SignalsPerHandBack(const std::vector<TestCapture::Signal>& signals) {
  std::vector<std::set<UINT>> groups(1);
  for (const TestCapture::Signal& s : signals) {
    groups.back().insert(s.id);
    if (s.result == 0) groups.emplace_back();
  }
  groups.pop_back();
  return groups;
}

TEST_F(CaptureTest, DemoBuffersCycleAndEachGoesBackAfterItsFourSignals) {
  Build();
  StartStop();
  EXPECT_TRUE(capture_->IsRunning());
  EXPECT_TRUE(config_->GetRunning());
  ASSERT_TRUE(Run([&] { return Results() >= 100; }));
  StartStop();
  EXPECT_FALSE(config_->GetRunning());

  ASSERT_GE(capture_->processed.size(), 100u);
  for (std::size_t i = 0; i < capture_->processed.size(); ++i) {
    EXPECT_EQ(capture_->processed[i], static_cast<int>(i % 3) + 1) << "frame " << i;
  }
  // Each buffer waited for the beam window, the results window and both
  // logging signals; none went back while its frame was being processed.
  const std::vector<std::set<UINT>> groups = SignalsPerHandBack(capture_->signals);
  ASSERT_GE(groups.size(), 100u);
  const std::set<UINT> all = {morvane::kDisplayDone, morvane::kFrameDataLogged, morvane::kResultsShown,
                              morvane::kResultsLogged};
  for (const auto& group : groups) EXPECT_EQ(group, all);
  EXPECT_TRUE(std::none_of(capture_->back_at_once.begin(), capture_->back_at_once.end(), [](bool b) { return b; }));
  // The driver got buffers 1 and 2 at the start, then each one handed back.
  ASSERT_GE(vxd_->handed_back.size(), 2u);
  EXPECT_EQ(vxd_->handed_back[0], 1u);
  EXPECT_EQ(vxd_->handed_back[1], 2u);
  for (std::size_t i = 2; i < vxd_->handed_back.size(); ++i) EXPECT_EQ(vxd_->handed_back[i], (i - 2) % 3 + 1);

  // Every result was computed, shown and drawn, into the status bar's frame.
  EXPECT_EQ(results_->shown, static_cast<int>(Results()));
  ASSERT_EQ(beam_.updates.size(), Results());
  EXPECT_EQ(beam_.updates.back(), (testing_kit::FakeBeam::Update{1, true}));  // the processor drew the bitmap
  const ResultsStruct results = compute_->GetResults(true);
  EXPECT_EQ(+results.FrameNumber, 1);
  EXPECT_GT(+results.Quant.BeamWidth.x, 0.0);
  EXPECT_EQ(+store_->GetInfo(1)->Flags & 1, 1);  // a demo frame
  EXPECT_GT(plot_.repaints, 0);
  EXPECT_GT(toolbar_.repaints, 0);
}

TEST_F(CaptureTest, AveragingFourHandsTheFirstThreeCapturesBackAtOnce) {
  Build();
  ChangeCapture([](CaptureStruct& c) {
    c.Average = true;
    c.AverageFrames = 4;
  });
  StartStop();
  ASSERT_TRUE(Run([&] { return Results() >= 3; }));
  StartStop();
  ASSERT_EQ(capture_->processed.size(), 12u);
  const std::vector<bool> expected = {true, true, true, false, true, true, true, false, true, true, true, false};
  EXPECT_EQ(capture_->back_at_once, expected);
  EXPECT_EQ(beam_.updates.size(), 3u);
  EXPECT_EQ(results_->shown, 3);
  EXPECT_EQ(std::count(results_->stages.begin(), results_->stages.end(), morvane::kStageComplete), 3);
}

TEST_F(CaptureTest, ABlockOfThreeAnnouncesTwoResultsAndShowsTheLast) {
  Build();
  ChangeCapture([](CaptureStruct& c) {
    c.CaptureMethod = morvane::capture_method::kBlock;
    c.BlockLength = 3;
  });
  StartStop();
  // The third result stops the run before it is processed.
  bool running_at_last = true;
  client_.on_message = [&](const Received& r) {
    if (r.message == morvane::kConsoleFrame) running_at_last = capture_->IsRunning();
  };
  ASSERT_TRUE(Run([&] { return !config_->GetRunning() && !client_.HasDeferred(); }));
  EXPECT_FALSE(running_at_last);
  const auto at = [&](UINT message, WPARAM wParam) {
    const auto& log = client_.log();
    return std::find_if(log.begin(), log.end(),
                        [&](const Received& r) { return r.message == message && r.wParam == wParam; }) -
           log.begin();
  };
  EXPECT_LT(at(WM_COMMAND, morvane::CM_RUNSTOPPED), at(morvane::kNewFrame, morvane::kNewFrame));
  EXPECT_EQ(capture_->processed, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(client_.Count(morvane::kConsoleFrame, 0), 1u);
  // Results 1 and 2: stored and announced, neither computed nor drawn.
  EXPECT_EQ(client_.Count(morvane::kLogFrameData, 1), 2u);
  EXPECT_EQ(client_.Count(morvane::kResultsReady, morvane::kStageComplete), 1u);
  EXPECT_EQ(results_->shown, 1);
  EXPECT_EQ(beam_.updates, (std::vector<testing_kit::FakeBeam::Update>{{1, true}}));
  EXPECT_EQ(client_.Count(morvane::kNewFrame), 1u);
  // The posted display-done and results-shown of 1 and 2, and the beam's and
  // the results window's of 3.
  EXPECT_EQ(client_.Count(morvane::kDisplayDone), 3u);
  EXPECT_EQ(client_.Count(morvane::kResultsShown), 3u);
}

TEST_F(CaptureTest, SingleShotsAskTheDriverForTheirCaptures) {
  const struct {
    const char* name;
    bool average;
    std::vector<ULONG> first_buffers;
    ULONG count;
  } kCases[] = {
      {"averaging 32", true, {1, 2}, 32},
      {"one capture: buffer 1 only", false, {1}, 1},
  };
  Build();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ChangeCapture([&](CaptureStruct& capture) {
      capture.CaptureMethod = morvane::capture_method::kSingleShot;
      capture.Average = c.average;
      capture.AverageFrames = 32;
    });
    vxd_->handed_back.clear();
    capture_->processed.clear();
    client_.ClearLog();
    StartStop();
    ASSERT_FALSE(vxd_->run_stops.empty());
    EXPECT_EQ(vxd_->run_stops.back(), (testing_kit::FakeVxDCall::RunStop{true, false, c.count}));
    EXPECT_EQ(vxd_->handed_back, c.first_buffers);
    ASSERT_TRUE(Run([&] { return !config_->GetRunning() && !client_.HasDeferred(); }));
    EXPECT_EQ(capture_->processed.size(), c.count);
    EXPECT_EQ(Results(), 1u);
    EXPECT_FALSE(vxd_->run_stops.back().run);  // stopped by itself
  }
}

TEST_F(CaptureTest, ATimedRunOf150SecondsIsArmedInPiecesOfAMinute) {
  const struct {
    const char* name;
    bool logging;
    UINT posted;
    bool across_wrap;
  } kCases[] = {
      {"timed by the logging settings", true, morvane::kLoggingRunEnded, false},
      {"timed by the statistics settings", false, morvane::kStatisticsRunEnded, false},
      // The end lies past the 32-bit tick count's wrap, the start before it.
      {"across the tick count's wrap", true, morvane::kLoggingRunEnded, true},
  };
  Build();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.across_wrap) time_.Advance((std::uint64_t{1} << 32) - 30000 - GetTickCount());
    LoggingStruct logging = config_->GetLogging();
    logging.ResultsLogging = c.logging ? 1 : 0;
    logging.LoggingMethod = 2;
    logging.Time = 150;
    config_->SetLogging(logging);
    config_->Computations.Statistics = !c.logging;  // the setter holds statistics off
    config_->Computations.StatisticsMethod = 2;
    config_->Computations.Time = 150;
    PostMessage(client_.hwnd(), morvane::kComputationsChanged, morvane::kComputationsChanged, 0);
    testing_kit::PumpWaiting();
    client_.ClearLog();
    status_bar_.count_downs.clear();
    std::vector<std::uint64_t> expiries;
    std::uint64_t stopped_at = 0;
    client_.on_message = [&](const Received& r) {
      if (r.message == WM_TIMER && r.wParam == morvane::kCaptureTimer) expiries.push_back(time_.Now());
      if (r.message == WM_COMMAND && r.wParam == morvane::CM_RUNSTOPPED) stopped_at = time_.Now();
    };
    const std::uint64_t start = time_.Now();
    StartStop();
    ASSERT_TRUE(Run([&] { return !config_->GetRunning(); }, 500));
    client_.on_message = nullptr;
    EXPECT_EQ(expiries, (std::vector<std::uint64_t>{start + 60000, start + 120000, start + 150000}));
    EXPECT_EQ(stopped_at, start + 150000);
    EXPECT_EQ(client_.Count(c.posted, 0), 1u);
    // The count-down showed the seconds left.
    ASSERT_FALSE(status_bar_.count_downs.empty());
    EXPECT_EQ(status_bar_.count_downs.front(), (testing_kit::FakeStatusBar::CountDown{150, true, true}));
    EXPECT_EQ(status_bar_.count_downs.back(), (testing_kit::FakeStatusBar::CountDown{-1, false, false}));
    // The last demo buffer, handed back before the stop, is not wanted now.
    client_.set_defer_buffers(false);
    testing_kit::PumpWaiting();
    client_.set_defer_buffers(true);
  }
}

// The ends of the logging time's range: no time at all, and 3599999 s, more
// milliseconds than an int holds and more than half the tick count's range.
TEST_F(CaptureTest, ATimedRunLastsItsWholeTimeAtTheEndsOfTheRange) {
  const struct {
    const char* name;
    int seconds;
    bool running;  // 5 s after the start
    std::vector<testing_kit::FakeVxDCall::RunStop> driver;
    int count_down;  // the first shown; -1: the capture rate
  } kCases[] = {
      // Over at once, and over for good: the start notice that the client
      // routes back finds the run ended and does not start it again.
      {"no time", 0, false, {{true, false, 7}, {false, false, 7}}, -1},
      {"the longest", 3599999, true, {{true, false, 7}}, 3599999},
  };
  Build();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    LoggingStruct logging = config_->GetLogging();
    logging.ResultsLogging = 1;
    logging.LoggingMethod = 2;
    logging.Time = c.seconds;
    config_->SetLogging(logging);
    testing_kit::PumpWaiting();
    ASSERT_EQ(+config_->GetLogging().Time, c.seconds);
    client_.ClearLog();
    status_bar_.count_downs.clear();
    vxd_->run_stops.clear();
    vxd_->handed_back.clear();
    const std::uint64_t start = time_.Now();
    StartStop();
    Run([&] { return time_.Now() >= start + 5000; }, 500);
    EXPECT_EQ(vxd_->run_stops, c.driver);
    EXPECT_EQ(config_->GetRunning(), c.running);
    EXPECT_EQ(client_.Count(WM_COMMAND), c.running ? 1u : 2u);
    EXPECT_EQ(client_.Count(morvane::kLoggingRunEnded, 0), c.running ? 0u : 1u);
    ASSERT_FALSE(status_bar_.count_downs.empty());
    EXPECT_EQ(status_bar_.count_downs.front().value, c.count_down);
    // The count-down goes down, one second at a time, never past the end.
    for (std::size_t i = 1; c.running && i < status_bar_.count_downs.size(); ++i) {
      EXPECT_GE(status_bar_.count_downs[i].value, c.count_down - 5);
    }
    if (c.running) StartStop();
    client_.set_defer_buffers(false);
    testing_kit::PumpWaiting();
    client_.set_defer_buffers(true);
  }
}

TEST_F(CaptureTest, AStoppedTimedRunLeavesNoTimerForTheNext) {
  Build();
  LoggingStruct logging = config_->GetLogging();
  logging.ResultsLogging = 1;
  logging.LoggingMethod = 2;
  logging.Time = 150;
  config_->SetLogging(logging);
  testing_kit::PumpWaiting();
  StartStop();
  const std::uint64_t start = time_.Now();
  ASSERT_TRUE(Run([&] { return time_.Now() >= start + 10000; }, 500));
  StartStop();
  logging.ResultsLogging = 0;
  config_->SetLogging(logging);
  testing_kit::PumpWaiting();
  StartStop();                                                          // a continuous run now
  EXPECT_FALSE(Run([&] { return !config_->GetRunning(); }, 500, 600));  // 300 s
  EXPECT_EQ(client_.Count(morvane::kLoggingRunEnded), 0u);
  EXPECT_EQ(client_.Count(WM_TIMER), 0u);
}

TEST_F(CaptureTest, ARunCountedByTheStatisticsStopsAfterItsResults) {
  Build();
  config_->Computations.Statistics = true;
  config_->Computations.StatisticsMethod = 1;
  config_->Computations.Frames = 5;
  PostMessage(client_.hwnd(), morvane::kComputationsChanged, morvane::kComputationsChanged, 0);
  testing_kit::PumpWaiting();
  StartStop();
  ASSERT_TRUE(Run([&] { return !config_->GetRunning() && !client_.HasDeferred(); }));
  EXPECT_EQ(Results(), 5u);
  EXPECT_EQ(client_.Count(morvane::kStatisticsRunEnded, 0), 1u);
  const std::vector<testing_kit::FakeStatusBar::CountDown> shown(status_bar_.count_downs.begin(),
                                                                 status_bar_.count_downs.begin() + 4);
  EXPECT_EQ(shown, (std::vector<testing_kit::FakeStatusBar::CountDown>{
                       {4, false, false}, {3, false, false}, {2, false, false}, {1, false, false}}));
}

TEST_F(CaptureTest, TheCountDownShowsTheFirstCountThatApplies) {
  const struct {
    const char* name;
    int logging;
    int logging_method;
    bool statistics;
    int statistics_method;
    testing_kit::FakeStatusBar::CountDown first;  // after the first result
  } kCases[] = {
      // The logging object's own count wins over the statistics' time.
      {"logging counted by the logging object", 1, 1, true, 2, {12, false, true}},
      {"statistics counted", 0, 0, true, 1, {4, false, false}},
      {"logging neither timed nor counted, statistics timed", 1, 0, true, 2, {150, true, true}},
      // Nothing shown while running; the stop brings the capture rate back.
      {"nothing counted", 0, 0, false, 1, {-1, false, false}},
  };
  Build();
  logging_.frames_left = 12;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    LoggingStruct logging = config_->GetLogging();
    logging.ResultsLogging = c.logging;
    logging.LoggingMethod = c.logging_method;
    config_->SetLogging(logging);
    config_->Computations.Statistics = c.statistics;  // the setter holds statistics off
    config_->Computations.StatisticsMethod = c.statistics_method;
    config_->Computations.Frames = 5;
    config_->Computations.Time = 150;
    PostMessage(client_.hwnd(), morvane::kComputationsChanged, morvane::kComputationsChanged, 0);
    testing_kit::PumpWaiting();
    client_.ClearLog();
    status_bar_.count_downs.clear();
    status_bar_.frame_numbers.clear();
    StartStop();
    ASSERT_TRUE(Run([&] { return Results() >= 1; }));
    StartStop();
    ASSERT_FALSE(status_bar_.count_downs.empty());
    EXPECT_EQ(status_bar_.count_downs.front(), c.first);
    EXPECT_EQ(status_bar_.count_downs.back(), (testing_kit::FakeStatusBar::CountDown{-1, false, false}));
    EXPECT_EQ(status_bar_.frame_numbers.back(), 1);
    // The last demo buffer, handed back before the stop, is not wanted now.
    client_.set_defer_buffers(false);
    testing_kit::PumpWaiting();
    client_.set_defer_buffers(true);
  }
}

// Captures of one result must share their place, zoom and counts: a capture
// taken with others starts the result again.
TEST_F(CaptureTest, TheRoadRestartsAnAccumulationTakenWithOtherSettings) {
  const struct {
    const char* name;
    std::function<void()> change;  // before the third capture of a result of 8
    int left;                      // captures still to take after it
  } kCases[] = {
      {"nothing changed", [] {}, 5},
      {"the averaging count", [&] { ChangeCapture([](CaptureStruct& c) { c.AverageFrames = 4; }); }, 3},
      {"the capture place",
       [&] {
         for (tagCaptureInfo& info : vxd_->infos) info.CaptureLoc[0] = 16;
       },
       7},
      {"the zoom",
       [&] {
         for (tagCaptureInfo& info : vxd_->infos) info.ZoomIndex = 1;
       },
       7},
  };
  Build(Rig{.demo = false});
  const auto fill = [&](int buffer) {
    PostMessage(client_.hwnd(), morvane::kBufferFilled, morvane::kBufferFilled, buffer);
    testing_kit::PumpWaiting();
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (tagCaptureInfo& info : vxd_->infos) {
      info = tagCaptureInfo{};
      info.CaptureSize[0] = 160;
      info.CaptureSize[1] = 120;
      info.Lens = 1;
    }
    ChangeCapture([](CaptureStruct& capture) {
      capture.Average = true;
      capture.AverageFrames = 8;
    });
    client_.ClearLog();
    StartStop();
    fill(1);
    fill(2);
    EXPECT_EQ(capture_->captures_per_frame(), 6);
    c.change();
    fill(3);
    EXPECT_EQ(capture_->captures_per_frame(), c.left);
    EXPECT_FALSE(capture_->first_frame());
    EXPECT_EQ(capture_->buffer_in_work(), 0);  // handed back at once
    for (int i = 0; i < c.left; ++i) fill(i % 3 + 1);
    EXPECT_EQ(Results(), 1u);
    EXPECT_TRUE(capture_->first_frame());
    StartStop();
  }
}

TEST_F(CaptureTest, RequestsThatFindTheStateSetChangeNothing) {
  Build();
  capture_->CmRunStop(morvane::CM_RUNSTOPPED);
  testing_kit::PumpWaiting();
  EXPECT_TRUE(client_.log().empty());
  EXPECT_TRUE(vxd_->run_stops.empty());
  StartStop();
  client_.set_defer_buffers(true);
  testing_kit::PumpWaiting();
  client_.ClearLog();
  const std::size_t requests = vxd_->run_stops.size();
  capture_->CmRunStop(morvane::CM_RUNSTARTED);
  testing_kit::PumpWaiting();
  EXPECT_TRUE(client_.log().empty());
  EXPECT_EQ(vxd_->run_stops.size(), requests);
  EXPECT_TRUE(capture_->IsRunning());
}

TEST_F(CaptureTest, WithTheBeamWindowMinimisedTheBufferWaitsForTheResultsWindow) {
  Build();
  beam_.iconic = true;
  results_->hold = true;
  StartStop();
  client_.set_defer_buffers(true);
  testing_kit::PumpWaiting();
  ASSERT_TRUE(client_.ReleaseBuffer());
  testing_kit::PumpWaiting();
  EXPECT_TRUE(beam_.updates.empty());
  EXPECT_EQ(client_.Count(morvane::kDisplayDone, 1), 1u);  // posted by the capture object
  ASSERT_FALSE(status_bar_.lamps.empty());
  EXPECT_EQ(capture_->buffer_in_work(), 1);
  EXPECT_EQ(capture_->mask(), 1 | 2 | 8);
  EXPECT_FALSE(client_.HasDeferred());

  PostMessage(client_.hwnd(), morvane::kResultsShown, morvane::kResultsShown, 1);
  testing_kit::PumpWaiting();
  EXPECT_EQ(capture_->buffer_in_work(), 0);
  EXPECT_EQ(vxd_->handed_back.back(), 1u);
  EXPECT_TRUE(client_.HasDeferred());  // the next demo buffer
}

TEST_F(CaptureTest, LiveVideoDrawsWithoutComputations) {
  Build();
  ChangeCapture([](CaptureStruct& c) { c.CaptureMethod = morvane::capture_method::kLiveVideo; });
  StartStop();
  ASSERT_TRUE(Run([&] { return beam_.updates.size() >= 4; }));
  EXPECT_TRUE(results_->stages.empty());
  EXPECT_EQ(client_.Count(morvane::kResultsShown, -3), 4u);  // raised by the capture object
  EXPECT_EQ(beam_.updates.front(), (testing_kit::FakeBeam::Update{-3, true}));
  EXPECT_EQ(capture_->current_frame(), -3);
  // Minimised meanwhile: the run notice the client routes back changes
  // nothing and asks nothing; the user's Stop is refused with the box.
  beam_.iconic = true;
  PostMessage(client_.hwnd(), WM_COMMAND, morvane::CM_RUNSTARTED, 0);
  testing_kit::PumpWaiting();
  EXPECT_TRUE(boxes_.shown().empty());
  EXPECT_TRUE(capture_->IsRunning());
  boxes_.Answer(IDOK);
  StartStop();
  EXPECT_EQ(boxes_.shown().size(), 1u);
  EXPECT_TRUE(capture_->IsRunning());
}

TEST_F(CaptureTest, LiveVideoWithTheBeamWindowMinimisedDoesNotStart) {
  Build();
  ChangeCapture([](CaptureStruct& c) { c.CaptureMethod = morvane::capture_method::kLiveVideo; });
  client_.ClearLog();
  beam_.iconic = true;
  boxes_.Answer(IDOK);
  StartStop();
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].caption, "Beam Window Minimized");
  EXPECT_EQ(boxes_.shown()[0].flags & MB_ICONHAND, MB_ICONHAND);
  EXPECT_FALSE(capture_->IsRunning());
  EXPECT_TRUE(vxd_->run_stops.empty());
  EXPECT_TRUE(client_.log().empty());
}

// Buffers the driver fills: one in work, one pending, a third replaces it.
TEST_F(CaptureTest, ANewerFilledBufferReplacesThePendingOne) {
  Build(Rig{.demo = false});
  for (tagCaptureInfo& info : vxd_->infos) {
    info.CaptureSize[0] = 160;
    info.CaptureSize[1] = 120;
    info.Lens = 1;
  }
  results_->hold = true;
  StartStop();
  vxd_->handed_back.clear();
  PostMessage(client_.hwnd(), morvane::kBufferFilled, morvane::kBufferFilled, 1);
  testing_kit::PumpWaiting();
  EXPECT_EQ(capture_->buffer_in_work(), 1);
  PostMessage(client_.hwnd(), morvane::kBufferFilled, morvane::kBufferFilled, 3);
  testing_kit::PumpWaiting();
  EXPECT_EQ(capture_->buffer_pending(), 3);
  PostMessage(client_.hwnd(), morvane::kBufferFilled, morvane::kBufferFilled, 2);
  PostMessage(client_.hwnd(), morvane::kBufferFilled, morvane::kBufferFilled, 4);  // names no buffer
  testing_kit::PumpWaiting();
  EXPECT_EQ(capture_->buffer_pending(), 2);
  EXPECT_EQ(capture_->processed, (std::vector<int>{1}));

  PostMessage(client_.hwnd(), morvane::kResultsShown, morvane::kResultsShown, 1);
  testing_kit::PumpWaiting();
  EXPECT_EQ(vxd_->handed_back, (std::vector<ULONG>{1}));
  EXPECT_EQ(client_.Count(morvane::kProcessBuffer, 2), 1u);
  EXPECT_EQ(capture_->processed, (std::vector<int>{1, 2}));
  EXPECT_EQ(capture_->buffer_in_work(), 2);
  EXPECT_EQ(capture_->buffer_pending(), 0);
}

TEST_F(CaptureTest, SignalsWhileStoppedAreIgnored) {
  Build(Rig{.demo = false});
  EXPECT_EQ(capture_->CcDisplayDone(morvane::kDisplayDone, 0), 0);
  EXPECT_EQ(capture_->mask(), 0);
  // A filled buffer while stopped takes the free slot without being processed.
  PostMessage(client_.hwnd(), morvane::kBufferFilled, morvane::kBufferFilled, 2);
  testing_kit::PumpWaiting();
  EXPECT_EQ(capture_->buffer_in_work(), 2);
  EXPECT_TRUE(capture_->processed.empty());
  // The next start clears it and hands buffers 1 and 2 over afresh.
  StartStop();
  EXPECT_EQ(capture_->buffer_in_work(), 0);
  EXPECT_EQ(vxd_->handed_back, (std::vector<ULONG>{1, 2}));
}

TEST_F(CaptureTest, VideoSyncIsForwardedAndItsLossStopsTheRun) {
  Build(Rig{.demo = false});
  testing_kit::ClientWindow bar;
  toolbar_.window = bar.hwnd();
  StartStop();
  testing_kit::MessageRecorder recorder;
  PostMessage(client_.hwnd(), morvane::kVideoSync, morvane::kVideoSync, 1);
  testing_kit::PumpWaiting();
  EXPECT_TRUE(capture_->GetVideoInput());
  EXPECT_TRUE(capture_->IsRunning());
  PostMessage(client_.hwnd(), morvane::kVideoSync, morvane::kVideoSync, 0);
  testing_kit::PumpWaiting();
  EXPECT_FALSE(capture_->GetVideoInput());
  EXPECT_FALSE(capture_->IsRunning());
  EXPECT_FALSE(config_->GetRunning());
  EXPECT_EQ(recorder.For(bar.hwnd()),
            (std::vector<testing_kit::RecordedMessage>{
                testing_kit::Posted(bar.hwnd(), morvane::kVideoSync, morvane::kVideoSync, 1),
                testing_kit::Posted(bar.hwnd(), morvane::kVideoSync, morvane::kVideoSync, 0)}));
}

TEST_F(CaptureTest, DriverErrorsAreShownOnlyWhenTheSettingsAskForIt) {
  Build(Rig{.demo = false});
  StartStop();
  PostMessage(client_.hwnd(), morvane::kCaptureError, morvane::kCaptureError, 0xA);
  testing_kit::PumpWaiting();
  EXPECT_TRUE(status_bar_.debug_texts.empty());
  MiscStruct misc = config_->GetMisc();
  misc.VxDError = true;
  config_->SetMisc(misc);
  PostMessage(client_.hwnd(), morvane::kCaptureError, morvane::kCaptureError, 0xA);
  testing_kit::PumpWaiting();
  EXPECT_EQ(status_bar_.debug_texts, (std::vector<std::string>{"0000000a"}));
  EXPECT_TRUE(capture_->IsRunning());  // errors never stop a run
}

TEST_F(CaptureTest, AStoredFrameIsShownAgainOnlyWhileStopped) {
  Build();
  StartStop();
  ASSERT_TRUE(Run([&] { return Results() >= 1; }));
  PostMessage(client_.hwnd(), morvane::kCurrentFrameChanged, morvane::kCurrentFrameChanged, 2);
  testing_kit::PumpWaiting();
  EXPECT_EQ(client_.Count(morvane::kNewFrame, 2), 0u);
  StartStop();
  testing_kit::PumpWaiting();
  beam_.updates.clear();
  status_bar_.frame_numbers.clear();
  PostMessage(client_.hwnd(), morvane::kCurrentFrameChanged, morvane::kCurrentFrameChanged, 1);
  testing_kit::PumpWaiting();
  EXPECT_EQ(client_.Count(morvane::kNewFrame, 1), 2u);  // the run's result, then this
  EXPECT_EQ(beam_.updates, (std::vector<testing_kit::FakeBeam::Update>{{1, false}}));
  EXPECT_EQ(status_bar_.frame_numbers, (std::vector<int>{1}));
  EXPECT_EQ(+compute_->GetResults(true).FrameNumber, 1);
}

TEST_F(CaptureTest, SwitchingAveragingOnRestartsTheAccumulation) {
  Build(Rig{.demo = false});
  StartStop();
  EXPECT_EQ(capture_->captures_per_frame(), 1);
  ChangeCapture([](CaptureStruct& c) {
    c.Average = true;
    c.AverageFrames = 8;
  });
  EXPECT_EQ(capture_->captures_per_frame(), 8);
  EXPECT_TRUE(capture_->first_frame());
  // A new count alone is caught by the road, not here.
  ChangeCapture([](CaptureStruct& c) { c.AverageFrames = 4; });
  EXPECT_EQ(capture_->captures_per_frame(), 8);
}

TEST_F(CaptureTest, ComputationsWithoutTheirMemoryDoNotHoldTheBuffers) {
  Build();
  client_.Remove(compute_.get());
  boxes_.Answer(IDOK);  // "Not enough memory for Computations buffers."
  TComputations disabled(config_.get(), store_.get(), nullptr);
  ASSERT_FALSE(disabled.Enabled());
  TestCapture capture(&client_, config_.get(), config_->GetVxD(), store_.get(), &disabled, true);
  client_.Remove(capture_.get());
  client_.Add(&capture);
  capture.CmRunStop(morvane::CM_RUNSTOP);
  ASSERT_TRUE(Run([&] { return Results() >= 5; }));
  EXPECT_EQ(client_.Count(morvane::kResultsShown), 5u);
  capture.CmRunStop(morvane::CM_RUNSTOP);
  client_.Remove(&capture);
}

TEST_F(CaptureTest, WaitRunningReturnsWhenTheRunStops) {
  Build(Rig{.demo = false});
  StartStop();
  PostMessage(client_.hwnd(), WM_COMMAND, morvane::CM_RUNSTOP, 0);
  capture_->WaitRunning();
  EXPECT_FALSE(capture_->IsRunning());
}

TEST_F(CaptureTest, CompanionModeAsksTheConsoleInsteadOfTheDriver) {
  Build(Rig{.demo = false});
  morvane::SetHeliVex3(true);
  morvane::SetHeliVex3CanSendData(false);
  StartStop();
  EXPECT_TRUE(morvane::GetHeliVex3CanSendData());
  EXPECT_TRUE(vxd_->run_stops.empty());
  EXPECT_TRUE(vxd_->handed_back.empty());
  capture_->CmTest();
  EXPECT_TRUE(vxd_->tests.empty());
  morvane::SetHeliVex3CanSendData(false);
  PostMessage(client_.hwnd(), morvane::kConsoleFrame, morvane::kConsoleFrame, 1);
  testing_kit::PumpWaiting();
  EXPECT_EQ(capture_->processed, (std::vector<int>{1}));
  EXPECT_TRUE(morvane::GetHeliVex3CanSendData());  // handed back: the next console frame is wanted
  morvane::SetHeliVex3(false);
  capture_->CmTest();
  EXPECT_EQ(vxd_->tests, (std::vector<int>{0}));
}

}  // namespace
}  // namespace capture_test
