// Pipes through the user-mode path: which pipe a file name opens, reads and
// writes with their limits, one transfer per pipe, cancellation, a device
// pulled out during a read, and handles that outlive a restart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

#include "platform/wdm/debug_output.h"
#include "platform/wdm/pnp_manager.h"
#include "platform/wdm/power_manager.h"
#include "platform/wdm/time_runner.h"
#include "platform/wdm/verifier.h"
#include "testing/message_pump.h"
#include "usb_drv/sys/tests/kernova_rig.h"
#include "usb_drv/sys/usb_ioctl.h"

namespace kernova_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

void ExpectCleanShutdown(Rig& rig) {
  EXPECT_EQ(rig.Shutdown(), 0u) << "pool blocks left at unload";
  EXPECT_THAT(wdm::DriverFaults(), IsEmpty());
}

std::vector<UCHAR> Bytes(std::size_t n, UCHAR first = 0) {
  std::vector<UCHAR> bytes(n);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

// One interface with bulk IN endpoints 0x81 .. 0x80 + `count`.
std::shared_ptr<wdm::SimUsbDevice> DeviceWithInPipes(UCHAR count) {
  wdm::ConfigurationBuilder builder;
  builder.Interface(0, 0, count);
  for (UCHAR i = 1; i <= count; ++i) builder.Endpoint(static_cast<UCHAR>(0x80 | i), USB_ENDPOINT_TYPE_BULK);
  return std::make_shared<wdm::SimUsbDevice>(wdm::DeviceDescriptorBytes(5, 0x1A5),
                                             std::vector<std::vector<UCHAR>>{builder.Build()});
}

TEST(Pipes, AFileNameOpensThePipeItsLastNumberNames) {
  Rig rig;
  auto device = DeviceWithInPipes(13);
  const int port = rig.Plug(device);
  const std::string path = rig.InterfacePath(port);
  const struct {
    const char* name;
    NTSTATUS status;
    int pipe;  // the pipe opened: its endpoint is 0x81 + pipe
  } kCases[] = {
      {"\\PIPE00", STATUS_SUCCESS, 0},
      {"\\PIPE03X", STATUS_SUCCESS, 3},  // text after the number is skipped
      {"\\7A12", STATUS_SUCCESS, 12},    // only the last run of digits counts
      {"\\pipe3", STATUS_SUCCESS, 3},
      {"\\PIPE13", STATUS_INVALID_PARAMETER, -1},  // one past the last pipe
      {"\\PIPE", STATUS_INVALID_PARAMETER, -1},
      {"\\PIPE99999999999", STATUS_INVALID_PARAMETER, -1},  // too many digits to be a pipe
      {"", STATUS_SUCCESS, -1},  // the device itself
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Handle handle;
    ASSERT_EQ(rig.Open(path + c.name, &handle), c.status);
    if (c.status != STATUS_SUCCESS) continue;
    UCHAR data[8] = {};
    if (c.pipe < 0) {
      // Reading needs a pipe.
      EXPECT_EQ(rig.Read(handle, data, sizeof data).status, STATUS_INVALID_HANDLE);
    } else {
      const UCHAR endpoint = static_cast<UCHAR>(0x81 + c.pipe);
      device->QueueIn(endpoint, {endpoint});
      const Result read = rig.Read(handle, data, sizeof data);
      EXPECT_EQ(read.status, STATUS_SUCCESS);
      EXPECT_EQ(read.information, 1u);
      EXPECT_EQ(data[0], endpoint);
    }
    rig.Close(handle);
  }
  // A pipe number past the table, and a read without a pipe, are also failed
  // debug checks (reported, nothing else).
  const std::vector<std::string> checks = wdm::AssertionFailures();
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[0].rfind("uval < pdx->PipeCount (usb_file.cpp:", 0), 0u) << checks[0];
  EXPECT_EQ(checks[1].rfind("pOurPipeInfo != ((void *)0) (usb_file_simple.cpp:", 0), 0u) << checks[1];
  wdm::ClearAssertionFailures();

  // On an interface with one pipe, pipe 1 does not exist.
  const int single = rig.Plug(DeviceWithInPipes(1));
  Handle handle;
  EXPECT_EQ(rig.Open(rig.InterfacePath(single) + "\\PIPE01", &handle), STATUS_INVALID_PARAMETER);
  EXPECT_EQ(rig.Open(rig.InterfacePath(single) + "\\PIPE00", &handle), STATUS_SUCCESS);
  rig.Close(handle);
  wdm::ClearAssertionFailures();
  ExpectCleanShutdown(rig);
}

