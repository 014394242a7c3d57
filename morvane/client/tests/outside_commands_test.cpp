// An outside M2 client's commands on the program's own frame and client, in
// this process: live video, real time and stop through the control bar's
// buttons, the hold of the shared block against the runs' offers, the signals,
// the end of the program, and the box of a command that does nothing.
#include <gtest/gtest.h>

#include <vector>

#include "morvane/client/tests/outside_fixture.h"
#include "platform/owl/button_gadget.h"
#include "platform/owl/gadget_window.h"
#include "testing/scripted_message_boxes.h"

namespace outside_test {
namespace {

namespace bar_ids = morvane::m2_toolbar;
using ReplyList = std::vector<std::pair<WPARAM, LPARAM>>;

// The control bar's two switches; the Enter each press posts to the bar is
// recorded (the button's id).
class ButtonBar : public TGadgetWindow {
 public:
  explicit ButtonBar(TWindow* parent) : TGadgetWindow(parent) {
    for (const int id : {bar_ids::kRealTime, bar_ids::kLiveVideo}) {
      Insert(*new TButtonGadget(TResId(id), id, TButtonGadget::NonExclusive, true));
    }
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == morvane::kFieldEnter) returns.push_back(static_cast<int>(wParam));
    return TGadgetWindow::WindowProc(msg, wParam, lParam);
  }
  TButtonGadget& Button(int id) const { return *dynamic_cast<TButtonGadget*>(GadgetWithId(id)); }
  bool Down(int id) const { return Button(id).GetButtonState() == TButtonGadget::Down; }

  std::vector<int> returns;
};

class OutsideCommandsTest : public OutsideTest {
 protected:
  OutsideCommandsTest()
      : bars_([this](morvane::Neighbours& n) {
          n.make_m2_toolbar = [this](TConfig*, TWindow* frame) {
            bar_ = new ButtonBar(frame);  // a child of the frame, which owns it
            return bar_;
          };
        }) {
    SendMessage(frame_, morvane::kCreateM2Toolbar, morvane::kCreateM2Toolbar, 0);
  }

  // What the bar was posted, taken.
  std::vector<int> Returns() {
    Pump();
    std::vector<int> taken;
    taken.swap(bar_->returns);
    return taken;
  }

