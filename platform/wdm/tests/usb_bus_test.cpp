// The simulated USB bus on its own: request blocks sent straight to a
// device's physical device object, as a function driver would send them.
// Transfers that finish at once complete inside the call; waiting, delayed and
// cancelled ones complete later on the bus's thread at DISPATCH_LEVEL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/wdm/machine.h"
#include "platform/wdm/time_runner.h"
#include "platform/wdm/usb_bus.h"
#include "platform/wdm/usb_descriptors.h"
#include "platform/wdm/verifier.h"
#include "platform/wdm/wdm.h"
#include "testing/message_pump.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A driver that takes no device: the bus's device object stays alone, and the
// test talks to it directly.
NTSTATUS BystanderEntry(DRIVER_OBJECT* driver, UNICODE_STRING*) {
  // Refusing every device makes Plug report STATUS_NOT_SUPPORTED, which SetUp expects, and no
  // function device is attached above the bus's own.
  driver->DriverExtension->AddDevice = [](DRIVER_OBJECT*, DEVICE_OBJECT*) { return STATUS_NOT_SUPPORTED; };
  return STATUS_SUCCESS;
}

// One request block on its way through the bus, with its own IRP.
class Submission {
 public:
  // The constructor sends the request, and the completion routine may run before IoCallDriver
  // returns. Everything that routine touches is therefore set up first. The routine keeps `this`,
  // so the object must stay at its address, and the URB must live until the request is done.
  Submission(DEVICE_OBJECT* target, URB* urb) : irp_(IoAllocateIrp(target->StackSize, FALSE)) {
    KeInitializeEvent(&done_, NotificationEvent, FALSE);
    // The test stands above the whole device stack, so the parameters go into the next location,
    // the one the target will see as its current.
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp_);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->Parameters.Others.Argument1 = urb;
    // The three TRUE values ask for the routine on success, error and cancel. Were one missing,
    // such an ending would never set the event and the waits would hang.
    IoSetCompletionRoutine(irp_, Completed, this, TRUE, TRUE, TRUE);
    returned_ = IoCallDriver(target, irp_);
  }
  // The bus may still own the IRP and the routine still writes into this object, so both must wait
  // for completion. Destroying a request that nothing will finish blocks for ever.
  ~Submission() {
    KeWaitForSingleObject(&done_, Executive, KernelMode, FALSE, nullptr);
    IoFreeIrp(irp_);
  }
  NTSTATUS returned() const { return returned_; }
  bool done() { return KeReadStateEvent(&done_) != 0; }
  NTSTATUS Wait() {
    KeWaitForSingleObject(&done_, Executive, KernelMode, FALSE, nullptr);
    return status_;
  }
  KIRQL completion_irql() const { return irql_; }
  IRP* irp() { return irp_; }

 private:
  static NTSTATUS Completed(DEVICE_OBJECT*, IRP* irp, PVOID context) {
    auto* self = static_cast<Submission*>(context);
    self->status_ = irp->IoStatus.Status;
    self->irql_ = KeGetCurrentIrql();
    // The status and IRQL are stored before the event is set, because a waiter may read them as
    // soon as it wakes.
    KeSetEvent(&self->done_, IO_NO_INCREMENT, FALSE);
    // This stops the I/O manager's further work on the IRP and leaves it with the Submission,
    // whose destructor frees it.
    return STATUS_MORE_PROCESSING_REQUIRED;
  }
  IRP* irp_;
  KEVENT done_;
  NTSTATUS returned_ = STATUS_PENDING;
  NTSTATUS status_ = STATUS_PENDING;
  KIRQL irql_ = PASSIVE_LEVEL;
};

class UsbBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wdm::ClearDriverFaults();
    ASSERT_EQ(machine_.LoadDriver("Bystander", BystanderEntry, &driver_), STATUS_SUCCESS);
    bus_ = std::make_unique<wdm::UsbBus>(machine_, driver_);
    // The fixture keeps its own copy of the bytes the device is given, because Configure parses
    // them again to build its request.
    configuration_ = wdm::BulkPairConfiguration(0x81, 0x02);
    device_ = std::make_shared<wdm::SimUsbDevice>(wdm::DeviceDescriptorBytes(0x1234, 0x5678),
                                                  std::vector<std::vector<UCHAR>>{configuration_});
    device_->SetString(1, u"Quorveld");
    NTSTATUS arrival;
    port_ = bus_->Plug(device_, &arrival);
    EXPECT_EQ(arrival, STATUS_NOT_SUPPORTED);  // the bystander took no device
    pdo_ = bus_->PhysicalDevice(port_);
  }
  void TearDown() override {
    // The device goes before its driver is unloaded. Afterwards no pool block may be left and no
    // fault recorded, so a driver rule broken anywhere in a test fails it here.
    bus_.reset();
    EXPECT_EQ(machine_.UnloadDriver(driver_), 0u);
    EXPECT_THAT(wdm::DriverFaults(), IsEmpty());
  }

  // Selects the configuration; the pipe handles of IN 0x81 and OUT 0x02.
  void Configure(USBD_PIPE_HANDLE* in, USBD_PIPE_HANDLE* out) {
    auto* configuration = reinterpret_cast<PUSB_CONFIGURATION_DESCRIPTOR>(configuration_.data());
    // The zeroed second entry ends the list. The -1 arguments below match anything, so the first
    // interface in the configuration is taken.
    USBD_INTERFACE_LIST_ENTRY list[2] = {};
    list[0].InterfaceDescriptor = USBD_ParseConfigurationDescriptorEx(configuration, configuration, -1, -1, -1, -1, -1);
    // The request is allocated from the pool, and list[0].Interface is set to point into it. The
    // pipe handles must therefore be copied out before it is freed.
    PURB urb = USBD_CreateConfigurationRequestEx(configuration, list);
    Submission select(pdo_, urb);
    ASSERT_EQ(select.Wait(), STATUS_SUCCESS);
    EXPECT_NE(urb->UrbSelectConfiguration.ConfigurationHandle, 0u);
    // Pipes is declared with one element, so the second pipe is reached by its byte offset: a
    // 16-byte head and one 20-byte entry make 36. The check on the count comes first, since that
    // entry exists only with two pipes.
    ASSERT_EQ(list[0].Interface->NumberOfPipes, 2u);
    *in = list[0].Interface->Pipes[0].PipeHandle;
    *out = reinterpret_cast<USBD_PIPE_INFORMATION*>(reinterpret_cast<PUCHAR>(list[0].Interface) + 36)->PipeHandle;
    ExFreePool(urb);
  }

  // Reads allow short transfers, so 3 bytes arriving for a request of 8 count as success. Writes
  // pass no flags. The buffer may be null when the caller supplies an MDL afterwards.
  static URB Bulk(USBD_PIPE_HANDLE pipe, void* buffer, ULONG length, bool in) {
    URB urb = {};
    UsbBuildInterruptOrBulkTransferRequest(&urb, sizeof(URB_BULK_OR_INTERRUPT_TRANSFER), pipe, buffer, nullptr, length,
                                           in ? USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK : 0, nullptr);
    return urb;
  }

  wdm::Machine machine_;
  wdm::LoadedDriver* driver_ = nullptr;
  std::unique_ptr<wdm::UsbBus> bus_;
  std::vector<UCHAR> configuration_;
  std::shared_ptr<wdm::SimUsbDevice> device_;
  int port_ = 0;
  DEVICE_OBJECT* pdo_ = nullptr;
};

// The lengths moved follow from the descriptors: 18 bytes for the device, 9 + 9 + 7 + 7 = 32 for
// the whole configuration, and 2 + 8 * 2 = 18 for the string of eight letters. Asking for less, as
// with 9, cuts the answer off.
TEST_F(UsbBusTest, DescriptorsAreServedUpToTheLengthAskedFor) {
  const struct {
    UCHAR type, index;
    ULONG asked;
    NTSTATUS status;
    ULONG moved;
  } kCases[] = {
      {USB_DEVICE_DESCRIPTOR_TYPE, 0, 64, STATUS_SUCCESS, 18},
      {USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 9, STATUS_SUCCESS, 9},
      {USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 255, STATUS_SUCCESS, 32},
      {USB_STRING_DESCRIPTOR_TYPE, 1, 255, STATUS_SUCCESS, 18},
      {USB_CONFIGURATION_DESCRIPTOR_TYPE, 1, 255, STATUS_UNSUCCESSFUL, 0},  // the device stalls: none there
  };
  for (const auto& c : kCases) {
    // Type and index make one number for the trace: configuration descriptor 1 shows as 21.
    SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.index);
    UCHAR buffer[255] = {};
    URB urb = {};
    UsbBuildGetDescriptorRequest(&urb, sizeof(URB_CONTROL_DESCRIPTOR_REQUEST), c.type, c.index, 0x409, buffer, nullptr,
                                 c.asked, nullptr);
    Submission submission(pdo_, &urb);
    EXPECT_EQ(submission.returned(), c.status);  // at once, inside the call
    EXPECT_EQ(submission.Wait(), c.status);
    // PASSIVE_LEVEL shows that the request was completed on the caller's path. The bus thread
    // would have completed it at DISPATCH_LEVEL.
    EXPECT_EQ(submission.completion_irql(), PASSIVE_LEVEL);
    if (c.status == STATUS_SUCCESS) {
      EXPECT_EQ(urb.UrbControlDescriptorRequest.TransferBufferLength, c.moved);
      // The second byte of a USB descriptor is its type, so this proves that the right one was
      // copied.
      EXPECT_EQ(buffer[1], c.type);
    } else {
      EXPECT_EQ(urb.UrbHeader.Status, USBD_STATUS_STALL_PID);
    }
  }
}