TEST(Pipes, AReadMayTakeUpToMaxTransferBytes) {
  Rig rig;
  auto device = BulkDevice();
  const int port = rig.Plug(device);
  Handle in;
  ASSERT_EQ(rig.Open(rig.InterfacePath(port) + "\\PIPE00", &in), STATUS_SUCCESS);
  std::vector<UCHAR> buffer(65537);
  EXPECT_EQ(rig.Read(in, buffer.data(), 65537).status, STATUS_INVALID_PARAMETER);
  EXPECT_EQ(rig.bus().TransfersInProgress(), 0u);

  auto read = rig.ReadAsync(in, buffer.data(), 65536);
  EXPECT_FALSE(read->done());
  EXPECT_EQ(rig.bus().TransfersInProgress(), 1u);  // passed on, waiting for data
  device->QueueIn(kBulkIn, Bytes(65536, 7));
  const Result result = read->Wait();
  EXPECT_EQ(result.status, STATUS_SUCCESS);
  EXPECT_EQ(result.information, 65536u);
  EXPECT_EQ(buffer[0], 7);
  EXPECT_EQ(buffer[65535], static_cast<UCHAR>(7 + 65535));
  rig.Close(in);
  ExpectCleanShutdown(rig);
}

TEST(Pipes, OneTransferAtATimePerPipe) {
  Rig rig;
  auto device = BulkDevice();
  const int port = rig.Plug(device);
  Handle first, second;
  ASSERT_EQ(rig.Open(rig.InterfacePath(port) + "\\PIPE00", &first), STATUS_SUCCESS);
  ASSERT_EQ(rig.Open(rig.InterfacePath(port) + "\\PIPE00", &second), STATUS_SUCCESS);
  UCHAR a[16], b[16], c[16];
  auto pending = rig.ReadAsync(first, a, sizeof a);
  // Busy, also from another handle on the pipe: refused at once.
  EXPECT_EQ(static_cast<ULONG>(rig.Read(second, b, sizeof b).status), 0x80000011u);
  EXPECT_EQ(static_cast<ULONG>(rig.Read(first, b, sizeof b).status), 0x80000011u);
  EXPECT_FALSE(pending->done());
  device->QueueIn(kBulkIn, {1, 2, 3});  // a short read: fewer bytes than asked
  const Result result = pending->Wait();
  EXPECT_EQ(result.status, STATUS_SUCCESS);
  EXPECT_EQ(result.information, 3u);
  // The pipe is free again.
  device->QueueIn(kBulkIn, {4});
  EXPECT_EQ(rig.Read(second, c, sizeof c).information, 1u);
  rig.Close(first);
  rig.Close(second);
  ExpectCleanShutdown(rig);
}

TEST(Pipes, WritesReachTheDeviceAndHandlesOnlyMoveDataTheirWay) {
  Rig rig;
  auto device = BulkDevice();
  const int port = rig.Plug(device);
  const std::string path = rig.InterfacePath(port);
  Handle device_handle, in, out;
  ASSERT_EQ(rig.Open(path, &device_handle), STATUS_SUCCESS);
  ASSERT_EQ(rig.Open(path + "\\PIPE00", &in), STATUS_SUCCESS);
  ASSERT_EQ(rig.Open(path + "\\PIPE01", &out), STATUS_SUCCESS);
  const std::vector<UCHAR> data = Bytes(100);
  const Result written = rig.Write(out, data.data(), 100);
  EXPECT_EQ(written.status, STATUS_SUCCESS);
  EXPECT_EQ(written.information, 100u);
  EXPECT_EQ(device->Written(kBulkOut), data);

  // A write of nothing goes to the bus as a transfer of 0 bytes.
  const Result empty = rig.Write(out, nullptr, 0);
  EXPECT_EQ(empty.status, STATUS_SUCCESS);
  EXPECT_EQ(empty.information, 0u);
  EXPECT_EQ(device->Written(kBulkOut).size(), 100u);

  UCHAR buffer[4];
  EXPECT_EQ(rig.Write(in, data.data(), 4).status, STATUS_INVALID_HANDLE);   // IN pipe
  EXPECT_EQ(rig.Read(out, buffer, 4).status, STATUS_INVALID_HANDLE);        // OUT pipe
  EXPECT_EQ(rig.Read(device_handle, buffer, 4).status, STATUS_INVALID_HANDLE);  // no pipe
  wdm::ClearAssertionFailures();
  rig.Close(device_handle);
  rig.Close(in);
  rig.Close(out);
  ExpectCleanShutdown(rig);
}

