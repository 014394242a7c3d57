// The serial port search and table of the track-bar base, against
// pseudo-terminals on the real clock (their far ends are real threads).
#include "tablix/motion/stage_motor.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "tablix/motion/tests/fake_ports.h"
#include "tablix/motion/tests/transport_fixture.h"

namespace tablix {
namespace {

class StageMotorTest : public ::testing::Test {
 protected:
  void TearDown() override { internal::ResetPortTable(); }
  vcl::TApplication app_;
};

TEST_F(StageMotorTest, ControllersFillTheTableInTheOrderFound) {
  tablix_test::FakePorts ports({4, 2});
  TMotor bar(nullptr);
  bar.SearchPorts();
  EXPECT_TRUE(TMotor::Searched());
  EXPECT_EQ(TMotor::PortTable(0).port, 4);
  EXPECT_EQ(TMotor::PortTable(1).port, 2);
  EXPECT_TRUE(TMotor::PortTable(0).found && TMotor::PortTable(1).found);
  // Each port was reset and asked in turn: 3, 4, 1, 2.
  for (int digit : {1, 2, 3, 4}) EXPECT_EQ(ports.Received(digit), "? B\r") << digit;
}

TEST_F(StageMotorTest, TheSearchStopsAtTwoAndRunsOncePerProcess) {
  tablix_test::FakePorts ports({1, 2, 3, 4});
  TMotor table(nullptr);
  table.SearchPorts();
  EXPECT_EQ(TMotor::PortTable(0).port, 3);
  EXPECT_EQ(TMotor::PortTable(1).port, 4);
  EXPECT_EQ(ports.Received(1), "");
  EXPECT_EQ(ports.Received(2), "");
  // The other track bar's search does nothing.
  TMotor wheel(nullptr);
  wheel.SearchPorts();
  EXPECT_EQ(ports.Received(3), "? B\r");
  EXPECT_EQ(ports.Received(1), "");
}

TEST_F(StageMotorTest, APortStaysOpenWhileAnyBarThatOpenedItLives) {
  tablix_test::FakePorts ports({3});
  auto table = std::make_unique<TMotor>(nullptr);
  table->SearchPorts();
  TMotor other(nullptr);
  table->OpenPort(0, table->Motor);
  other.OpenPort(0, other.Motor);
  ASSERT_NE(other.Motor.handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(other.Motor.handle, table->Motor.handle);
  table.reset();
  // The port the remaining bar holds still carries its commands.
  EXPECT_TRUE(other.WritePort(other.Motor.handle, "? P\r", false));
  EXPECT_TRUE(tablix_test::AwaitHandOver([&] { return ports.Received(3).ends_with("? P\r"); }));
  EXPECT_NE(ports.Received(3).find("O 0A0h\r/B 5\r"), std::string::npos);
  EXPECT_EQ(TMotor::PortTable(0).handle, other.Motor.handle);
  // An entry nobody found opens nothing.
  TMotorPort none;
  other.OpenPort(1, none);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.handle, INVALID_HANDLE_VALUE);
}

TEST_F(StageMotorTest, AFailedWriteThrowsOrReturnsFalseAsAsked) {
  TMotor bar(nullptr);
  EXPECT_FALSE(bar.WritePort(INVALID_HANDLE_VALUE, "G\r", false));
  EXPECT_THROW(bar.WritePort(INVALID_HANDLE_VALUE, "G\r", true), vcl::EInOutError);
  std::string text = "old";
  EXPECT_THROW(bar.ReadPort(INVALID_HANDLE_VALUE, text, true, 8), vcl::EInOutError);
  EXPECT_EQ(text, "old");
}

}  // namespace
}  // namespace tablix
