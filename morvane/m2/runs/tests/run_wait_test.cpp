// Taking one result on the bench: the wait for its four signals, the frame
// time-outs of the triggers, and the run-control requests that end a wait.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/m2/runs/tests/run_fixture.h"
#include "platform/ui/message_box.h"

namespace runs_test {
namespace {

// Message boxes answered in turn, each with the virtual time it came at.
class TimedBoxes {
 public:
  // The handler captures `this` and is installed last, because `scope_` is declared after the
  // vectors it writes to. Destruction runs in reverse, so `scope_` goes before them. Keep that
  // declaration order.
  explicit TimedBoxes(std::vector<int> answers)
      : answers_(std::move(answers)), scope_([this](const ui::MessageBoxRequest& box) {
          shown.push_back(box);
          times.push_back(winlayer::CurrentClock().NowMs());
          // The box is already recorded here, so the size counts it: the first box sees size 1 and
          // takes answer 0. A box beyond the scripted answers fails the test and gets Cancel
          // instead of reading past the vector.
          if (shown.size() > answers_.size()) {
            ADD_FAILURE() << "unexpected box " << box.text;
            return IDCANCEL;
          }
          return answers_[shown.size() - 1];
        }) {}
  std::vector<ui::MessageBoxRequest> shown;
  std::vector<std::uint64_t> times;

 private:
  std::vector<int> answers_;
  ui::ScopedMessageBoxHandler scope_;
};

TEST_F(RunTest, TriggerInputTimesOutAfterTheCapturesOfOneResult) {
  sim::BenchSettings settings = SmallBeam();
  // Without trigger pulses no capture completes, so only the time-out can end the wait.
  settings.board.trigger_pulses = false;
  BuildRun(settings);
  ChangeCapture([](CaptureStruct& c) {
    c.TriggerType = 3;
    c.Average = true;
    c.AverageFrames = 4;
  });
  TimedBoxes boxes({IDRETRY, IDCANCEL});
  const std::uint64_t start = time_.Now();
  EXPECT_EQ(Outcome([&] { mode_->CollectFrame(); }), "xABORT");

  // 10000 ms for each of the 4 captures; Retry starts it all again.
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.times[0] - start, 40000u);
  EXPECT_EQ(boxes.times[1] - start, 80000u);
  for (const ui::MessageBoxRequest& box : boxes.shown) {
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.caption, "Trigger Time Out");
    EXPECT_EQ(box.text, "Trigger In timed out after 10 seconds.\nClick Retry to try again.\nClick Cancel to Abort");
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_RETRYCANCEL | MB_ICONEXCLAMATION));
  }
  EXPECT_TRUE(mode_->timed_out());
  EXPECT_FALSE(mode_->capturing());
  EXPECT_EQ(mode_->request(), 0);
  EXPECT_GT(mode_->idle_waits, 0);
  // No time-out is left armed.
  client_.ClearLog();
  // Longer than the 40000 ms period above, so a timer still armed would fire within it and be
  // counted.
  testing_kit::PumpFor(100000);
  EXPECT_EQ(client_.Count(WM_TIMER), 0u);
}

TEST_F(RunTest, VideoTriggerTimesOutIntoOneFreeRunningResult) {
  sim::BenchSettings settings = SmallBeam();
  settings.board.trigger_pulses = false;
  BuildRun(settings);
  ChangeCapture([](CaptureStruct& c) { c.TriggerType = 2; });
  const std::uint64_t start = time_.Now();
  EXPECT_EQ(Outcome([&] { mode_->CollectFrame(); }), "");
  // The lower bound shows that the time-out ran in full, the upper one that the free-running
  // result followed within 500 ms.
  EXPECT_GE(time_.Now() - start, 2000u);
  EXPECT_LT(time_.Now() - start, 2500u);
  EXPECT_TRUE(mode_->display());
  EXPECT_GT(+mode_->results().Quant.Peak, 1000.0);  // a frame of the beam, free running
  // Free running serves this one result only; the configured trigger is still the video trigger
  // afterwards.
  EXPECT_EQ(+config_->GetCapture().TriggerType, 2);
}

