// The program's application object, main frame and MDI client (commands
// fixture) with an outside M2 client registered: a window of this thread that
// records the replies it is sent or posted, a control bar stand-in, and a run
// mode whose run is only its start.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "morvane/client/tests/commands_fixture.h"
#include "morvane/m2/runs/run_mode.h"
#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "morvane/records/outside_client.h"
#include "morvane/shell/shell_values.h"
#include "platform/win/registered_message.h"

namespace outside_test {

// A run mode whose run is only its start: counted when the start rule lets
// it begin, and then going until the test ends it; a Start/Stop while it goes
// is a stop.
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
  // A run-control request left pending, as a lost device leaves it.
  void Pend(std::int32_t request) { doException = request; }
  std::int32_t Pending() const { return doException; }
  int starts = 0;
  int stops = 0;
};

// The control bar's controller error and table moves.
class Toolbar : public testing_kit::FakeM2Toolbar {
 public:
  bool GetDeviceError() override { return device_error; }
  bool device_error = false;
};

// The outside client's window: the replies it got (code, value), in order.
class ReplyWindow {
 public:
  ReplyWindow();
  ~ReplyWindow();
  ReplyWindow(const ReplyWindow&) = delete;
  ReplyWindow& operator=(const ReplyWindow&) = delete;
  HWND hwnd() const { return hwnd_; }
  // Takes the replies so far.
  std::vector<std::pair<WPARAM, LPARAM>> Take();

 private:
  HWND hwnd_ = nullptr;
};

class OutsideTest : public client_test::ClientTest {
 protected:
  OutsideTest();
  ~OutsideTest() override;
  void SetUp() override;

  // A command message as the client sends it: its answer.
  LRESULT Ask(UINT code, LPARAM argument = 0) const { return SendMessage(frame_, code, code, argument); }

  // The program's loop once round: what waits, through the application
  // object's pre-processing, then its idle work and what that posted.
  void Loop() {
    app_->PumpWaitingMessages();
    app_->IdleAction(0);
    app_->PumpWaitingMessages();
  }

  testing_kit::ChangedNeighbours modes_;
  Toolbar toolbar_;
  ReplyWindow outside_;
  StartingMode* mode_ = nullptr;
  HWND frame_ = nullptr;
};

}  // namespace outside_test
