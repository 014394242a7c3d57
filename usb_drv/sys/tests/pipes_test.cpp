// Pipes through the user-mode path: which pipe a file name opens, reads and
// writes with their limits, one transfer per pipe, cancellation, a device
// pulled out during a read, and handles that outlive a restart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

#include "platform/wdm/debug_output.h"
#include "platform/wdm/time_runner.h"
#include "platform/wdm/verifier.h"
#include "testing/message_pump.h"
#include "usb_drv/sys/tests/kernova_rig.h"
#include "usb_drv/sys/tests/rig_checks.h"
#include "usb_drv/sys/tests/user_mode.h"
#include "usb_drv/sys/usb_ioctl.h"

namespace kernova_testing {
namespace {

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
    ULONG status;
    int pipe;  // the pipe opened: its endpoint is 0x81 + pipe; -1 for none
  } kCases[] = {
      {"\\PIPE00", 0, 0},
      {"\\PIPE03X", 0, 3},  // text after the number is skipped
      {"\\7A12", 0, 12},    // only the last run of digits counts
      {"\\pipe3", 0, 3},
      {"\\PIPE13", 0xC000000D, -1},  // one past the last pipe
      {"\\PIPE", 0xC000000D, -1},
      {"\\PIPE99999999999", 0xC000000D, -1},  // too many digits to be a pipe
      {"", 0, -1},                            // the device itself
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DeviceHandle handle;
    ASSERT_EQ(handle.Open(path + c.name), ErrorOf(c.status));
    if (c.status) continue;
    UCHAR data[8] = {};
    if (c.pipe < 0) {
      // Reading needs a pipe.
      EXPECT_EQ(Read(handle.get(), data, sizeof data).error, ErrorOf(0xC0000008));
    } else {
      const UCHAR endpoint = static_cast<UCHAR>(0x81 + c.pipe);
      device->QueueIn(endpoint, {endpoint});
      const Outcome read = Read(handle.get(), data, sizeof data);
      EXPECT_EQ(read.error, ERROR_SUCCESS);
      EXPECT_EQ(read.bytes, 1u);
      EXPECT_EQ(data[0], endpoint);
    }
  }
  // A pipe number past the table, and a read without a pipe, are also failed
  // debug checks (reported, nothing else).
  const std::vector<std::string> checks = wdm::AssertionFailures();
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[0].rfind("uval < pdx->PipeCount (usb_file.cpp:", 0), 0u) << checks[0];
  EXPECT_EQ(checks[1].rfind("pOurPipeInfo != ((void*)0) (usb_file_simple.cpp:", 0), 0u) << checks[1];
  wdm::ClearAssertionFailures();

  // On an interface with one pipe, pipe 1 does not exist.
  const int single = rig.Plug(DeviceWithInPipes(1));
  DeviceHandle handle;
  EXPECT_EQ(handle.Open(rig.InterfacePath(single) + "\\PIPE01"), ErrorOf(0xC000000D));
  EXPECT_EQ(handle.Open(rig.InterfacePath(single) + "\\PIPE00"), ERROR_SUCCESS);
  handle.Close();
  wdm::ClearAssertionFailures();
  ExpectCleanShutdown(rig);
}

TEST(Pipes, AReadMayTakeUpToMaxTransferBytes) {
  Rig rig;
  auto device = BulkDevice();
  const int port = rig.Plug(device);
  DeviceHandle in;
  ASSERT_EQ(in.Open(rig.InterfacePath(port) + "\\PIPE00"), ERROR_SUCCESS);
  std::vector<UCHAR> buffer(65537);
  EXPECT_EQ(Read(in.get(), buffer.data(), 65537).error, ErrorOf(0xC000000D));
  EXPECT_EQ(rig.TransfersInProgress(), 0u);

  OverlappedRead read(in.get(), buffer.data(), 65536);
  rig.Settle();
  EXPECT_TRUE(read.pending());
  device->QueueIn(kBulkIn, Bytes(65536, 7));
  const Outcome result = read.Wait();
  EXPECT_EQ(result.error, ERROR_SUCCESS);
  EXPECT_EQ(result.bytes, 65536u);
  EXPECT_EQ(buffer[0], 7);
  EXPECT_EQ(buffer[65535], static_cast<UCHAR>(7 + 65535));
  in.Close();
  ExpectCleanShutdown(rig);
}

