// The gain frame against the simulated bench with a uniformly lit camera:
// 64 captures averaged, the progress they report, the records and the menu
// restored, and a generation stopped early.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/capture/tests/sequence_fixture.h"
#include "platform/win/window_state.h"

namespace capture_test {
namespace {

class GainTest : public SequenceTest {
 protected:
  // The progress windows made, and every value they showed.
  class Progress : public morvane::StatusOpServices {
   public:
    explicit Progress(std::vector<int>* values) : values_(values) {}
    void SetValue(int percent) override { values_->push_back(percent); }

   private:
    std::vector<int>* values_;
  };

  GainTest()
      : progress_([this](morvane::Neighbours& n) {
          n.make_vxd_call = morvane::driver::TVxDCallMaker();
          n.make_status_op = [this](const morvane::StatusOpRequest& request) {
            titles_.push_back(request.title);
            EXPECT_EQ(request.resource, morvane::kStatusOpResource);
            return std::make_unique<Progress>(&values_);
          };
        }) {}

  // A camera lit with 1000 counts and a black level that reads 0.
  void PrepareLit() {
    Prepare(Lit(500, 250, 1000.0));
    // The results window stands minimised.
    results_->window = results_window_.hwnd();
    ShowWindow(results_window_.hwnd(), SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(results_window_.hwnd()));
  }

  testing_kit::ChangedNeighbours progress_;
  std::vector<std::string> titles_;
  std::vector<int> values_;
  win_test::TestWindow results_window_{{}, {.title = "Results"}};
};

TEST_F(GainTest, SixtyFourCapturesMakeTheGainFrameWithTheirProgress) {
  PrepareLit();
  Command(morvane::CM_FILEGENERATEGAIN);

  EXPECT_EQ(capture_->blacks.size(), 64u);
  // The gain frame is the average's: its header, and gains near 1 (in the
  // frame's fixed point) for a camera lit evenly.
  ASSERT_TRUE(store_->ValidFrame(-1));
  const ZEVHeader* gain = store_->GetInfo(-1);
  EXPECT_TRUE(gain->Capture.Average);
  EXPECT_EQ(+gain->Capture.AverageFrames, 64);
  const TFrame<short>* frame = store_->GetFramePtr(-1);
  const int one = 1 << gain->PixelBitsFraction;
  EXPECT_NEAR(frame->p[10][10], one, 1.0);  // a fixed point of 3 bits for 12-bit pixels
  EXPECT_NEAR(frame->p[400][600], one, 1.0);
  EXPECT_EQ(titles_, (std::vector<std::string>{"Generate Gain Frame Status"}));
  ASSERT_EQ(values_.size(), 64u);
  EXPECT_EQ(values_[0], 1);    // 1/64 of the way
  EXPECT_EQ(values_[62], 98);  // 63/64
  EXPECT_EQ(values_[63], 100);
  EXPECT_FALSE(IsIconic(results_window_.hwnd()));
  EXPECT_TRUE(IsZoomed(results_window_.hwnd()));

  EXPECT_EQ(client_.Count(morvane::kGainGenerated), 1u);
  ExpectRecordsRestored();
  EXPECT_EQ(during_.greyed, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(during_.run_stop, "S&tart!");
  ExpectMenuUnlocked();
}

TEST_F(GainTest, StoppedEarlyItMakesNoGainFrameAndStillReportsTheEnd) {
  PrepareLit();
  // The remote command shows no progress; Start/Stop comes at the tenth capture.
  client_.on_message = [&](const testing_kit::RelayClient::Received& m) {
    if (m.message == morvane::kProcessBuffer || m.message == morvane::kBufferFilled) {
      if (capture_->blacks.size() == 10) PostMessage(client_.hwnd(), WM_COMMAND, morvane::CM_RUNSTOP, 0);
    }
  };
  const ZEVHeader gain_before = *store_->GetInfo(-1);
  Command(morvane::CM_FILEGENERATEGAINREMOTE);

  EXPECT_LT(capture_->blacks.size(), 64u);
  EXPECT_EQ(std::memcmp(store_->GetInfo(-1), &gain_before, sizeof gain_before), 0);  // the gain frame as it was
  EXPECT_TRUE(titles_.empty());
  EXPECT_EQ(client_.Count(morvane::kGainGenerated), 1u);
  ExpectRecordsRestored();
  ExpectMenuUnlocked();
}

}  // namespace
}  // namespace capture_test
