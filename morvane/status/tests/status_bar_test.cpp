/*
 * Drives a real status bar inside a test MDI frame, through its methods and through window
 * messages, and checks its fields, its gadgets and the messages that reach window_. The fixture
 * connects the bar to a config and to a frame store that starts empty. Tests add a frame or an
 * active beam window where the behaviour depends on one. A MessageRecorder is made just before the
 * steps whose messages are to be checked.
 */
#include "morvane/status/status_bar.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "morvane/frame_store/frame.h"
#include "morvane/records/messages.h"
#include "platform/owl/control_gadget.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/message_recorder.h"
#include "testing/morvane/config_fixture.h"
#include "testing/morvane/mdi_frame.h"

namespace {

using testing_kit::Posted;
using testing_kit::Sent;

// A beam window with a window of its own, showing the whole frame.
class WindowBeam : public testing_kit::FakeBeam {
 public:
  HWND GetHandle() const override { return window.hwnd(); }
  RECT GetSPZRect() const override { return zoom; }
  POINT GetCursorPosition() const override { return cursor; }
  void UpdateXYValue() override { ++updates; }
  // A real window is needed because the bar passes the handle to IsWindow before it uses the beam.
  testing_kit::ClientWindow window;
  // Right and bottom are exclusive: columns 0 to 7 and rows 0 to 5, the extent of a frame with 6
  // rows and 8 columns.
  RECT zoom{0, 0, 8, 6};
  // Column 2, row 3, which is the pixel p[3][2].
  POINT cursor{2, 3};
  int updates = 0;
};

// Real frames by number.
class Frames : public morvane::FrameBufferServices {
 public:
  explicit Frames(TConfig* config) : config_(config) {}
  // Adding a number again replaces its frame, and the reference returned earlier then dangles.
  // Rows come before columns here, while CaptureSize takes the columns as x.
  TFrame<short>& Add(int number, int rows, int cols) {
    auto& frame = frames_[number];
    frame = std::make_unique<TFrame<short>>(rows, cols, config_);
    frame->header->Capture.CaptureSize = POINT{cols, rows};
    return *frame;
  }
  // Looks the number up with count, because operator[] would insert an empty slot and make the
  // number valid from then on.
  bool ValidFrame(int number) override { return frames_.count(number) != 0; }
  // An unknown number gives null, which UpdateControlsXYVD answers by taking the resolution from
  // the config.
  ZEVHeader* GetInfo(int number) override { return ValidFrame(number) ? frames_[number]->header : nullptr; }
  TFrame<short>* GetFramePtr(int number) override { return ValidFrame(number) ? frames_[number].get() : nullptr; }
  unsigned char* GetWinGPtr() override { return nullptr; }

 private:
  TConfig* config_;
  std::map<int, std::unique_ptr<TFrame<short>>> frames_;
};

class StatusBarTest : public morvane_test::ConfigTest {
 protected:
  StatusBarTest() : frame_(1000, 300), config_(MakeConfig()), frames_(config_.get()) {
    bar_ = new TBottomStatusBar(frame_.frame());
    bar_->Create();
    bar_->MoveWindow(0, 0, 1400, 30, true);
    // The limit of 10 is what the tests below count on when they ask for frame 15 or wrap the
    // spin.
    config_->SetMaxNumberFrames(10);
    bar_->SetConfig(config_.get(), &frames_);
    // Handles what the setup left in the queue, so that it does not turn up in a test's recorder.
    testing_kit::PumpWaiting();
  }

  // Counts exact matches: window, message, frame number and delivery must all agree, so a posted
  // notice is not taken for a sent one.
  int FrameNotices(const testing_kit::MessageRecorder& recorder, int frame, testing_kit::Delivery how) const {
    const auto messages = recorder.For(window_.hwnd());
    const testing_kit::RecordedMessage notice{window_.hwnd(), morvane::kCurrentFrameChanged,
                                              morvane::kCurrentFrameChanged, frame, how};
    return static_cast<int>(std::count(messages.begin(), messages.end(), notice));
  }

