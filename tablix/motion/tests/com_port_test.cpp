// The serial port component on a real pseudo-terminal registered as COM7,
// whose far end plays the device; its reader is a real thread on the real
// clock.
#include "tablix/motion/com_port.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "tablix/motion/tests/transport_fixture.h"
#include "testing/serial_fixture.h"

namespace tablix {
namespace {

class ComPortTest : public win_testing::PseudoTerminalPort {
 protected:
  void SetUp() override {
    PseudoTerminalPort::SetUp();
    com_.Port = "COM7";
    com_.OnNewData = [this](vcl::TObject*) { lines_.push_back(com_.NewData()); };
    com_.OnError = [this](vcl::TObject*) { ++errors_; };
  }
  void TearDown() override {
    com_.Close();
    PseudoTerminalPort::TearDown();
  }

  vcl::TApplication app_;
  TComPort com_{nullptr};
  std::vector<std::string> lines_;
  int errors_ = 0;
};

TEST_F(ComPortTest, OpensWithTheDefaultSettingsAndDeliversEveryLine) {
  ASSERT_EQ(com_.Open(), 1);
  EXPECT_EQ(com_.Init, "9600,N,8,1");
  DeviceWrites("ab\r\n");
  ASSERT_TRUE(tablix_test::AwaitHandOver([&] { return lines_.size() == 2; }));
  EXPECT_EQ(lines_, (std::vector<std::string>{"ab", ""}));
}

TEST_F(ComPortTest, ASecondCommandWaitsUntilTheSlotIsEmpty) {
  ASSERT_EQ(com_.Open(), 1);
  com_.WriteSome("? P\r");
  com_.WriteSome("? B\r");
  // The second went in only once the reader had taken the first.
  EXPECT_EQ(DeviceReads(8), "? P\r? B\r");
}

TEST_F(ComPortTest, AReaderThatEndsUnaskedIsToldAndReplaced) {
  ASSERT_EQ(com_.Open(), 1);
  com_.NeedRead(nullptr);
  EXPECT_EQ(errors_, 1);
  DeviceWrites("xy\r");
  ASSERT_TRUE(tablix_test::AwaitHandOver([&] { return !lines_.empty(); }));
  EXPECT_EQ(lines_, std::vector<std::string>{"xy"});
  com_.Close();
  EXPECT_EQ(errors_, 1);  // a reader stopped by Close is no error
}

TEST_F(ComPortTest, AMissingPortDoesNotOpen) {
  com_.Port = "COM9";
  int tried = 0;
  com_.OnOpen = [&](vcl::TObject*) { ++tried; };
  EXPECT_EQ(com_.Open(), 0);
  EXPECT_EQ(tried, 1);
  com_.WriteSome("G\r");  // nothing happens without a port
}

}  // namespace
}  // namespace tablix

namespace tablix {
namespace {

// The bench's older table controller behind COM3, on the real clock.
class ComPortBenchTest : public tablix_test::TransportTest {
 protected:
  ComPortBenchTest() : TransportTest(testing_kit::MotorBench::Clock::kReal) {}
};

TEST_F(ComPortBenchTest, TalksToTheBenchsSerialControllerAndCarriesItsFaults) {
  TComPort port(nullptr);
  std::vector<std::string> lines;
  // The line end "\r\n" hands over an empty line after each answer.
  port.OnNewData = [&](vcl::TObject*) {
    if (!port.NewData().empty()) lines.push_back(port.NewData());
  };
  port.Port = "COM3";
  ASSERT_EQ(port.Open(), 1);
  port.WriteSome("? B\r");
  ASSERT_TRUE(tablix_test::AwaitHandOver([&] { return !lines.empty(); }));
  EXPECT_EQ(lines[0], "B=0025");  // just reset
  // A garbling controller's answer arrives as garbage of the same length.
  motor().SetFault(sim::MotorFault::kGarbled);
  port.WriteSome("? B\r");
  ASSERT_TRUE(tablix_test::AwaitHandOver([&] { return lines.size() == 2; }));
  EXPECT_EQ(lines[1].size(), 6u);
  EXPECT_EQ(lines[1].find("B="), std::string::npos);
  port.Close();
}

}  // namespace
}  // namespace tablix
