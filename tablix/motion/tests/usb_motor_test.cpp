// The device-name transport on the bench's controller, on the virtual clock.
#include "tablix/motion/usb_motor.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tablix/motion/tests/transport_fixture.h"

namespace tablix {
namespace {

using tablix_test::AwaitHandOver;

class UsbMotorTest : public tablix_test::TransportTest {
 protected:
  // Only sets the name and the handlers. Each test opens the transport itself, so it can choose
  // another name or set a fault first.
  void SetUp() override {
    usb_.USB = "\\\\.\\UsbMotor0";
    usb_.OnNewData = [this](vcl::TObject*) { lines_.push_back(usb_.NewData()); };
    usb_.OnError = [this](vcl::TObject* sender) { errors_.push_back(sender); };
    usb_.OnOpen = [this](vcl::TObject*) { ++opened_; };
  }

  TUsbMotor usb_{nullptr};
  std::vector<std::string> lines_;
  std::vector<vcl::TObject*> errors_;
  int opened_ = 0;
};

TEST_F(UsbMotorTest, OpensByNameAndHandsOverReplies) {
  usb_.USB = "\\\\.\\UsbMotor3";
  // No device has this name. Open fires OnOpen before it looks at the handle, so the failed
  // attempt counts too.
  EXPECT_EQ(usb_.Open(), 0);
  EXPECT_EQ(opened_, 1);  // told after every attempt
  usb_.USB = "\\\\.\\UsbMotor0";
  ASSERT_EQ(usb_.Open(), 1);
  usb_.WriteSome("C?\r");
  ASSERT_TRUE(AwaitHandOver([&] { return !lines_.empty(); }));
  EXPECT_EQ(lines_.front(), "1111 Quorveld motor controller\r");
  usb_.Close();
  EXPECT_FALSE(usb_.IsOpen());
  // Close sends a last "C" packet and waits for it before closing the handle, so it is the last
  // text received.
  EXPECT_EQ(motor().TakeReceivedText(sim::MotorFront::kUsb).back(), "C");
}

TEST_F(UsbMotorTest, AWriteTheSystemRefusesIsTold) {
  ASSERT_EQ(usb_.Open(), 1);
  motor().LosePower(1000);
  // The refused write reports with the transport as sender. A dead reader would name itself
  // instead, which the check of errors_[0] tells apart.
  usb_.WriteSome("T?\r");
  ASSERT_FALSE(errors_.empty());
  EXPECT_EQ(errors_[0], &usb_);
  EXPECT_FALSE(usb_.LastError.empty());
}

TEST_F(UsbMotorTest, AStuckAxisSaysItMovesAndNeverStops) {
  motor().SetFault(sim::MotorFault::kStuckX);
  ASSERT_EQ(usb_.Open(), 1);
  usb_.WriteSome("GX100\r");
  ASSERT_TRUE(AwaitHandOver([&] { return !lines_.empty(); }));
  EXPECT_TRUE(lines_.front().starts_with("0004 X Moving to"));
  // A minute on the virtual clock, long enough for a stop line to show up if there were one.
  testing_kit::PumpFor(60000);
  EXPECT_TRUE(motor().Moving(sim::MotorAxis::kX));
  for (const std::string& line : lines_) EXPECT_EQ(line.find('('), std::string::npos) << line;  // no stop marker
  EXPECT_TRUE(errors_.empty());
}

TEST_F(UsbMotorTest, ReopensAfterEachOfItsFirstThreeReaderDeathsThenStaysClosed) {
  ASSERT_EQ(usb_.Open(), 1);
  for (int death = 1; death <= 4; ++death) {
    SCOPED_TRACE(death);
    motor().LosePower(1000);
    // The reopening runs inside the hand-over that counts the death, so its retries are over when
    // this wait returns. IsOpen then shows their outcome: true after deaths 1 to 3, false after
    // the 4th.
    ASSERT_TRUE(AwaitHandOver([&] { return usb_.ReaderDeaths() == death; }));
    EXPECT_EQ(usb_.IsOpen(), death <= 3);
    EXPECT_EQ(usb_.Reading(), death <= 3);
    // The first attempts fail while the power is off; the retries reach it.
    testing_kit::PumpFor(2000);
  }
  // The error is fired before the limit is checked, so the fourth death is told as well.
  EXPECT_EQ(errors_.size(), 4u);
  EXPECT_FALSE(usb_.IsOpen());
}

}  // namespace
}  // namespace tablix
