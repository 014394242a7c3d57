// The vantrel transport on the bench's controller, on the virtual clock.
#include "tablix/motion/usb_motor_a.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tablix/motion/tests/transport_fixture.h"
#include "testing/scripted_message_boxes.h"

namespace tablix {
namespace {

using tablix_test::AwaitHandOver;

class UsbMotorATest : public tablix_test::TransportTest {
 protected:
  void SetUp() override {
    usb_.Device = 1;
    usb_.OnNewData = [this](vcl::TObject*) { lines_.push_back(usb_.NewData()); };
    usb_.OnError = [this](vcl::TObject* sender) { errors_.push_back(sender); };
    usb_.OnOpen = [this](vcl::TObject*) { ++opened_; };
    ASSERT_EQ(usb_.Open(), 1);
    ASSERT_EQ(opened_, 1);
    motor().TakeReceived();
  }
  bool Heard(const std::string& start) {
    for (const std::string& line : lines_) {
      if (line.starts_with(start)) return true;
    }
    return false;
  }

  TUsbMotorA usb_{nullptr};
  std::vector<std::string> lines_;
  std::vector<vcl::TObject*> errors_;
  int opened_ = 0;
};

TEST_F(UsbMotorATest, WritesPacketsAndHandsOverEveryReplyLine) {
  usb_.WriteSome("T?\r");
  EXPECT_EQ(usb_.WriteData(), "T?\r");
  ASSERT_TRUE(AwaitHandOver([&] { return Heard("9900"); }));
  EXPECT_EQ(lines_.front(), "9900 Two-axis motor controller\r");
  // A command of 64 characters fills its packet: nothing of it is lost.
  const std::string longest = "ATX" + std::string(60, '1') + "\r";
  ASSERT_EQ(longest.size(), 64u);
  usb_.WriteSome(longest);
  EXPECT_EQ(motor().TakeReceivedText(sim::MotorFront::kUsb), (std::vector<std::string>{"T?", longest.substr(0, 63)}));
  // One longer is refused and told.
  usb_.WriteSome(longest + "1");
  EXPECT_EQ(errors_, (std::vector<vcl::TObject*>{&usb_}));
  EXPECT_FALSE(usb_.LastError.empty());
}

TEST_F(UsbMotorATest, ALostStatusIsToldThenTheTransportReopensOnALaterTick) {
  motor().LosePower(5000);
  // The tick finds the status lost: OnError, reset, closed.
  usb_.OnTimer(nullptr);
  EXPECT_EQ(errors_, (std::vector<vcl::TObject*>{&usb_}));
  EXPECT_FALSE(usb_.IsOpen());
  EXPECT_TRUE(usb_.Watching());
  // Still without power at the next tick; back at the one after.
  testing_kit::PumpFor(3000);
  EXPECT_EQ(opened_, 1);
  testing_kit::PumpFor(3000);
  EXPECT_EQ(opened_, 2);
  EXPECT_TRUE(usb_.IsOpen());
  usb_.WriteSome("T?\r");
  EXPECT_TRUE(AwaitHandOver([&] { return Heard("9900"); }));
}

TEST_F(UsbMotorATest, ADeadReaderIsToldOnTheGuiThreadAndTheNextTickReopens) {
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  usb_.Silent = false;
  motor().LosePower(2000);
  ASSERT_TRUE(AwaitHandOver([&] { return !errors_.empty(); }));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(dynamic_cast<TUsbReader*>(errors_[0]), nullptr);  // the reader is the sender
  EXPECT_FALSE(usb_.LastError.empty());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "PipeRead GetLastError");
  EXPECT_EQ(boxes.shown()[0].text, "The device is not connected.");
  EXPECT_FALSE(usb_.IsOpen());
  testing_kit::PumpFor(3000);
  EXPECT_EQ(opened_, 2);
}

// A handler of the loss that pumps messages a long while, as a modal box does:
// neither the status check's ticks nor the dying reader tell the loss again.
TEST_F(UsbMotorATest, ALossIsToldOnceWhileItsHandlerPumpsMessages) {
  usb_.OnError = [this](vcl::TObject* sender) {
    errors_.push_back(sender);
    if (errors_.size() == 1) testing_kit::PumpFor(10000);
  };
  for (const bool by_tick : {false, true}) {
    SCOPED_TRACE(by_tick ? "found by the status check" : "found by the reader");
    errors_.clear();
    motor().LosePower(30000);
    if (by_tick) {
      usb_.OnTimer(nullptr);
    } else {
      ASSERT_TRUE(AwaitHandOver([&] { return !errors_.empty(); }));
    }
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_FALSE(usb_.IsOpen());
    // Reopened once the power is back.
    testing_kit::PumpFor(30000);
    EXPECT_TRUE(usb_.IsOpen());
    EXPECT_EQ(errors_.size(), 1u);
  }
}

TEST_F(UsbMotorATest, LinesArrivingWhileClosingLeaveNewDataAlone) {
  usb_.WriteSome("T?\r");
  usb_.WriteSome("C?\r");
  EXPECT_EQ(usb_.Close(), 0);
  EXPECT_TRUE(lines_.empty());
  EXPECT_EQ(usb_.NewData(), "");
}

}  // namespace
}  // namespace tablix
