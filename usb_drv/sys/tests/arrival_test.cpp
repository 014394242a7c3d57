// A device's arrival: the device interface and its class, the per-device
// registry parameters, the pipes of the selected interface, and a start that
// meets bad descriptors or runs out of memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/wdm/debug_output.h"
#include "platform/wdm/verifier.h"
#include "usb_drv/sys/tests/kernova_rig.h"
#include "usb_drv/sys/usb_ioctl.h"

namespace kernova_testing {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

bool Printed(const std::string& line) {
  const std::vector<std::string> lines = wdm::DebugLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Arrival, RegistersAndEnablesTheInterfaceOfTheDefaultClass) {
  Rig rig;
  ASSERT_EQ(rig.load_status(), STATUS_SUCCESS);
  NTSTATUS arrival = STATUS_UNSUCCESSFUL;
  const int port = rig.Plug(BulkDevice(), &arrival);
  EXPECT_EQ(arrival, STATUS_SUCCESS);
  EXPECT_TRUE(Printed("ClassGUID not found in Registry!"));
  EXPECT_TRUE(Printed("Using default ClassGUID."));
  EXPECT_EQ(rig.InterfacePath(port), "\\\\?\\USB#VID_0005&PID_01A5#1#{00a72d2b-f93a-418e-ab72-d7c43154cb75}");

  Handle device;
  ASSERT_EQ(rig.Open(rig.InterfacePath(port), &device), STATUS_SUCCESS);
  UCHAR version[3] = {};
  const Result result = rig.Ioctl(device, IOCTL_GET_DRIVER_VERSION, nullptr, 0, version, 3);
  EXPECT_EQ(result.status, STATUS_SUCCESS);
  EXPECT_EQ(result.information, 3u);
  EXPECT_EQ(version[0] + version[1] + version[2], 3);
  rig.Close(device);
  EXPECT_EQ(rig.Shutdown(), 0u);
  EXPECT_THAT(wdm::DriverFaults(), IsEmpty());
}

}  // namespace
}  // namespace kernova_testing