TEST(Pipes, ADelayedWriteCompletesOnThePlatformClock) {
  testing_kit::VirtualTime time;
  Rig rig;
  auto device = BulkDevice();
  device->SetOutDelay(kBulkOut, 250);
  const int port = rig.Plug(device);
  Handle out;
  ASSERT_EQ(rig.Open(rig.InterfacePath(port) + "\\PIPE01", &out), STATUS_SUCCESS);
  const UCHAR data[2] = {9, 8};
  const std::uint64_t start = time.Now();
  Result result{};
  wdm::RunInVirtualTime(time.clock(), [&] { result = rig.Write(out, data, 2); });
  EXPECT_EQ(result.status, STATUS_SUCCESS);
  EXPECT_EQ(result.information, 2u);
  EXPECT_EQ(time.Now() - start, 250u);
  rig.Close(out);
  ExpectCleanShutdown(rig);
}

TEST(Pipes, CancellingAPendingReadCompletesItAsCancelled) {
  Rig rig;
  auto device = BulkDevice();
  const int port = rig.Plug(device);
  Handle in;
  ASSERT_EQ(rig.Open(rig.InterfacePath(port) + "\\PIPE00", &in), STATUS_SUCCESS);
  UCHAR buffer[8];
  auto read = rig.ReadAsync(in, buffer, sizeof buffer);
  rig.Cancel(in);
  EXPECT_EQ(read->Wait().status, STATUS_CANCELLED);
  EXPECT_EQ(rig.bus().TransfersInProgress(), 0u);
  // The pipe takes the next read.
  device->QueueIn(kBulkIn, {5});
  EXPECT_EQ(rig.Read(in, buffer, sizeof buffer).status, STATUS_SUCCESS);
  rig.Close(in);
  ExpectCleanShutdown(rig);
}

TEST(Pipes, PullingTheDeviceOutDuringAReadCompletesTheReadAndLeavesNothing) {
  for (const bool delayed : {false, true}) {
    SCOPED_TRACE(delayed ? "data on its way" : "waiting for data");
    testing_kit::VirtualTime time;
    Rig rig;
    auto device = BulkDevice();
    const int port = rig.Plug(device);
    const std::string path = rig.InterfacePath(port);
    Handle in;
    ASSERT_EQ(rig.Open(path + "\\PIPE00", &in), STATUS_SUCCESS);
    if (delayed) device->QueueIn(kBulkIn, {1, 2}, 1000);
    UCHAR buffer[8];
    auto read = rig.ReadAsync(in, buffer, sizeof buffer);
    rig.bus().Unplug(port);
    EXPECT_EQ(read->Wait().status, STATUS_DEVICE_NOT_CONNECTED);
    // The device is going: no new handle, and the open one fails its I/O.
    Handle again;
    EXPECT_EQ(rig.Open(path + "\\PIPE00", &again), STATUS_DELETE_PENDING);
    EXPECT_EQ(rig.Read(in, buffer, sizeof buffer).status, STATUS_DELETE_PENDING);
    // The removal waited for the last handle.
    EXPECT_TRUE(rig.machine().pnp().HasNode(rig.PhysicalDevice(port)));
    rig.Close(in);
    EXPECT_EQ(rig.PhysicalDevice(port), nullptr);
    EXPECT_EQ(wdm::DebugLines().back(), "DispatchPnP exit with ntStatus = 0x0");
    ExpectCleanShutdown(rig);
  }
}

TEST(Pipes, AHandleOpenedBeforeARestartIsStaleAfterIt) {
  Rig rig;
  auto device = BulkDevice();
  const int port = rig.Plug(device);
  const std::string path = rig.InterfacePath(port);
  Handle old_in;
  ASSERT_EQ(rig.Open(path + "\\PIPE00", &old_in), STATUS_SUCCESS);
  DEVICE_OBJECT* physical = rig.PhysicalDevice(port);
  ASSERT_EQ(rig.machine().pnp().StopDevice(physical), STATUS_SUCCESS);
  ASSERT_EQ(rig.machine().pnp().RestartDevice(physical), STATUS_SUCCESS);
  UCHAR buffer[8];
  // The old handle names a pipe of the selection the restart replaced.
  EXPECT_EQ(rig.Read(old_in, buffer, sizeof buffer).status, STATUS_INVALID_HANDLE);
  Handle new_in;
  ASSERT_EQ(rig.Open(path + "\\PIPE00", &new_in), STATUS_SUCCESS);
  device->QueueIn(kBulkIn, {3});
  EXPECT_EQ(rig.Read(new_in, buffer, sizeof buffer).status, STATUS_SUCCESS);
  rig.Close(old_in);
  rig.Close(new_in);
  ExpectCleanShutdown(rig);
}

}  // namespace
}  // namespace kernova_testing
