// The driver hosted by another process: wdm_host loads libkernova.so, and this
// test process finds the interface with the setup-API functions and talks to
// the driver through it over the layer's private sockets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/win/setupapi.h"
#include "testing/child_process.h"
#include "usb_drv/sys/tests/user_mode.h"
#include "usb_drv/sys/usb_ioctl.h"

namespace kernova_testing {
namespace {

using ::testing::HasSubstr;

// Reads the child's stdout up to the line "ready" (a bound on waiting for
// another process, not a measure of time); everything read goes to `out`.
bool ReadUntilReady(int fd, std::string& out) {
  for (int waited_ms = 0; waited_ms < 60000;) {
    if (out.find("ready\n") != std::string::npos) return true;
    pollfd poll_fd{fd, POLLIN, 0};
    if (::poll(&poll_fd, 1, 100) <= 0) {
      waited_ms += 100;
      continue;
    }
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return false;
}

void ReadToEnd(int fd, std::string& out) {
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
}

TEST(HostProcess, AProgramReachesTheDriverAnotherProcessHosts) {
  int out_fd = -1;
  int err_fd = -1;
  const pid_t host =
      testing_kit::SpawnWithPipes({WDM_HOST, KERNOVA_LIBRARY, "--device", "0005:01A5"}, &out_fd, &err_fd);
  std::string out, err;
  std::thread err_reader([&] { ReadToEnd(err_fd, err); });
  ASSERT_TRUE(ReadUntilReady(out_fd, out)) << out;
  EXPECT_THAT(out, HasSubstr("device 0005:01A5 port 1: 0x00000000"));

  // Listed under the default class by the setup-API functions of this process.
  const GUID interface_class = *winlayer::ParseGuid(kernova::kDefaultClassGuidText);
  HDEVINFO set = SetupDiGetClassDevs(&interface_class, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &interface_class, 0, &data));
  char detail_buffer[512];
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(detail_buffer);
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
  ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, sizeof detail_buffer, nullptr, nullptr));
  SetupDiDestroyDeviceInfoList(set);
  const std::string path = detail->DevicePath;
  EXPECT_THAT(out, HasSubstr("interface " + path));

  {
    DeviceHandle control, in, out_pipe;
    ASSERT_EQ(control.Open(path), ERROR_SUCCESS);
    UCHAR version[3] = {};
    const Outcome answer = Control(control.get(), IOCTL_GET_DRIVER_VERSION, nullptr, 0, version, 3);
    EXPECT_EQ(answer.error, ERROR_SUCCESS);
    EXPECT_EQ(answer.bytes, 3u);
    EXPECT_EQ(version[0] + version[1] + version[2], 3);
    EXPECT_EQ(Control(control.get(), IOCTL_GET_DRIVER_VERSION, nullptr, 0, version, 4).error, ErrorOf(0xC000000D));

    // The host's device sends back on 0x81 what is written to 0x02.
    ASSERT_EQ(out_pipe.Open(path + "\\PIPE01"), ERROR_SUCCESS);
    ASSERT_EQ(in.Open(path + "\\PIPE00"), ERROR_SUCCESS);
    const char hello[] = "hello, Kernova";
    EXPECT_EQ(Write(out_pipe.get(), hello, sizeof hello).bytes, sizeof hello);
    char echo[64] = {};
    const Outcome read = Read(in.get(), echo, sizeof echo);
    EXPECT_EQ(read.error, ERROR_SUCCESS);
    EXPECT_EQ(read.bytes, sizeof hello);
    EXPECT_STREQ(echo, hello);

    // The same by control code: the data to write travels in the output
    // buffer to the host, and what is read comes back in it.
    const ULONG out_number = 1;
    const ULONG in_number = 0;
    std::vector<UCHAR> data(60000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<UCHAR>(i % 251);
    const std::vector<UCHAR> sent = data;  // the call hands the buffer back too
    const Outcome written = Control(control.get(), IOCTL_BULK_WRITE, &out_number, 4, data.data(), 60000);
    EXPECT_EQ(written.error, ERROR_SUCCESS);
    EXPECT_EQ(written.bytes, 60000u);
    std::vector<UCHAR> back(65536);
    const Outcome read_back = Control(control.get(), IOCTL_BULK_READ, &in_number, 4, back.data(), 65536);
    EXPECT_EQ(read_back.error, ERROR_SUCCESS);
    ASSERT_EQ(read_back.bytes, 60000u);
    back.resize(60000);
    EXPECT_EQ(back, sent);
  }

  ::kill(host, SIGTERM);
  int status = 0;
  ::waitpid(host, &status, 0);
  ReadToEnd(out_fd, out);
  err_reader.join();
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << out << err;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_THAT(out, HasSubstr("pool blocks left: 0\ndriver faults: 0\n"));
  EXPECT_THAT(err, HasSubstr("ClassGUID not found in Registry!\nUsing default ClassGUID.\n"));
  EXPECT_THAT(err, HasSubstr("Unload exiting (void)\n"));
}

}  // namespace
}  // namespace kernova_testing
