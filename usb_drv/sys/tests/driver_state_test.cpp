// The driver seen from inside the machine: its records after a start, the
// pending-request count, bulk transfers by control code with their data
// (direct-method data the win layer's transport does not carry forth), and
// the check that submission runs at PASSIVE_LEVEL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/wdm/debug_output.h"
#include "platform/wdm/verifier.h"
#include "usb_drv/sys/tests/kernova_rig.h"
#include "usb_drv/sys/tests/rig_checks.h"
#include "usb_drv/sys/usb_drv.h"
#include "usb_drv/sys/usb_ioctl.h"

namespace kernova_testing {
namespace {

using ::testing::ElementsAre;

// The function device on top of the port's stack, referenced while it lives.
class TopDevice {
 public:
  TopDevice(Rig& rig, int port) : device_(IoGetAttachedDeviceReference(rig.PhysicalDevice(port))) {}
  ~TopDevice() { ObDereferenceObject(device_); }
  DEVICE_OBJECT* get() const { return device_; }
  const DEVICE_EXTENSION& pdx() const { return *ExtensionOf(device_); }

 private:
  DEVICE_OBJECT* device_;
};

TEST(DriverState, AStartedDeviceHoldsOnlyItsOwnReferenceWhenIdle) {
  Rig rig;
  const int port = rig.Plug(BulkDevice());
  KernelHandle control;
  ASSERT_EQ(rig.Open(rig.MachinePath(port), &control), STATUS_SUCCESS);
  UCHAR version[3];
  ASSERT_EQ(rig.Ioctl(control, IOCTL_GET_DRIVER_VERSION, nullptr, 0, version, 3).status, STATUS_SUCCESS);
  {
    TopDevice top(rig, port);
    const DEVICE_EXTENSION& pdx = top.pdx();
    EXPECT_EQ(pdx.PnPstate, eStarted);
    EXPECT_EQ(pdx.PipeCount, 2u);
    EXPECT_EQ(pdx.CurrentConfigIndex, 0u);
    EXPECT_EQ(pdx.CurrentInterfaceIndex, 0u);
    EXPECT_EQ(pdx.PipeTable[0].bRead, 1);
    EXPECT_EQ(pdx.PipeTable[1].bRead, 0);
    EXPECT_EQ(pdx.PipeTable[1].PipeIndex, 1u);
    EXPECT_STREQ(pdx.PipeTable[1].Tag, "USB_DRV");
    EXPECT_EQ(pdx.MaxTransfer, 65536u);
    EXPECT_TRUE(pdx.DeviceCapabilities.SurpriseRemovalOK);
    EXPECT_EQ(top.get()->Flags & (DO_POWER_PAGABLE | DO_DIRECT_IO | DO_DEVICE_INITIALIZING),
              DO_POWER_PAGABLE | DO_DIRECT_IO);
    // Every request that finished gave its count back; the stop event has
    // been set since the count first fell to 1.
    EXPECT_EQ(pdx.PendingIoCount, 1);
    EXPECT_EQ(KeReadStateEvent(const_cast<KEVENT*>(&pdx.StopEvent)), 1);
    EXPECT_EQ(KeReadStateEvent(const_cast<KEVENT*>(&pdx.RemoveEvent)), 0);
  }
  rig.Close(control);
  ExpectCleanShutdown(rig);
}

TEST(DriverState, AnInterfaceWithoutEndpointsHasNoPipeTable) {
  Rig rig;
  auto device = std::make_shared<wdm::SimUsbDevice>(
      wdm::DeviceDescriptorBytes(5, 0x1A5),
      std::vector<std::vector<UCHAR>>{wdm::ConfigurationBuilder().Interface(0, 0, 0).Build()});
  NTSTATUS arrival;
  const int port = rig.Plug(device, &arrival);
  ASSERT_EQ(arrival, STATUS_SUCCESS);
  {
    TopDevice top(rig, port);
    EXPECT_EQ(top.pdx().PipeCount, 0u);
    EXPECT_EQ(top.pdx().PipeTable, nullptr);
  }
  ExpectCleanShutdown(rig);
}

TEST(DriverState, BulkTransfersByControlCodeMoveTheirData) {
  Rig rig;
  auto device = BulkDevice();
  const int port = rig.Plug(device);
  KernelHandle control;
  ASSERT_EQ(rig.Open(rig.MachinePath(port), &control), STATUS_SUCCESS);
  // The data of a write by control code is in the output buffer (out direct).
  UCHAR data[5] = {1, 2, 3, 4, 5};
  ULONG pipe = 1;
  Result written = rig.Ioctl(control, IOCTL_BULK_WRITE, &pipe, 4, data, 5);
  EXPECT_EQ(written.status, STATUS_SUCCESS);
  EXPECT_EQ(written.information, 5u);
  EXPECT_THAT(device->Written(kBulkOut), ElementsAre(1, 2, 3, 4, 5));
  device->QueueIn(kBulkIn, {9, 8, 7});
  UCHAR read[16] = {};
  pipe = 0;
  const Result result = rig.Ioctl(control, IOCTL_BULK_READ, &pipe, 4, read, sizeof read);
  EXPECT_EQ(result.status, STATUS_SUCCESS);
  EXPECT_EQ(result.information, 3u);
  EXPECT_EQ(read[0], 9);
  // A host-to-device class request takes its data from the output buffer too.
  std::vector<UCHAR> received;
  device->SetControlHandler([&](const wdm::UsbSetupPacket&, std::span<const UCHAR> host_data) {
    received.assign(host_data.begin(), host_data.end());
    return wdm::ControlAnswer{};
  });
  VendorOrClassRequestRecord record = {};
  record.RequestType = 1;  // class, to the device, host to device
  UCHAR payload[2] = {0x5A, 0xA5};
  EXPECT_EQ(rig.Ioctl(control, IOCTL_VENDOR_OR_CLASS_REQUEST, &record, sizeof record, payload, 2).status,
            STATUS_SUCCESS);
  EXPECT_THAT(received, ElementsAre(0x5A, 0xA5));
  rig.Close(control);
  ExpectCleanShutdown(rig);
}

TEST(DriverState, SubmittingAboveApcLevelIsReportedAsTheDriverSays) {
  Rig rig;
  const int port = rig.Plug(BulkDevice());
  {
    TopDevice top(rig, port);
    URB urb = {};
    USB_DEVICE_DESCRIPTOR descriptor;
    UsbBuildGetDescriptorRequest(&urb, sizeof(URB_CONTROL_DESCRIPTOR_REQUEST), USB_DEVICE_DESCRIPTOR_TYPE, 0, 0,
                                 &descriptor, nullptr, sizeof descriptor, nullptr);
    wdm::ClearDebugOutput();
    KIRQL irql;
    KeRaiseIrql(DISPATCH_LEVEL, &irql);
    EXPECT_EQ(CallUSBD(top.get(), &urb), STATUS_SUCCESS);  // the bus answers at once, so the wait ends
    KeLowerIrql(irql);
    const std::vector<std::string> lines = wdm::DebugLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "EX: Pageable code called at IRQL 2"), lines.end());
    EXPECT_EQ(wdm::AssertionFailures().size(), 2u);  // "FALSE" and "KeGetCurrentIrql() == 0"
    // The verifier adds the wait above APC_LEVEL a kernel would not survive.
    EXPECT_EQ(wdm::DriverFaults().size(), 1u);
    wdm::ClearAssertionFailures();
    wdm::ClearDriverFaults();
  }
  ExpectCleanShutdown(rig);
}

}  // namespace
}  // namespace kernova_testing
