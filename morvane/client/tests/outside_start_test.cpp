// An outside M2 client's start and stop against a busy Morvane, in this
// process through the application object's own loop: a start answered 0 is
// carried out, however the motors start or move between the answer and the
// command's turn, and a start or stop that cannot be carried out is answered 1.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "morvane/client/tests/commands_fixture.h"
#include "morvane/m2/runs/run_mode.h"
#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "morvane/records/outside_client.h"
#include "morvane/shell/shell_values.h"
#include "platform/win/registered_message.h"

namespace {

// A run mode whose run is only its start: counted when the start rule lets
// it begin, and then going until the test ends it.
class StartingMode : public TMode {
 public:
  explicit StartingMode(const morvane::CaptureRequest& r)
      : TMode(r.client, r.config, r.vxd, r.frame_buffer, r.computations, true) {}
  void CmRunStop(UINT id) override {
    if (id != morvane::CM_RUNSTOP) return;
    if (Config->GetRunning()) {
      ++stops;
    } else if (MayBeginRun()) {
      ++starts;
      Config->SetRunning(true);
    }
  }
  int starts = 0;
  int stops = 0;
};

class Toolbar : public testing_kit::FakeM2Toolbar {
 public:
  bool GetDeviceError() override { return device_error; }
  bool device_error = false;
};

class OutsideStartTest : public client_test::ClientTest {
 protected:
  OutsideStartTest()
      : modes_([](morvane::Neighbours& n) {
          n.make_capture = [](morvane::CaptureKind, const morvane::CaptureRequest& request) {
            return std::make_unique<StartingMode>(request);
          };
        }) {
    config_->SetM2Toolbar(&toolbar_);
    MiscStruct misc = config_->GetMisc();
    misc.FrameGrabberModel = 401;
    config_->SetMisc(misc);
    M2Struct m2 = config_->GetM2();
    m2.M2Mode = m2.M2Mode == 1 ? 0 : 1;  // another kind of capture object: the starting one
    config_->SetM2(m2);
    Pump();
    m2.M2Mode = 1;
    config_->SetM2(m2);
    Pump();
    mode_ = dynamic_cast<StartingMode*>(client_->GetCapture());
    morvane::shell::Values().MyMessageNumber = RegisterWindowMessage(morvane::shell::kBuffersMessageName);
    frame_ = app_->GetMainWindow()->GetHandle();
  }
  ~OutsideStartTest() override {
    config_->SetRunning(false);
    config_->SetM2Toolbar(nullptr);
  }

  void SetUp() override {
    ASSERT_NE(mode_, nullptr);
    ASSERT_EQ(
        SendMessage(frame_, morvane::shell::Values().MyMessageNumber, 0, reinterpret_cast<LPARAM>(outside_.hwnd())), 0);
    ASSERT_TRUE(morvane::OutsideClientRegistered());
  }

  LRESULT Ask(UINT code) const { return SendMessage(frame_, code, code, 0); }

  // The program's loop once round: what waits, through the application
  // object's pre-processing, then its idle work and what that posted.
  void Loop() {
    app_->PumpWaitingMessages();
    app_->IdleAction(0);
    app_->PumpWaitingMessages();
  }

  testing_kit::ChangedNeighbours modes_;
  Toolbar toolbar_;
  testing_kit::ClientWindow outside_;
  StartingMode* mode_ = nullptr;
  HWND frame_ = nullptr;
};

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
