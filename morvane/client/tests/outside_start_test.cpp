// An outside M2 client's start and stop against a busy Morvane, in this
// process through the application object's own loop: a start answered 0 is
// carried out, however the motors start or move between the answer and the
// command's turn, and a start or stop that cannot be carried out is answered 1.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "morvane/client/tests/outside_fixture.h"

namespace outside_test {
namespace {

using OutsideStartTest = OutsideTest;

// The start is answered 0 and posted; the motors start before its turn (a
// settings change queued ahead of it re-initialises them), then the table
// moves. The command waits for both and the run begins once, after them;
// meanwhile the client reads a run going, and no second start is let in.
TEST_F(OutsideStartTest, AStartAnsweredZeroBeginsAfterTheMotorsThatCameFirst) {
  ASSERT_EQ(Ask(morvane::kClientStart), 0);
  config_->SetInitMotor(true);
  Loop();
  EXPECT_EQ(mode_->starts, 0);
  EXPECT_EQ(Ask(morvane::kClientRunning), 1) << "the promised run counts as going";
  EXPECT_EQ(Ask(morvane::kClientStart), 1);
  config_->SetInitMotor(false);
  toolbar_.wait_move = true;
  Loop();
  EXPECT_EQ(mode_->starts, 0);
  toolbar_.wait_move = false;
  Loop();
  EXPECT_EQ(mode_->starts, 1);
  EXPECT_EQ(Ask(morvane::kClientRunning), 1);
  Loop();
  EXPECT_EQ(mode_->starts, 1) << "one start, one run";
  EXPECT_EQ(mode_->stops, 0);
}

// What stands in the way of a start: each is answered 1 and starts nothing;
// the menu offers no Start then either.
TEST_F(OutsideStartTest, AStartThatCannotBeCarriedOutIsRefused) {
  struct Case {
    const char* what;
    std::function<void(bool on)> make;
  };
  const std::vector<Case> cases = {
      {"motors starting", [this](bool on) { config_->SetInitMotor(on); }},
      {"table moving", [this](bool on) { toolbar_.wait_move = on; }},
      {"a run going", [this](bool on) { config_->SetRunning(on); }},
      {"no frame grabber",
       [this](bool on) {
         MiscStruct misc = config_->GetMisc();
         misc.FrameGrabberModel = on ? 0 : 401;
         config_->SetMisc(misc);
       }},
      {"a controller error", [this](bool on) { toolbar_.device_error = on; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(true);
    EXPECT_EQ(Ask(morvane::kClientStart), 1);
    EXPECT_EQ(Ask(morvane::kClientBaseline), 1);
    Loop();
    EXPECT_EQ(mode_->starts, 0);
    c.make(false);
    Loop();
    EXPECT_EQ(mode_->starts, 0);
  }
}

// A lost device leaves an abort pending while no run goes: the baseline check
// meets it and ends unchecked. The client is answered 1 and gets no "done"
// reply; the program goes on, and the request is gone.
TEST_F(OutsideStartTest, ABaselineCheckMetByAPendingAbortIsAnsweredOne) {
  outside_.Take();
  mode_->Pend(morvane::m2::kRequestAbort);
  EXPECT_EQ(Ask(morvane::kClientBaseline), 1);
  Loop();
  EXPECT_TRUE(outside_.Take().empty());
  EXPECT_EQ(mode_->Pending(), 0);
  EXPECT_EQ(Ask(morvane::kClientRunning), 0);
}

// A stop is taken by the run before the answer: it cannot be lost to the
// motors starting after it. Without a run to stop it is refused.
TEST_F(OutsideStartTest, AStopReachesTheRunBeforeItIsAnswered) {
  EXPECT_EQ(Ask(morvane::kClientStop), 1);
  ASSERT_EQ(Ask(morvane::kClientStart), 0);
  Loop();
  ASSERT_EQ(mode_->starts, 1);
  EXPECT_EQ(Ask(morvane::kClientStop), 0);
  EXPECT_EQ(mode_->stops, 1);
  config_->SetInitMotor(true);
  EXPECT_EQ(Ask(morvane::kClientStop), 1);
  config_->SetInitMotor(false);
}

}  // namespace
}  // namespace outside_test
