// The serial port component on a real pseudo-terminal registered as COM7,
// whose far end plays the device; its reader is a real thread on the real
// clock.
#include "tablix/motion/com_port.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "platform/win/kernel/registry.h"
#include "tablix/motion/tests/transport_fixture.h"

namespace tablix {
namespace {

class ComPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    termios raw{};
    ::tcgetattr(master_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master_, TCSANOW, &raw);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string device = ::ptsname(master_);
    RegSetValueEx(key, "COM7", 0, REG_SZ, reinterpret_cast<const BYTE*>(device.c_str()),
                  static_cast<DWORD>(device.size() + 1));
    RegCloseKey(key);
    port_.Port = "COM7";
    port_.OnNewData = [this](vcl::TObject*) { lines_.push_back(port_.NewData()); };
    port_.OnError = [this](vcl::TObject*) { ++errors_; };
  }
  void TearDown() override {
    port_.Close();
    ::close(master_);
  }
  // What the device received, waiting (up to 10 s) for `count` bytes.
  std::string DeviceReads(std::size_t count) {
    std::string text;
    while (text.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) break;
      char buffer[64];
      const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - text.size()));
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }
  void DeviceSends(const std::string& text) {
    ASSERT_EQ(::write(master_, text.data(), text.size()), ssize_t(text.size()));
  }

  vcl::TApplication app_;
  int master_ = -1;
  TComPort port_{nullptr};
  std::vector<std::string> lines_;
  int errors_ = 0;
};

TEST_F(ComPortTest, OpensWithTheDefaultSettingsAndDeliversEveryLine) {
  ASSERT_EQ(port_.Open(), 1);
  EXPECT_EQ(port_.Init, "9600,N,8,1");
  DeviceSends("ab\r\n");
  ASSERT_TRUE(tablix_test::AwaitHandOver([&] { return lines_.size() == 2; }));
  EXPECT_EQ(lines_, (std::vector<std::string>{"ab", ""}));
}

TEST_F(ComPortTest, ASecondCommandWaitsUntilTheSlotIsEmpty) {
  ASSERT_EQ(port_.Open(), 1);
  port_.WriteSome("? P\r");
  port_.WriteSome("? B\r");
  // The second went in only once the reader had taken the first.
  EXPECT_EQ(DeviceReads(8), "? P\r? B\r");
}

TEST_F(ComPortTest, AReaderThatEndsUnaskedIsToldAndReplaced) {
  ASSERT_EQ(port_.Open(), 1);
  port_.NeedRead(nullptr);
  EXPECT_EQ(errors_, 1);
  DeviceSends("xy\r");
  ASSERT_TRUE(tablix_test::AwaitHandOver([&] { return !lines_.empty(); }));
  EXPECT_EQ(lines_, std::vector<std::string>{"xy"});
  port_.Close();
  EXPECT_EQ(errors_, 1);  // a reader stopped by Close is no error
}

TEST_F(ComPortTest, AMissingPortDoesNotOpen) {
  port_.Port = "COM9";
  int tried = 0;
  port_.OnOpen = [&](vcl::TObject*) { ++tried; };
  EXPECT_EQ(port_.Open(), 0);
  EXPECT_EQ(tried, 1);
  port_.WriteSome("G\r");  // nothing happens without a port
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
  port.OnNewData = [&](vcl::TObject*) { lines.push_back(port.NewData()); };
  port.Port = "COM3";
  ASSERT_EQ(port.Open(), 1);
  port.WriteSome("? B\r");
  ASSERT_TRUE(tablix_test::AwaitHandOver([&] { return !lines.empty(); }));
  EXPECT_EQ(lines[0], "B=00003");
  // A garbling controller's answer arrives as garbage of the same length.
  motor().SetFault(sim::MotorFault::kGarbled);
  port.WriteSome("? B\r");
  ASSERT_TRUE(tablix_test::AwaitHandOver([&] { return lines.size() == 2; }));
  EXPECT_EQ(lines[1].size(), 7u);
  EXPECT_EQ(lines[1].find("B="), std::string::npos);
  port.Close();
}

}  // namespace
}  // namespace tablix