  testing_kit::MdiFrame frame_;
  // The order of these members matters: frames_ is built with the pointer from config_, and
  // destruction runs in reverse, so the frames go before the config they point to.
  std::unique_ptr<morvane_test::TestConfig> config_;
  Frames frames_;
  TBottomStatusBar* bar_;  // owned by the frame
};

TEST_F(StatusBarTest, ChoosingAFrameWritesItAndAnnouncesIt) {
  const struct {
    int asked, written;
  } kCases[] = {{3, 3}, {15, 10}, {10, 10}, {0, 0}, {-2, -2}};  // only the top is bounded
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.asked);
    // A new recorder for each case keeps the notices of earlier cases out of the count.
    testing_kit::MessageRecorder recorder;
    EXPECT_EQ(bar_->SetCurrentFrame(c.asked), c.written);
    EXPECT_EQ(bar_->GetCurrentFrame(), c.written);
    EXPECT_EQ(config_->GetCurrentFrame(), 0);  // the fixture's own status bar is another one
    EXPECT_EQ(FrameNotices(recorder, c.written, testing_kit::Delivery::kSent), 1);
  }
  // During a run the field is written without a notice.
  config_->SetRunning(true);
  testing_kit::MessageRecorder recorder;
  EXPECT_EQ(bar_->SetCurrentFrame(4), 4);
  // Stricter than counting frame notices: no message of any kind may reach the window.
  EXPECT_TRUE(recorder.For(window_.hwnd()).empty());
}

TEST_F(StatusBarTest, ASmallerRingPullsTheFrameDownAndPostsIt) {
  bar_->SetCurrentFrame(8);
  testing_kit::MessageRecorder recorder;
  // Changing the config does not touch the bar by itself; the kCaptureChanged message makes it
  // take over the new limit. Frame 8 then lies above 5 and is pulled down.
  config_->SetMaxNumberFrames(5);
  bar_->HandleMessage(morvane::kCaptureChanged, morvane::kCaptureChanged, 0);
  EXPECT_EQ(bar_->GetCurrentFrame(), 5);
  EXPECT_EQ(FrameNotices(recorder, 5, testing_kit::Delivery::kPosted), 1);
  EXPECT_EQ(bar_->FrameNumberField()->GetMax(), 5);
}

TEST_F(StatusBarTest, TheFrameSpinWrapsAndSelectsWhenItsScrollingEnds) {
  // Starts at the top of the range, so that one step up has to wrap: 10 + 1 exceeds 10 and gives
  // 1.
  bar_->SetCurrentFrame(10);
  bar_->HandleMessage(morvane::kCaptureChanged, morvane::kCaptureChanged, 0);  // range 1..10
  const HWND spin = bar_->FrameSpin()->GetHandle();
  NMUPDOWN step{{spin, morvane::kFrameSpin, UDN_DELTAPOS}, 1, 1};
  testing_kit::MessageRecorder recorder;
  // As the up-down control reports a click on its upper arrow: the step
  // asked, the new position, the end.
  EXPECT_EQ(bar_->HandleMessage(WM_NOTIFY, morvane::kFrameSpin, reinterpret_cast<LPARAM>(&step)), 0);
  // The 2 is the up-down control's own position, 1 plus a step of 1, and not a frame number: the
  // field goes to 1.
  bar_->HandleMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), reinterpret_cast<LPARAM>(spin));
  EXPECT_EQ(bar_->GetCurrentFrame(), 1);
  EXPECT_TRUE(FrameNotices(recorder, 1, testing_kit::Delivery::kSent) == 0) << "not before the click ends";
  bar_->HandleMessage(WM_VSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(spin));
  // Lets posted messages run before the notices are counted.
  testing_kit::PumpWaiting();
  EXPECT_EQ(FrameNotices(recorder, 1, testing_kit::Delivery::kSent), 1);

  // During a run the field takes no focus and the spin does not move.
  config_->SetRunning(true);
  // UpdateControlsXYVD reaches FollowRunning only with a usable beam window, so without this one
  // the running flag would not get to the field and spin.
  WindowBeam beam;
  config_->SetActiveBeam(&beam);
  bar_->UpdateControlsXYVD();
  EXPECT_NE(bar_->HandleMessage(WM_NOTIFY, morvane::kFrameSpin, reinterpret_cast<LPARAM>(&step)), 0);
  bar_->HandleMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), reinterpret_cast<LPARAM>(spin));
  EXPECT_EQ(bar_->GetCurrentFrame(), 1);
  // The beam is a local object and dies before the config does, so the config must let go of it
  // here.
  config_->SetActiveBeam(nullptr);
}

