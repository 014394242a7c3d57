// IRPs through a stack of two device objects: completion routines run from
// the bottom up and one returning STATUS_MORE_PROCESSING_REQUIRED takes the
// IRP back; pending marks travel up; cancel routines; threaded device control
// requests; and the faults the verifier reports instead of crashing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/wdm/machine.h"
#include "platform/wdm/verifier.h"
#include "platform/wdm/wdm.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The lower device of the stack under test, for the dispatch routines.
DEVICE_OBJECT* lower_device = nullptr;

// Two device objects, `upper` attached above `lower`, of a driver whose
// dispatch routines the test chooses.
class StackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wdm::ClearDriverFaults();
    driver_ = machine_.CreateSystemDriver("stack");
    ASSERT_EQ(IoCreateDevice(driver_, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &lower_), STATUS_SUCCESS);
    ASSERT_EQ(IoCreateDevice(driver_, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &upper_), STATUS_SUCCESS);
    ASSERT_EQ(IoAttachDeviceToDeviceStack(upper_, lower_), lower_);
    lower_device = lower_;
    EXPECT_EQ(upper_->StackSize, 2);
    log().clear();
  }
  void TearDown() override {
    IoDetachDevice(lower_);
    IoDeleteDevice(upper_);
    IoDeleteDevice(lower_);
    wdm::ClearDriverFaults();
  }

  static std::vector<std::string>& log() {
    static std::vector<std::string> entries;
    return entries;
  }

  wdm::Machine machine_;
  DRIVER_OBJECT* driver_ = nullptr;
  DEVICE_OBJECT* lower_ = nullptr;
  DEVICE_OBJECT* upper_ = nullptr;
};

// The lower device completes what it gets with STATUS_SUCCESS and 7 bytes.
NTSTATUS CompleteAtOnce(DEVICE_OBJECT*, IRP* irp) {
  irp->IoStatus.Status = STATUS_SUCCESS;
  irp->IoStatus.Information = 7;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return STATUS_SUCCESS;
}

NTSTATUS NoteCompletion(DEVICE_OBJECT* device, IRP* irp, PVOID context) {
  auto* note = static_cast<std::vector<std::string>*>(context);
  note->push_back(std::string(device ? "device" : "no device") + (irp->PendingReturned ? " pending" : ""));
  return STATUS_SUCCESS;
}

NTSTATUS TakeBack(DEVICE_OBJECT*, IRP* irp, PVOID context) {
  static_cast<std::vector<std::string>*>(context)->push_back("taken back " + std::to_string(irp->IoStatus.Information));
  return STATUS_MORE_PROCESSING_REQUIRED;
}

// The upper device sets NoteCompletion and passes the IRP on.
NTSTATUS PassWithRoutine(DEVICE_OBJECT* device, IRP* irp) {
  IoCopyCurrentIrpStackLocationToNext(irp);
  IoSetCompletionRoutine(irp, NoteCompletion, irp->Tail.Overlay.DriverContext[0], TRUE, TRUE, TRUE);
  (void)device;
  return IoCallDriver(lower_device, irp);
}

TEST_F(StackTest, CompletionRoutinesRunUpwardsAndTheOwnerTakesTheIrpBack) {
  driver_->MajorFunction[IRP_MJ_DEVICE_CONTROL] = [](DEVICE_OBJECT* device, IRP* irp) {
    return device->AttachedDevice ? CompleteAtOnce(device, irp) : PassWithRoutine(device, irp);
  };
  std::vector<std::string> notes;
  IRP* irp = IoAllocateIrp(upper_->StackSize + 1, FALSE);  // one location for its owner
  irp->Tail.Overlay.DriverContext[0] = &notes;
  IoSetNextIrpStackLocation(irp);  // the owner's own location
  IoGetNextIrpStackLocation(irp)->MajorFunction = IRP_MJ_DEVICE_CONTROL;
  IoSetCompletionRoutine(irp, TakeBack, &notes, TRUE, TRUE, TRUE);
  EXPECT_EQ(IoCallDriver(upper_, irp), STATUS_SUCCESS);
  // The upper device's routine ran with its own device; the owner's last, with the result.
  EXPECT_THAT(notes, ElementsAre("device", "taken back 7"));
  IoFreeIrp(irp);  // back with its owner: no fault
  EXPECT_THAT(wdm::DriverFaults(), IsEmpty());
}

TEST_F(StackTest, APendingMarkTravelsUpThroughLocationsWithoutRoutines) {
  static IRP* held = nullptr;
  driver_->MajorFunction[IRP_MJ_READ] = [](DEVICE_OBJECT* device, IRP* irp) -> NTSTATUS {
    if (device->AttachedDevice) {  // the lower device keeps it
      IoMarkIrpPending(irp);
      held = irp;
      return STATUS_PENDING;
    }
    IoSkipCurrentIrpStackLocation(irp);
    return IoCallDriver(lower_device, irp);
  };
  std::vector<std::string> notes;
  IRP* irp = IoAllocateIrp(upper_->StackSize, FALSE);
  IoGetNextIrpStackLocation(irp)->MajorFunction = IRP_MJ_READ;
  IoSetCompletionRoutine(irp, NoteCompletion, &notes, TRUE, TRUE, TRUE);
  EXPECT_EQ(IoCallDriver(upper_, irp), STATUS_PENDING);
  // Freeing it now would leave the lower driver with freed memory.
  IoFreeIrp(irp);
  EXPECT_THAT(wdm::DriverFaults(), ElementsAre(HasSubstr("still holds")));
  wdm::ClearDriverFaults();
  held->IoStatus.Status = STATUS_SUCCESS;
  IoCompleteRequest(held, IO_NO_INCREMENT);
  // The owner's routine, at the top, sees the mark the lower driver set.
  EXPECT_THAT(notes, ElementsAre("no device pending"));
  EXPECT_THAT(wdm::DriverFaults(), ElementsAre(HasSubstr("completed past its top location")));
  wdm::ClearDriverFaults();
  IoFreeIrp(irp);
}

