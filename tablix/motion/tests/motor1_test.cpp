// The motor controller component: the search, and the reply lines as they
// set positions, flags and events. The search waits for real reader threads,
// so these run on the real clock.
#include "tablix/motion/motor1.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/kernel/device_endpoint.h"
#include "platform/vcl/screen.h"
#include "sim/motor_device.h"
#include "tablix/motion/tests/transport_fixture.h"

namespace tablix {
namespace {

class Motor1Test : public tablix_test::TransportTest {
 protected:
  Motor1Test() : TransportTest(testing_kit::MotorBench::Clock::kReal) {
    motor1_.OnNewData = [this](vcl::TObject*) { events_.push_back("data"); };
    motor1_.OnNewXData = [this](vcl::TObject*) { events_.push_back("x"); };
    motor1_.OnNewYData = [this](vcl::TObject*) { events_.push_back("y"); };
    motor1_.OnOpen = [this](vcl::TObject*) { searched_.push_back(motor1_.Device); };
  }
  // A reply line as the vantrel transport hands it over.
  void Reply(const std::string& line) {
    events_.clear();
    motor1_.UsbMotorA()->SetNewData(line);
  }

  TMotor1 motor1_{nullptr};
  std::vector<std::string> events_;
  std::vector<std::string> searched_;
};

TEST_F(Motor1Test, FindsTheControllerThroughTheVantrelLibrary) {
  ASSERT_EQ(motor1_.Open(), 1);
  EXPECT_EQ(motor1_.Device, "UsbMotor1");
  EXPECT_EQ(motor1_.ActiveTransport(), 0);
  EXPECT_EQ(searched_, std::vector<std::string>{"UsbMotor1"});
}

TEST_F(Motor1Test, WithoutAnOpenHandlerTheSearchShowsItsProgressAndRestoresTheCursor) {
  motor1_.OnOpen = nullptr;
  ASSERT_EQ(motor1_.Open(), 1);
  EXPECT_EQ(motor1_.Device, "UsbMotor1");
  ASSERT_NE(vcl::Screen, nullptr);
  EXPECT_EQ(vcl::Screen->Cursor, vcl::crDefault);
}

TEST_F(Motor1Test, SkipsADeviceThatDoesNotAnswer) {
  // The bench's own controller stays silent; a second one answers.
  motor().SetFault(sim::MotorFault::kNoAnswer);
  auto second = std::make_shared<sim::MotorController>(sim::BenchSettings{}, nullptr);
  auto registration = winlayer::DeviceInterface::Register(sim::kMotorControllerClass, "usbmotor2", {"UsbMotor9"},
                                                          std::make_shared<sim::MotorDevice>(second));
  ASSERT_TRUE(registration);
  ASSERT_EQ(motor1_.Open(), 1);
  EXPECT_EQ(motor1_.Device, "UsbMotor2");
  EXPECT_EQ(searched_, (std::vector<std::string>{"UsbMotor1", "UsbMotor2"}));
  motor1_.Close();
}

TEST_F(Motor1Test, ASilentOrGarblingControllerIsNotFound) {
  for (const sim::MotorFault fault : {sim::MotorFault::kNoAnswer, sim::MotorFault::kGarbled}) {
    SCOPED_TRACE(static_cast<int>(fault));
    searched_.clear();
    motor().SetFault(fault);
    motor().TakeReceivedText(sim::MotorFront::kUsb);
    EXPECT_EQ(motor1_.Open(), 0);
    EXPECT_EQ(motor1_.Device, "");
    EXPECT_EQ(motor1_.ActiveTransport(), -1);
    // The vantrel device was announced; a device name is told only when it answers.
    EXPECT_EQ(searched_, std::vector<std::string>{"UsbMotor1"});
    // Asked through both transports, each closed after its 3000 ms.
    EXPECT_EQ(motor().TakeReceivedText(sim::MotorFront::kUsb), (std::vector<std::string>{"C?", "C", "C?", "C"}));
  }
}

TEST_F(Motor1Test, RepliesSetPositionsFlagsAndEvents) {
  // Before identification a move command leaves MovingX alone.
  ASSERT_EQ(motor1_.UsbMotorA()->Open(), 0);  // Device 0: no such device
  motor1_.WriteSome("GX100\r");
  EXPECT_FALSE(motor1_.MovingX());
  ASSERT_EQ(motor1_.Open(), 1);

  motor1_.WriteSome("GX100\r");
  EXPECT_TRUE(motor1_.MovingX());
  Reply("0001: 12345\r");
  EXPECT_EQ(motor1_.CurrentX, 12345);
  EXPECT_EQ(events_, (std::vector<std::string>{"data", "x"}));
  EXPECT_TRUE(motor1_.MovingX());
  EXPECT_EQ(motor1_.NewXData(), "0001: 12345\r");

  Reply("0001 X Stopped (CCW) at: 0\r");
  EXPECT_FALSE(motor1_.MovingX());
  EXPECT_TRUE(motor1_.CCWX());
  Reply("9998: 500");
  EXPECT_EQ(motor1_.CurrentX, 500);
  EXPECT_EQ(events_, std::vector<std::string>{"data"});
  Reply("9900 Two-axis motor controller\r");
  EXPECT_EQ(events_, (std::vector<std::string>{"data", "x", "y"}));
  Reply("abcd");
  EXPECT_EQ(events_, std::vector<std::string>{"data"});
  // CCWX stays until the next X move command.
  EXPECT_TRUE(motor1_.CCWX());
  motor1_.WriteSome("STX5\r");
  EXPECT_FALSE(motor1_.CCWX());
  Reply("0002 Y Position: 77\r");
  EXPECT_EQ(motor1_.CurrentY, 77);
  EXPECT_EQ(events_, (std::vector<std::string>{"data", "y"}));
}

TEST_F(Motor1Test, ALostControllerClearsTheFlagsAndAReturnRestoresIt) {
  ASSERT_EQ(motor1_.Open(), 1);
  std::vector<std::string> told;
  motor1_.OnError = [&](vcl::TObject*) { told.push_back("error"); };
  motor1_.OnRestore = [&](vcl::TObject*) { told.push_back("restore"); };
  motor1_.WriteSome("GX100\r");
  motor1_.WriteSome("GYH\r");
  motor().LosePower(100);
  motor1_.UsbMotorA()->OnTimer(nullptr);
  EXPECT_EQ(told, std::vector<std::string>{"error"});
  EXPECT_FALSE(motor1_.MovingX());
  EXPECT_FALSE(motor1_.MovingY());
  EXPECT_FALSE(motor1_.Identified());
  // The power is back by the next tick.
  ASSERT_TRUE(tablix_test::AwaitHandOver([&] {
    Sleep(150);
    motor1_.UsbMotorA()->OnTimer(nullptr);
    return told.size() == 2;
  }));
  EXPECT_EQ(told, (std::vector<std::string>{"error", "restore"}));
  EXPECT_TRUE(motor1_.Identified());
}

}  // namespace
}  // namespace tablix