TEST_F(UsbBusTest, AnInTransferWaitsForDataAndCompletesOnTheBusThread) {
  USBD_PIPE_HANDLE in, out;
  Configure(&in, &out);
  UCHAR buffer[8] = {};
  URB urb = Bulk(in, buffer, sizeof buffer, true);
  // Declared after the URB and the buffer, so it is destroyed first, and its destructor waits
  // before either of them goes away.
  Submission submission(pdo_, &urb);
  EXPECT_EQ(submission.returned(), STATUS_PENDING);
  EXPECT_EQ(bus_->TransfersInProgress(), 1u);
  // Queueing data finishes the transfer that is already waiting. The URB's length then drops from
  // the 8 bytes asked for to the 3 that came.
  device_->QueueIn(0x81, {7, 8, 9});
  EXPECT_EQ(submission.Wait(), STATUS_SUCCESS);
  EXPECT_EQ(submission.completion_irql(), DISPATCH_LEVEL);
  EXPECT_EQ(urb.UrbBulkOrInterruptTransfer.TransferBufferLength, 3u);
  EXPECT_THAT(std::vector<UCHAR>(buffer, buffer + 3), ElementsAre(7, 8, 9));
}

TEST_F(UsbBusTest, ADelayedTransferCompletesWhenThePlatformClockReachesIt) {
  testing_kit::VirtualTime time;
  USBD_PIPE_HANDLE in, out;
  Configure(&in, &out);
  device_->QueueIn(0x81, {1}, 1500);
  UCHAR buffer[4];
  URB urb = Bulk(in, buffer, sizeof buffer, true);
  const std::uint64_t start = time.Now();
  NTSTATUS status = STATUS_PENDING;
  std::unique_ptr<Submission> submission;
  // The request is both sent and awaited inside this call, so the 1500 milliseconds pass on the
  // virtual clock. The pointer is declared outside so that the Submission outlives the lambda.
  wdm::RunInVirtualTime(time.clock(), [&] {
    submission = std::make_unique<Submission>(pdo_, &urb);
    status = submission->Wait();
  });
  EXPECT_EQ(status, STATUS_SUCCESS);
  EXPECT_EQ(time.Now() - start, 1500u);
}

TEST_F(UsbBusTest, ACancelledTransferCompletesLaterAsCancelled) {
  USBD_PIPE_HANDLE in, out;
  Configure(&in, &out);
  UCHAR buffer[4];
  URB urb = Bulk(in, buffer, sizeof buffer, true);
  Submission submission(pdo_, &urb);
  ASSERT_EQ(submission.returned(), STATUS_PENDING);
  // TRUE means that a cancel routine was found and called. It does not mean that the request has
  // completed, which is why the wait follows.
  EXPECT_TRUE(IoCancelIrp(submission.irp()));
  EXPECT_EQ(submission.Wait(), STATUS_CANCELLED);
  EXPECT_EQ(submission.completion_irql(), DISPATCH_LEVEL);  // the bus thread, not the cancel call
  EXPECT_EQ(urb.UrbHeader.Status, USBD_STATUS_CANCELED);
  EXPECT_EQ(bus_->TransfersInProgress(), 0u);
}

TEST_F(UsbBusTest, AStalledEndpointFailsUntilItsPipeIsReset) {
  USBD_PIPE_HANDLE in, out;
  Configure(&in, &out);
  device_->Stall(0x02);
  UCHAR data[2] = {1, 2};
  URB write = Bulk(out, data, 2, false);
  // The temporary Submission is destroyed at the end of this statement, and its destructor waits.
  // The URB's status is therefore final on the next line.
  EXPECT_EQ(Submission(pdo_, &write).returned(), STATUS_UNSUCCESSFUL);
  EXPECT_EQ(write.UrbHeader.Status, USBD_STATUS_STALL_PID);
  URB reset = {};
  reset.UrbHeader.Length = sizeof(URB_PIPE_REQUEST);
  reset.UrbHeader.Function = URB_FUNCTION_RESET_PIPE;
  reset.UrbPipeRequest.PipeHandle = out;
  EXPECT_EQ(Submission(pdo_, &reset).returned(), STATUS_SUCCESS);
  // The request is built anew because the failed attempt wrote its result into the block.
  write = Bulk(out, data, 2, false);
  EXPECT_EQ(Submission(pdo_, &write).returned(), STATUS_SUCCESS);
  // Only the attempt after the reset reached the device. Had the stalled one been recorded too,
  // the bytes would be 1, 2, 1, 2.
  EXPECT_THAT(device_->Written(0x02), ElementsAre(1, 2));
  EXPECT_EQ(device_->PipeResets(0x02), 1);
}