TEST_F(RunTest, RequestsPendingDuringTheWait) {
  const struct {
    int request;
    // 3 matches none of the four single requests: the wait still ends and the request is cleared,
    // but no exception leaves CollectFrame.
    const char* outcome;
  } cases[] = {{1, "xRETRY"}, {2, "xSKIP"}, {4, "xABORT"}, {8, "xEND"}, {3, ""}};
  BuildRun(SmallBeam());
  ChangeCapture([](CaptureStruct& c) {
    c.Average = true;
    c.AverageFrames = 4;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    // The request comes with the first capture of the result, from a handler.
    bool requested = false;
    client_.on_message = [&](const testing_kit::RelayClient::Received& m) {
      // Averaging four frames fills several buffers per result; the flag keeps the request to the
      // first, so it arrives while captures are still due.
      if (m.message == morvane::kBufferFilled && !requested) {
        requested = true;
        mode_->Request(c.request);
      }
    };
    EXPECT_EQ(Outcome([&] { mode_->CollectFrame(); }), c.outcome);
    // The handler refers to `requested`, a local of this pass, so it is removed before that goes
    // out of scope.
    client_.on_message = nullptr;
    EXPECT_TRUE(requested);
    EXPECT_EQ(mode_->request(), 0);
    EXPECT_FALSE(mode_->capturing());
    // Lets messages and timers still under way run out before the grabber is checked for having
    // stopped.
    testing_kit::PumpFor(500);
    EXPECT_FALSE(bench_->frame_grabber().state().running);
  }
}

TEST_F(RunTest, ARequestSetBetweenWaitsEndsTheNextWait) {
  BuildRun(SmallBeam());
  mode_->Request(morvane::m2::kRequestEnd);
  EXPECT_EQ(Outcome([&] { mode_->CollectFrame(); }), "xEND");
  // The first call consumed the request, so the same call now runs through to a result.
  EXPECT_EQ(Outcome([&] { mode_->CollectFrame(); }), "");
  EXPECT_TRUE(mode_->display());
}

TEST_F(RunTest, TheFourSignalsInAnyOrder) {
  BuildRun(SmallBeam());
  ASSERT_EQ(Outcome([&] { mode_->CollectFrame(); }), "");
  std::array<UINT, 4> order = {morvane::kDisplayDone, morvane::kFrameDataLogged, morvane::kResultsShown,
                               morvane::kResultsLogged};
  // next_permutation reaches all 4! = 24 orders only when it starts from the sorted one.
  std::sort(order.begin(), order.end());
  int orders = 0;
  do {
    // Clears the signals of the previous order, which would otherwise complete this one early.
    mode_->StartCount();
    for (std::size_t i = 0; i < order.size(); ++i) {
      // Checked before each signal, so the display flag must stay false after none, one, two and
      // three of them.
      EXPECT_FALSE(mode_->display()) << orders << " after " << i;
      mode_->CcDisplayDone(order[i], mode_->current_frame());
    }
    EXPECT_TRUE(mode_->display()) << orders;
    ++orders;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(orders, 24);
  const ResultsStruct done = config_->GetResults(true);
  EXPECT_EQ(+mode_->results().Quant.Peak, +done.Quant.Peak);
}

TEST_F(RunTest, AveragedResultIsWaitedForToItsEnd) {
  BuildRun(SmallBeam());
  ChangeCapture([](CaptureStruct& c) {
    c.Average = true;
    c.AverageFrames = 8;
  });
  const int before = bench_->frame_grabber().state().captures;
  ASSERT_EQ(Outcome([&] { mode_->CollectFrame(); }), "");
  // Counted as a difference, since the grabber's counter may not start at zero.
  EXPECT_EQ(bench_->frame_grabber().state().captures - before, 8);
  const ResultsStruct done = config_->GetResults(true);
  EXPECT_EQ(+mode_->results().Quant.Peak, +done.Quant.Peak);
  // SmallBeam's default peak is 3000 counts; the tolerance allows 10 % either way.
  EXPECT_NEAR(+done.Quant.Peak, 3000.0, 300.0);
}

TEST_F(RunTest, LostVideoSyncAbortsTheWait) {
  BuildRun(SmallBeam());
  ChangeCapture([](CaptureStruct& c) {
    c.Average = true;
    c.AverageFrames = 4;
  });
  bool lost = false;
  client_.on_message = [&](const testing_kit::RelayClient::Received& m) {
    if (m.message == morvane::kBufferFilled && !lost) {
      lost = true;
      // Sync drops at the first of four captures, so the averaged result cannot complete and the
      // wait has to end another way.
      bench_->frame_grabber().SetVideoSync(false);
    }
  };
  EXPECT_EQ(Outcome([&] { mode_->CollectFrame(); }), "xABORT");
  client_.on_message = nullptr;
  EXPECT_FALSE(mode_->capturing());
  EXPECT_EQ(mode_->request(), 0);
}

}  // namespace
}  // namespace runs_test