TEST_F(StackTest, TheVerifierReportsWhatWouldCrashAKernel) {
  driver_->MajorFunction[IRP_MJ_WRITE] = CompleteAtOnce;
  // An IRP too small for the stack runs out of locations.
  IRP* small = IoAllocateIrp(1, FALSE);
  IoGetNextIrpStackLocation(small)->MajorFunction = IRP_MJ_WRITE;
  IoSetNextIrpStackLocation(small);
  EXPECT_EQ(IoCallDriver(upper_, small), STATUS_INVALID_PARAMETER);
  EXPECT_THAT(wdm::DriverFaults(), ElementsAre(HasSubstr("no stack location left")));
  IoFreeIrp(small);
  wdm::ClearDriverFaults();

  // Completed with STATUS_PENDING, with its cancel routine still set, and past
  // the top of an IRP its owner should have taken back.
  IRP* irp = IoAllocateIrp(1, FALSE);
  IoSetNextIrpStackLocation(irp);
  irp->IoStatus.Status = STATUS_PENDING;
  IoSetCancelRoutine(irp, [](DEVICE_OBJECT*, IRP* cancelled) { IoReleaseCancelSpinLock(cancelled->CancelIrql); });
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  EXPECT_THAT(wdm::DriverFaults(),
              ElementsAre(HasSubstr("with STATUS_PENDING"), HasSubstr("cancel routine is still set"),
                          HasSubstr("completed past its top location")));
  IoSetCancelRoutine(irp, nullptr);
  IoFreeIrp(irp);
  wdm::ClearDriverFaults();
}

TEST_F(StackTest, CancelCallsTheRoutineOnceWithTheCancelLockHeld) {
  IRP* irp = IoAllocateIrp(1, FALSE);
  EXPECT_FALSE(IoCancelIrp(irp));  // no routine: only the flag
  EXPECT_TRUE(irp->Cancel);
  irp->Cancel = FALSE;
  static int calls = 0;
  static KIRQL irql_in_routine = PASSIVE_LEVEL;
  IoSetCancelRoutine(irp, [](DEVICE_OBJECT*, IRP* cancelled) {
    ++calls;
    irql_in_routine = KeGetCurrentIrql();
    IoReleaseCancelSpinLock(cancelled->CancelIrql);
  });
  EXPECT_TRUE(IoCancelIrp(irp));
  EXPECT_FALSE(IoCancelIrp(irp));  // the routine is taken by the first cancel
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(irql_in_routine, DISPATCH_LEVEL);
  EXPECT_EQ(KeGetCurrentIrql(), PASSIVE_LEVEL);
  IoFreeIrp(irp);
  EXPECT_THAT(wdm::DriverFaults(), IsEmpty());
}

TEST_F(StackTest, AThreadedControlRequestCopiesItsOutputSetsTheEventAndFreesItself) {
  driver_->MajorFunction[IRP_MJ_DEVICE_CONTROL] = [](DEVICE_OBJECT*, IRP* irp) -> NTSTATUS {
    auto* buffer = static_cast<UCHAR*>(irp->AssociatedIrp.SystemBuffer);
    const IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    EXPECT_EQ(stack->Parameters.DeviceIoControl.InputBufferLength, 2u);
    buffer[0] = static_cast<UCHAR>(buffer[0] + buffer[1]);  // input in, output out of the same buffer
    buffer[1] = 0xAA;
    irp->IoStatus.Status = STATUS_SUCCESS;
    irp->IoStatus.Information = 2;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return STATUS_SUCCESS;
  };
  KEVENT event;
  KeInitializeEvent(&event, NotificationEvent, FALSE);
  IO_STATUS_BLOCK io_status{};
  UCHAR input[2] = {2, 3};
  UCHAR output[4] = {0, 0, 0, 0};
  IRP* irp = IoBuildDeviceIoControlRequest(CTL_CODE(FILE_DEVICE_UNKNOWN, 1, METHOD_BUFFERED, FILE_ANY_ACCESS), upper_,
                                           input, 2, output, 4, FALSE, &event, &io_status);
  ASSERT_NE(irp, nullptr);
  EXPECT_EQ(IoCallDriver(upper_, irp), STATUS_SUCCESS);
  EXPECT_EQ(KeReadStateEvent(&event), 1);
  EXPECT_EQ(io_status.Status, STATUS_SUCCESS);
  EXPECT_EQ(io_status.Information, 2u);
  EXPECT_THAT(output, ElementsAre(5, 0xAA, 0, 0));
  EXPECT_THAT(wdm::DriverFaults(), IsEmpty());
}

}  // namespace