TEST_F(StatusBarTest, AfterARunTheFrameFieldAndSpinWorkAgainAtTheFirstIdlePass) {
  bar_->HandleMessage(morvane::kCaptureChanged, morvane::kCaptureChanged, 0);  // range 1..10
  WindowBeam beam;
  config_->SetActiveBeam(&beam);
  const HWND field = bar_->FrameNumberField()->GetHandle();
  const HWND spin = bar_->FrameSpin()->GetHandle();
  NMUPDOWN step{{spin, morvane::kFrameSpin, UDN_DELTAPOS}, 1, 1};
  // Plays one click on the upper arrow and tells whether the step was accepted. The scroll
  // messages follow even after a refusal, so the bar has to ignore those too.
  const auto step_up = [&] {
    const LRESULT refused = bar_->HandleMessage(WM_NOTIFY, morvane::kFrameSpin, reinterpret_cast<LPARAM>(&step));
    bar_->HandleMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), reinterpret_cast<LPARAM>(spin));
    bar_->HandleMessage(WM_VSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(spin));
    testing_kit::PumpWaiting();
    return refused == 0;
  };

  // A run's frame arrives; idle passes during the run change nothing.
  config_->SetRunning(true);
  // The run itself can still move the field, although the user cannot.
  bar_->UpdateFrameNumber(3);
  bar_->IdleAction(0);
  EXPECT_FALSE(step_up());
  EXPECT_EQ(bar_->GetCurrentFrame(), 3);
  ::SetFocus(field);
  // With its focus flag off, the field gives the focus back to the window that lost it.
  EXPECT_NE(::GetFocus(), field);

  // The run ends with the running flag alone: no frame, cursor move or
  // settings notice follows.
  config_->SetRunning(false);
  bar_->IdleAction(0);
  testing_kit::MessageRecorder recorder;
  EXPECT_TRUE(step_up());
  // One step from the run's last frame: 3 + 1.
  EXPECT_EQ(bar_->GetCurrentFrame(), 4);
  EXPECT_EQ(FrameNotices(recorder, 4, testing_kit::Delivery::kSent), 1);
  ::SetFocus(field);
  EXPECT_EQ(::GetFocus(), field);
  config_->SetActiveBeam(nullptr);
}

TEST_F(StatusBarTest, CountDownTakesTheRateFieldsPlace) {
  bar_->UpdateCaptureRate(4);
  EXPECT_EQ(bar_->CaptureRateField()->GetText(), "4");
  bar_->SetCountDown(30, true, false);
  ASSERT_NE(bar_->LogTimeField(), nullptr);
  // The two fields replace each other: while one exists, the accessor of the other returns null.
  EXPECT_EQ(bar_->CaptureRateField(), nullptr);
  // Leading parts that are zero are left out: 30 seconds show neither hours nor minutes, while
  // 3723 = 3600 + 2 * 60 + 3 shows all three parts.
  EXPECT_EQ(bar_->LogTimeField()->GetText(), ":30");
  EXPECT_NE(bar_->GadgetWithId(morvane::kTimeField), nullptr);
  bar_->UpdateCaptureRate(7);  // changes nothing while counting down
  EXPECT_EQ(bar_->LogTimeField()->GetText(), ":30");
  bar_->SetCountDown(3723, true, false);
  EXPECT_EQ(bar_->LogTimeField()->GetText(), "1:02:03");
  // A count of -1 with the second argument false ends the countdown and brings back an empty rate
  // field.
  bar_->SetCountDown(-1, false, false);
  ASSERT_NE(bar_->CaptureRateField(), nullptr);
  EXPECT_EQ(bar_->LogTimeField(), nullptr);
  EXPECT_EQ(bar_->GadgetWithId(morvane::kTimeField), nullptr);
  EXPECT_EQ(bar_->CaptureRateField()->GetText(), "");
  bar_->SetCountDown(0, true, false);  // swaps, writes no time
  // This is zero in the hhh:mm:ss form that TStatusField::SetValue writes for a time.
  EXPECT_EQ(bar_->LogTimeField()->GetText(), "000:00:00");
  bar_->SetCountDown(-1, false, false);
  bar_->SetCountDown(12, false, false);  // frames to go in the rate field
  EXPECT_EQ(bar_->CaptureRateField()->GetText(), "12");
  bar_->UpdateCaptureRate(3);
  // The 3 is not shown, because the count of 12 holds the rate field.
  EXPECT_EQ(bar_->CaptureRateField()->GetText(), "12");
}