  testing_kit::ChangedNeighbours bars_;
  ButtonBar* bar_ = nullptr;
};

// Live video and real time press their switch as a click would and the bar
// acts on it; stop (and the baseline calibration's 0x3418) releases the one
// that is down, live video first clearing the live frames' offers. A switch
// that is disabled, motors that start or move, or nothing to stop: refused,
// and nothing is pressed.
TEST_F(OutsideCommandsTest, LiveVideoRealTimeAndStopWorkTheBarsSwitches) {
  ASSERT_NE(bar_, nullptr);
  EXPECT_EQ(Ask(morvane::kClientStop), 1);
  EXPECT_EQ(Returns(), std::vector<int>{});

  EXPECT_EQ(Ask(morvane::kClientLiveVideo), 0);
  EXPECT_TRUE(bar_->Down(bar_ids::kLiveVideo));
  EXPECT_TRUE(morvane::OutsideClient().TrigLiveFrames);
  EXPECT_EQ(Returns(), std::vector<int>{bar_ids::kLiveVideo});
  EXPECT_EQ(Ask(morvane::kClientStop), 0);
  EXPECT_FALSE(bar_->Down(bar_ids::kLiveVideo));
  EXPECT_FALSE(morvane::OutsideClient().TrigLiveFrames);
  EXPECT_EQ(Returns(), std::vector<int>{bar_ids::kLiveVideo});

  EXPECT_EQ(Ask(morvane::kClientRealTime), 0);
  EXPECT_TRUE(bar_->Down(bar_ids::kRealTime));
  EXPECT_FALSE(morvane::OutsideClient().TrigLiveFrames);
  EXPECT_EQ(Returns(), std::vector<int>{bar_ids::kRealTime});
  EXPECT_EQ(Ask(morvane::kBaselineCalibrated), 0);
  EXPECT_FALSE(bar_->Down(bar_ids::kRealTime));
  EXPECT_EQ(Returns(), std::vector<int>{bar_ids::kRealTime});

  // While the motors start or the table moves, nothing is pressed.
  config_->SetInitMotor(true);
  EXPECT_EQ(Ask(morvane::kClientLiveVideo), 1);
  EXPECT_EQ(Ask(morvane::kClientRealTime), 1);
  config_->SetInitMotor(false);
  toolbar_.wait_move = true;
  EXPECT_EQ(Ask(morvane::kClientLiveVideo), 1);
  EXPECT_EQ(Ask(morvane::kClientRealTime), 1);
  toolbar_.wait_move = false;
  EXPECT_EQ(Returns(), std::vector<int>{});
  // Nor while a start waits to begin: no other capture takes the run's place.
  ASSERT_EQ(Ask(morvane::kClientStart), 0);
  config_->SetInitMotor(true);
  Loop();
  config_->SetInitMotor(false);
  EXPECT_EQ(Ask(morvane::kClientLiveVideo), 1);
  EXPECT_EQ(Ask(morvane::kClientRealTime), 1);
  EXPECT_EQ(Returns(), std::vector<int>{});
  Loop();
  EXPECT_EQ(mode_->starts, 1);
  config_->SetRunning(false);

  bar_->Button(bar_ids::kLiveVideo).SetEnabled(false);
  bar_->Button(bar_ids::kRealTime).SetEnabled(false);
  EXPECT_EQ(Ask(morvane::kClientLiveVideo), 1);
  EXPECT_EQ(Ask(morvane::kClientRealTime), 1);
  EXPECT_FALSE(bar_->Down(bar_ids::kLiveVideo));
  EXPECT_FALSE(morvane::OutsideClient().TrigLiveFrames);
  EXPECT_EQ(Returns(), std::vector<int>{});
  EXPECT_EQ(mode_->stops, 0) << "no stop reached the run";
}

// While the client holds the block a run's offer writes nothing, replies
// nothing and answers 1 (the run offers again); released, the offer of a new
// frame replies "written" and "new frame" with its number, the run's end
// "written" and "finished". The hold answers the beam-width method.
TEST_F(OutsideCommandsTest, TheHoldKeepsTheRunsOffersOffTheBlockUntilReleased) {
  const LRESULT method = config_->GetComputations().BeamWidthMethod;
  EXPECT_EQ(Ask(morvane::kClientBeamWidthMethod), method);
  EXPECT_EQ(Ask(morvane::kClientHold, 1), method);
  EXPECT_EQ(SendMessage(frame_, morvane::kOfferFrame, morvane::kOfferFrame, 7), 1);
  EXPECT_EQ(SendMessage(frame_, morvane::kOfferRun, morvane::kOfferRun, 7), 1);
  Pump();
  EXPECT_EQ(outside_.Take(), ReplyList{});

  EXPECT_EQ(Ask(morvane::kClientHold, 0), method);
  EXPECT_EQ(SendMessage(frame_, morvane::kOfferFrame, morvane::kOfferFrame, 7), 0);
  Pump();
  EXPECT_EQ(outside_.Take(), (ReplyList{{morvane::kReplyFrameWritten, 7}, {morvane::kReplyNewFrame, 7}}));
  EXPECT_EQ(SendMessage(frame_, morvane::kOfferRun, morvane::kOfferRun, 8), 0);
  Pump();
  EXPECT_EQ(outside_.Take(), (ReplyList{{morvane::kReplyFrameWritten, 8}, {morvane::kReplyRunFinished, 0}}));
}

// The three signals are answered by their replies; codes of no command show
// the "Default CommandM2" box and answer 0; unregistered, every command but
// the end of the program answers -1.
TEST_F(OutsideCommandsTest, SignalsAreAnsweredAndOtherCodesShowTheDefaultBox) {
  for (const UINT code : {morvane::kClientSignal, morvane::kClientTablePosition, morvane::kClientNDValue}) {
    EXPECT_EQ(Ask(code), 0) << code;
  }
  Pump();
  EXPECT_EQ(outside_.Take(),
            (ReplyList{{morvane::kReplySignal, 0}, {morvane::kReplyTablePosition, 0}, {morvane::kReplyNDValue, 0}}));

  testing_kit::ScriptedMessageBoxes boxes;
  for (const UINT code : {morvane::kClientUnused1, morvane::kClientUnused2, morvane::kClientUnused3}) {
    boxes.Answer(IDOK);
    EXPECT_EQ(Ask(code), 0) << code;
  }
  // Another code on a listed message number is no command either.
  boxes.Answer(IDOK);
  EXPECT_EQ(SendMessage(frame_, morvane::kClientStart, 0x1234, 0), 0);
  ASSERT_EQ(boxes.shown().size(), 4u);
  for (const auto& box : boxes.shown()) {
    EXPECT_EQ(box.text, "Default CommandM2");
    EXPECT_EQ(box.caption, "MSG Received");
  }
  EXPECT_EQ(mode_->starts, 0);

  EXPECT_EQ(Ask(morvane::kClientUnregister), 0);
  for (const UINT code : {morvane::kClientSignal, morvane::kClientHold, morvane::kClientRunning, morvane::kClientStart,
                          morvane::kClientUnused1}) {
    EXPECT_EQ(Ask(code), -1) << code;
  }
  Pump();
  EXPECT_EQ(outside_.Take(), ReplyList{});
}

// The end of the program works without a registration: the run is told to
// stop and the main window to close.
TEST_F(OutsideCommandsTest, EndProgramStopsTheRunAndClosesTheMainWindow) {
  EXPECT_EQ(Ask(morvane::kClientUnregister), 0);
  EXPECT_EQ(Ask(morvane::kClientEndProgram), 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, client_->GetHandle(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(msg.wParam), morvane::CM_RUNSTOPPED);
  ASSERT_TRUE(PeekMessage(&msg, frame_, WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

}  // namespace
}  // namespace outside_test