// Whether the bus holds `count` transfers once the requests made so far have
// reached the driver.
bool BusHolds(Rig& rig, std::size_t count) {
  rig.Settle();
  return rig.TransfersInProgress() == count;
}

TEST(Pipes, OneTransferAtATimePerPipe) {
  Rig rig;
  auto device = BulkDevice();
  const int port = rig.Plug(device);
  DeviceHandle first, second;
  ASSERT_EQ(first.Open(rig.InterfacePath(port) + "\\PIPE00"), ERROR_SUCCESS);
  ASSERT_EQ(second.Open(rig.InterfacePath(port) + "\\PIPE00"), ERROR_SUCCESS);
  UCHAR a[16], b[16], c[16];
  OverlappedRead pending(first.get(), a, sizeof a);
  ASSERT_TRUE(BusHolds(rig, 1));
  // Busy, also from another handle on the pipe: refused at once (0x80000011).
  EXPECT_EQ(Read(second.get(), b, sizeof b).error, ErrorOf(0x80000011));
  EXPECT_EQ(Read(first.get(), b, sizeof b).error, ErrorOf(0x80000011));
  EXPECT_TRUE(pending.pending());
  device->QueueIn(kBulkIn, {1, 2, 3});  // a short read: fewer bytes than asked
  const Outcome result = pending.Wait();
  EXPECT_EQ(result.error, ERROR_SUCCESS);
  EXPECT_EQ(result.bytes, 3u);
  // The pipe is free again.
  device->QueueIn(kBulkIn, {4});
  EXPECT_EQ(Read(second.get(), c, sizeof c).bytes, 1u);
  first.Close();
  second.Close();
  ExpectCleanShutdown(rig);
}

TEST(Pipes, WritesReachTheDeviceAndHandlesOnlyMoveDataTheirWay) {
  Rig rig;
  auto device = BulkDevice();
  const int port = rig.Plug(device);
  const std::string path = rig.InterfacePath(port);
  DeviceHandle control, in, out;
  ASSERT_EQ(control.Open(path), ERROR_SUCCESS);
  ASSERT_EQ(in.Open(path + "\\PIPE00"), ERROR_SUCCESS);
  ASSERT_EQ(out.Open(path + "\\PIPE01"), ERROR_SUCCESS);
  const std::vector<UCHAR> data = Bytes(100);
  const Outcome written = Write(out.get(), data.data(), 100);
  EXPECT_EQ(written.error, ERROR_SUCCESS);
  EXPECT_EQ(written.bytes, 100u);
  EXPECT_EQ(device->Written(kBulkOut), data);

  // A write of nothing goes to the bus as a transfer of 0 bytes.
  const Outcome empty = Write(out.get(), data.data(), 0);
  EXPECT_EQ(empty.error, ERROR_SUCCESS);
  EXPECT_EQ(empty.bytes, 0u);
  EXPECT_EQ(device->Written(kBulkOut).size(), 100u);

  UCHAR buffer[4];
  EXPECT_EQ(Write(in.get(), data.data(), 4).error, ErrorOf(0xC0000008));  // IN pipe
  EXPECT_EQ(Read(out.get(), buffer, 4).error, ErrorOf(0xC0000008));       // OUT pipe
  EXPECT_EQ(Read(control.get(), buffer, 4).error, ErrorOf(0xC0000008));   // no pipe
  wdm::ClearAssertionFailures();
  control.Close();
  in.Close();
  out.Close();
  ExpectCleanShutdown(rig);
}