// While the frame grabber is lost the message field says what to do, also
// after a menu's hint cleared it, until the device is reached again; then it
// says that it is, until the next start reaches the device.
TEST_F(StatusBarTest, OffLineStaysInTheMessageFieldUntilTheDeviceIsBack) {
  TBottomStatusBar& bar = *bar_;
  bar.SetOffLine(true);
  EXPECT_STREQ(bar.GetText(), TBottomStatusBar::kOffLineText);
  bar.SetHintText(nullptr);  // a menu closed
  // The null hint cleared the text, and the idle pass is what puts the off-line message back.
  bar.IdleAction(0);
  EXPECT_STREQ(bar.GetText(), TBottomStatusBar::kOffLineText);
  bar.SetHintText("Saves frames to a data file");
  bar.IdleAction(0);
  EXPECT_STREQ(bar.GetText(), "Saves frames to a data file") << "a hint shown meanwhile stays";
  bar.SetOffLine(false);
  // The return is announced only in place of the off-line message. Here a hint had replaced it, so
  // the hint stays.
  EXPECT_STREQ(bar.GetText(), "Saves frames to a data file");
  bar.SetOffLine(true);
  bar.SetOffLine(false);
  EXPECT_STREQ(bar.GetText(), "On-Line: the frame grabber answers again");
  bar.IdleAction(0);
  EXPECT_STREQ(bar.GetText(), "On-Line: the frame grabber answers again");
  // A second call with false, with no loss in between, takes the announcement away.
  bar.SetOffLine(false);  // a start that reached the device
  EXPECT_STREQ(bar.GetText(), "");
  bar.SetHintText("Saves frames to a data file");
  bar.SetOffLine(false);
  EXPECT_STREQ(bar.GetText(), "Saves frames to a data file") << "only the word of the return goes";
}

TEST_F(StatusBarTest, LampsShowOffDisabledAndOn) {
  // The arguments go to the calibration, reference and gain lamps in this order: -1 is red and
  // enabled, 0 grey and disabled, 1 green and enabled.
  bar_->UpdateStatus(-1, 0, 1);
  const struct {
    int id;
    COLORREF colour;
    bool enabled;
  } kLamps[] = {{morvane::kAutoCalibrateLamp, RGB(255, 0, 0), true},
                {morvane::kReferenceLamp, RGB(192, 192, 192), false},
                {morvane::kGainLamp, RGB(0, 255, 0), true}};
  for (const auto& lamp : kLamps) {
    SCOPED_TRACE(lamp.id);
    EXPECT_EQ(static_cast<COLORREF>(bar_->LampColor(lamp.id)), lamp.colour);
    auto* gadget = dynamic_cast<TControlGadget*>(bar_->GadgetWithId(lamp.id));
    ASSERT_NE(gadget, nullptr);
    // The enabled state belongs to the control window inside the gadget. IsWindowEnabled returns a
    // BOOL, where any non-zero value means true, hence the comparison with FALSE.
    EXPECT_EQ(IsWindowEnabled(gadget->GetControl()->GetHandle()) != FALSE, lamp.enabled);
  }
}

