// Pool accounting: blocks left at a driver's unload are reported with their
// tags, bad frees are reported and ignored, and allocations can be made to fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/wdm/machine.h"
#include "platform/wdm/verifier.h"
#include "platform/wdm/wdm.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The block's address has to outlive the driver so that the test can free it after the unload. The
// entry routine's fixed signature has no parameter to hand it back through.
PVOID leaked = nullptr;

NTSTATUS LeakingEntry(DRIVER_OBJECT* driver, UNICODE_STRING*) {
  leaked = ExAllocatePoolWithTag(NonPagedPool, 24, MakePoolTag('L', 'e', 'a', 'k'));
  // The unload routine frees nothing, which leaves the 24 bytes to be counted.
  driver->DriverUnload = [](DRIVER_OBJECT*) {};
  return STATUS_SUCCESS;
}

TEST(Pool, BlocksLeftAtUnloadAreReportedWithTheirTags) {
  wdm::ClearDriverFaults();
  {
    wdm::Machine machine;
    wdm::LoadedDriver* driver = nullptr;
    ASSERT_EQ(machine.LoadDriver("Leaky", LeakingEntry, &driver), STATUS_SUCCESS);
    // The return value is the number of pool blocks the driver left, here the single one from its
    // entry routine.
    EXPECT_EQ(machine.UnloadDriver(driver), 1u);
  }
  EXPECT_THAT(wdm::DriverFaults(), ElementsAre("pool leak at the unload of Leaky: 24 bytes with tag \"Leak\""));
  // The unload reports the block but does not free it. The test does so here, or the block would
  // still be listed below and in later tests.
  ExFreePool(leaked);
  EXPECT_THAT(wdm::PoolBlocks(), IsEmpty());
  wdm::ClearDriverFaults();
}

TEST(Pool, FreeingTwiceOrNothingIsReportedAndIgnored) {
  wdm::ClearDriverFaults();
  PVOID block = ExAllocatePoolWithTag(PagedPool, 8, MakePoolTag('T', 'e', 's', 't'));
  ExFreePool(block);
  ExFreePool(block);
  int not_pool = 0;
  // The address of a local never came from the pool, and it is reported with the same words as a
  // double free.
  ExFreePool(&not_pool);
  EXPECT_THAT(wdm::DriverFaults(), ElementsAre(HasSubstr("freed twice"), HasSubstr("freed twice")));
  wdm::ClearDriverFaults();
}

TEST(Pool, AnInjectedFaultFailsTheNthAllocationOfItsKindOnly) {
  // The count of 2 covers pool allocations alone: `first` is number one, `second` is number two
  // and fails, and `third` is number three and succeeds. The IRP in between does not move the
  // count.
  wdm::ScopedAllocationFault fault(2, wdm::AllocationKind::kPool);
  PVOID first = ExAllocatePool(NonPagedPool, 4);
  IRP* irp = IoAllocateIrp(1, FALSE);  // another kind: not counted
  PVOID second = ExAllocatePool(NonPagedPool, 4);
  PVOID third = ExAllocatePool(NonPagedPool, 4);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(irp, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  EXPECT_TRUE(fault.fired());
  ExFreePool(first);
  ExFreePool(third);
  IoFreeIrp(irp);
  EXPECT_THAT(wdm::PoolBlocks(), IsEmpty());
}

}  // namespace