TEST(Pipes, ADelayedWriteCompletesOnThePlatformClock) {
  testing_kit::VirtualTime time;
  Rig rig;
  auto device = BulkDevice();
  device->SetOutDelay(kBulkOut, 250);
  const int port = rig.Plug(device);
  DeviceHandle out;
  ASSERT_EQ(out.Open(rig.InterfacePath(port) + "\\PIPE01"), ERROR_SUCCESS);
  const UCHAR data[2] = {9, 8};
  const std::uint64_t start = time.Now();
  Outcome result{};
  wdm::RunInVirtualTime(time.clock(), [&] { result = Write(out.get(), data, 2); });
  EXPECT_EQ(result.error, ERROR_SUCCESS);
  EXPECT_EQ(result.bytes, 2u);
  EXPECT_EQ(time.Now() - start, 250u);
  out.Close();
  ExpectCleanShutdown(rig);
}

TEST(Pipes, CancellingAPendingReadCompletesItAsCancelled) {
  Rig rig;
  auto device = BulkDevice();
  const int port = rig.Plug(device);
  DeviceHandle in;
  ASSERT_EQ(in.Open(rig.InterfacePath(port) + "\\PIPE00"), ERROR_SUCCESS);
  UCHAR buffer[8];
  {
    OverlappedRead read(in.get(), buffer, sizeof buffer);
    ASSERT_TRUE(BusHolds(rig, 1));
    EXPECT_TRUE(CancelIo(in.get()));
    EXPECT_EQ(read.Wait().error, ErrorOf(0xC0000120));
  }
  EXPECT_TRUE(BusHolds(rig, 0));
  // The pipe takes the next read.
  device->QueueIn(kBulkIn, {5});
  EXPECT_EQ(Read(in.get(), buffer, sizeof buffer).error, ERROR_SUCCESS);
  in.Close();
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
    DeviceHandle in;
    ASSERT_EQ(in.Open(path + "\\PIPE00"), ERROR_SUCCESS);
    if (delayed) device->QueueIn(kBulkIn, {1, 2}, 1000);
    UCHAR buffer[8];
    {
      OverlappedRead read(in.get(), buffer, sizeof buffer);
      ASSERT_TRUE(BusHolds(rig, 1));
      rig.Unplug(port);
      EXPECT_EQ(read.Wait().error, ErrorOf(0xC000009D));
    }
    // The device is going: no new handle, and the open one fails its I/O.
    DeviceHandle again;
    EXPECT_EQ(again.Open(path + "\\PIPE00"), ErrorOf(0xC0000056));
    EXPECT_EQ(Read(in.get(), buffer, sizeof buffer).error, ErrorOf(0xC0000056));
    // The removal waits for the last handle.
    EXPECT_TRUE(rig.HasNode(port));
    in.Close();
    rig.Settle();
    EXPECT_FALSE(rig.HasNode(port));
    EXPECT_EQ(rig.InterfacePath(port), "");
    ExpectCleanShutdown(rig);
  }
}

TEST(Pipes, AHandleOpenedBeforeARestartIsStaleAfterIt) {
  Rig rig;
  auto device = BulkDevice();
  const int port = rig.Plug(device);
  const std::string path = rig.InterfacePath(port);
  DeviceHandle old_in;
  ASSERT_EQ(old_in.Open(path + "\\PIPE00"), ERROR_SUCCESS);
  ASSERT_EQ(Hex(rig.StopDevice(port)), 0u);
  ASSERT_EQ(Hex(rig.RestartDevice(port)), 0u);
  UCHAR buffer[8];
  // The old handle names a pipe of the selection the restart replaced.
  EXPECT_EQ(Read(old_in.get(), buffer, sizeof buffer).error, ErrorOf(0xC0000008));
  DeviceHandle new_in;
  ASSERT_EQ(new_in.Open(path + "\\PIPE00"), ERROR_SUCCESS);
  device->QueueIn(kBulkIn, {3});
  EXPECT_EQ(Read(new_in.get(), buffer, sizeof buffer).error, ERROR_SUCCESS);
  old_in.Close();
  new_in.Close();
  ExpectCleanShutdown(rig);
}

}  // namespace
}  // namespace kernova_testing