TEST_F(StatusBarTest, CursorFieldsFollowTheBeamWindowAndTheFrame) {
  WindowBeam beam;
  beam.display = config_->Display;  // the cursor at the centroid
  config_->SetActiveBeam(&beam);
  TFrame<short>& frame = frames_.Add(1, 6, 8);
  frame.p[3][2] = 1234;
  frame.header->PixelBitsFraction = 1;
  bar_->SetCurrentFrame(1);
  // Makes the bar read the cursor and frame again.
  bar_->HandleMessage(morvane::kDisplayChanged, morvane::kDisplayChanged, 0);
  EXPECT_EQ(bar_->ValueField()->GetValue(), 617);  // 1234 with one fraction bit
  EXPECT_TRUE(IsWindowVisible(bar_->ValueField()->GetHandle()));
  double x = 2, y = 3;
  config_->FrameXYtoPhysicalXY(x, y);
  config_->PhysicalXYtoOriginXY(x, y, config_->GetDisplay().Origin);
  // The expected number goes through the same two conversions as the bar's own; it is rounded
  // because the field shows no decimals here.
  EXPECT_DOUBLE_EQ(bar_->XField()->GetValue(), std::round(x * config_->GetPixelHScale()));

  // A cursor of another geometry outside the frame reads no pixel.
  beam.cursor = POINT{40, 30};
  bar_->UpdateControlsXYVD();
  EXPECT_EQ(bar_->ValueField()->GetValue(), 0);

  // Live video hides the fields; without a beam window they read 0.
  CaptureStruct capture = config_->GetCapture();
  // Method 3 counts as live video, which hides the fields although frame 1 is still valid.
  capture.CaptureMethod = 3;
  config_->SetCapture(capture);
  bar_->UpdateControlsXYVD();
  EXPECT_FALSE(IsWindowVisible(bar_->ValueField()->GetHandle()));
  config_->SetActiveBeam(nullptr);
  bar_->UpdateControlsXYVD();
  EXPECT_EQ(bar_->XField()->GetValue(), 0);
  EXPECT_EQ(bar_->ValueField()->GetValue(), 0);
}

TEST_F(StatusBarTest, ANarrowBarKeepsItsRightHandFieldsVisible) {
  bar_->MoveWindow(0, 0, 500, 30, true);
  testing_kit::PumpWaiting();
  // The bar gives access to its first gadget and to the one after a given gadget, so the last is
  // found by walking the chain.
  TGadget* last = bar_->FirstGadget();
  while (bar_->NextGadget(*last) != nullptr) last = bar_->NextGadget(*last);
  // The last gadget ends exactly at the client edge, so the lack of width is taken from the left.
  EXPECT_EQ(last->GetBounds().right, bar_->GetClientRect().Width());
  EXPECT_LT(bar_->FirstGadget()->GetBounds().left, 0);  // the message field is cut on the left
}

TEST_F(StatusBarTest, ContextHelpClicksNameTheFieldInsteadOfActing) {
  config_->SetContextHelp(true);
  bar_->HandleMessage(morvane::kContextHelpOn, morvane::kContextHelpOn, 0);
  EXPECT_FALSE(bar_->FrameNumberField()->GetFocusFlag());
  testing_kit::MessageRecorder recorder;
  // The bounds are in the bar's client coordinates, as the mouse message expects; 2 pixels in from
  // the left is inside the label.
  const TRect frame_label = bar_->GadgetWithId(morvane::kFrameField)->GetBounds();
  bar_->HandleMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(frame_label.left + 2, 5));
  const std::vector<testing_kit::RecordedMessage> expected{
      Posted(window_.hwnd(), WM_COMMAND, static_cast<WPARAM>(morvane::kFrameField), 0)};
  // Comparing the whole list also proves that the click caused no other message to the window.
  EXPECT_EQ(recorder.For(window_.hwnd()), expected);
  config_->SetContextHelp(false);
  // No message announces the end of help mode here; the idle pass alone has to give the field its
  // focus flag back.
  bar_->IdleAction(0);
  EXPECT_TRUE(bar_->FrameNumberField()->GetFocusFlag());
}

}  // namespace