TEST_F(UsbBusTest, RequestBlocksThatDoNotFitTheirPipeOrBufferAreRefused) {
  USBD_PIPE_HANDLE in, out;
  Configure(&in, &out);
  UCHAR buffer[8];
  URB unknown_pipe = Bulk(0xDEAD, buffer, 8, true);
  EXPECT_EQ(Submission(pdo_, &unknown_pipe).returned(), STATUS_INVALID_PARAMETER);
  EXPECT_EQ(unknown_pipe.UrbHeader.Status, USBD_STATUS_INVALID_PIPE_HANDLE);
  // The length is one byte over the limit while the buffer has only 8, so the bus must refuse the
  // request before it moves any data.
  URB too_long = Bulk(in, buffer, USBD_DEFAULT_MAXIMUM_TRANSFER_SIZE + 1, true);
  EXPECT_EQ(Submission(pdo_, &too_long).returned(), STATUS_INVALID_PARAMETER);
  // A buffer descriptor list shorter than the transfer.
  MDL* mdl = IoAllocateMdl(buffer, 4, FALSE, FALSE, nullptr);
  // The plain buffer is null, so the MDL alone describes the memory: 4 bytes against a transfer of
  // 8. The Submission has ended before the MDL is freed.
  URB short_list = Bulk(in, nullptr, 8, true);
  short_list.UrbBulkOrInterruptTransfer.TransferBufferMDL = mdl;
  EXPECT_EQ(Submission(pdo_, &short_list).returned(), STATUS_INVALID_PARAMETER);
  IoFreeMdl(mdl);
  URB truncated = Bulk(in, buffer, 8, true);
  truncated.UrbHeader.Length = 20;  // shorter than its function's block
  EXPECT_EQ(Submission(pdo_, &truncated).returned(), STATUS_INVALID_PARAMETER);
  EXPECT_EQ(bus_->TransfersInProgress(), 0u);
}

TEST_F(UsbBusTest, PullingTheDeviceOutFailsWhatWaitsAndWhatComes) {
  USBD_PIPE_HANDLE in, out;
  Configure(&in, &out);
  UCHAR buffer[4];
  URB urb = Bulk(in, buffer, sizeof buffer, true);
  // Held by pointer so that the test can end this Submission itself, before it sends the later
  // request.
  auto waiting = std::make_unique<Submission>(pdo_, &urb);
  ASSERT_EQ(waiting->returned(), STATUS_PENDING);
  // The port reports the device until it goes.
  ULONG port_status = 0;
  KEVENT event;
  KeInitializeEvent(&event, NotificationEvent, FALSE);
  IO_STATUS_BLOCK io_status{};
  // An IRP built this way is freed by the I/O manager when it completes, so the test does not free
  // it. The result comes back through Argument1 rather than an output buffer, which is why the
  // lengths are 0.
  IRP* irp = IoBuildDeviceIoControlRequest(IOCTL_INTERNAL_USB_GET_PORT_STATUS, pdo_, nullptr, 0, nullptr, 0, TRUE,
                                           &event, &io_status);
  IoGetNextIrpStackLocation(irp)->Parameters.Others.Argument1 = &port_status;
  EXPECT_EQ(IoCallDriver(pdo_, irp), STATUS_SUCCESS);
  EXPECT_EQ(port_status, USBD_PORT_ENABLED | USBD_PORT_CONNECTED);

  // Pulled out while the test still holds a reference to its device object.
  ObReferenceObject(pdo_);
  // The reference taken above keeps the device object's memory valid after the device is gone. The
  // later request is still sent to it, so the reference is given up only after that.
  bus_->Unplug(port_);
  // Nothing was queued for this read, so the unplugging is what ends it, with the same status that
  // a request sent afterwards gets at once.
  EXPECT_EQ(waiting->Wait(), STATUS_DEVICE_NOT_CONNECTED);
  EXPECT_EQ(urb.UrbHeader.Status, USBD_STATUS_DEVICE_GONE);
  waiting.reset();
  URB later = Bulk(in, buffer, sizeof buffer, true);
  EXPECT_EQ(Submission(pdo_, &later).returned(), STATUS_DEVICE_NOT_CONNECTED);
  ObDereferenceObject(pdo_);
}

}  // namespace
