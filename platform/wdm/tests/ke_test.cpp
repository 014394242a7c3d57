// Events and waits on the platform's clock, spin locks, the IRQL, and the
// faults of waiting or locking wrongly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/wdm/time_runner.h"
#include "platform/wdm/verifier.h"
#include "platform/wdm/wdm.h"
#include "testing/message_pump.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The result counts units of 100 nanoseconds, 10000 to the millisecond, and its minus sign makes
// the time relative to now: 5000 gives -50000000. An argument of 0 gives 0, which makes a wait
// return at once.
LARGE_INTEGER Relative(LONGLONG milliseconds) {
  LARGE_INTEGER timeout;
  timeout.QuadPart = -milliseconds * 10000;
  return timeout;
}

TEST(Events, ARelativeTimeOutEndsAfterItsTimeOnTheVirtualClock) {
  testing_kit::VirtualTime time;
  KEVENT event;
  KeInitializeEvent(&event, NotificationEvent, FALSE);
  NTSTATUS status = STATUS_SUCCESS;
  const std::uint64_t start = time.Now();
  // The start time is read before this call, so the difference below is exactly what the wait took
  // on the virtual clock, with no real five seconds spent.
  wdm::RunInVirtualTime(time.clock(), [&] {
    LARGE_INTEGER timeout = Relative(5000);
    status = KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &timeout);
  });
  EXPECT_EQ(status, STATUS_TIMEOUT);
  EXPECT_EQ(time.Now() - start, 5000u);

  // A zero time-out only looks.
  LARGE_INTEGER now = Relative(0);
  EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &now), STATUS_TIMEOUT);
  KeSetEvent(&event, IO_NO_INCREMENT, FALSE);
  // The zero time-out polls again and now finds the event set. A notification event stays set
  // after a wait, so this look changes nothing.
  EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &now), STATUS_SUCCESS);
}

TEST(Events, ASetFromAnotherThreadEndsAWaitAndOnlyASynchronizationEventResets) {
  for (const EVENT_TYPE type : {NotificationEvent, SynchronizationEvent}) {
    KEVENT event;
    KeInitializeEvent(&event, type, FALSE);
    // The set may come before or after the wait begins. Both orders pass, because a set event
    // stays set until a wait takes it.
    std::thread setter([&] { KeSetEvent(&event, IO_NO_INCREMENT, FALSE); });
    EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
    setter.join();
    // A satisfied wait clears a synchronization event and leaves a notification event set, hence 0
    // or 1. Reading does not change the state, so the reset on the next line returns the same
    // number as the state before it.
    EXPECT_EQ(KeReadStateEvent(&event), type == NotificationEvent ? 1 : 0);
    EXPECT_EQ(KeResetEvent(&event), type == NotificationEvent ? 1 : 0);
  }
}

TEST(Events, WaitingAboveApcLevelIsAFault) {
  wdm::ClearDriverFaults();
  KEVENT event;
  // The event starts set, so even the wait without a time-out further down returns at once. The
  // test can then provoke the fault without hanging.
  KeInitializeEvent(&event, NotificationEvent, TRUE);
  KIRQL irql;
  KeRaiseIrql(DISPATCH_LEVEL, &irql);
  LARGE_INTEGER now = Relative(0);
  EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &now), STATUS_SUCCESS);  // allowed
  EXPECT_THAT(wdm::DriverFaults(), IsEmpty());
  // A null time-out means wait for ever, which is not allowed at DISPATCH_LEVEL even when the
  // event is already set. The call still succeeds but leaves one fault, and DISPATCH_LEVEL is the
  // 2 in its text.
  EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
  KeLowerIrql(irql);
  EXPECT_THAT(wdm::DriverFaults(), ElementsAre(HasSubstr("at IRQL 2")));
  wdm::ClearDriverFaults();
}

TEST(SpinLocks, TheyExcludeEachOtherAndRaiseTheHolderToDispatchLevel) {
  KSPIN_LOCK lock;
  KeInitializeSpinLock(&lock);
  // This is a plain long, so the two threads reach 2 * 20000 = 40000 reliably only if the lock
  // keeps their increments apart.
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      // Each acquisition saves the old level in its own local. A variable shared by the threads
      // could be overwritten by the one that acquires next.
      KIRQL irql;
      KeAcquireSpinLock(&lock, &irql);
      EXPECT_EQ(KeGetCurrentIrql(), DISPATCH_LEVEL);
      ++counter;
      KeReleaseSpinLock(&lock, irql);
      EXPECT_EQ(KeGetCurrentIrql(), PASSIVE_LEVEL);
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 40000);
}

TEST(SpinLocks, ReleasingALockAnotherThreadHoldsIsAFault) {
  wdm::ClearDriverFaults();
  KSPIN_LOCK lock;
  KeInitializeSpinLock(&lock);
  KIRQL irql;
  // The thread ends with the lock still held, and the join makes sure of that before the release
  // below is tried.
  std::thread holder([&] { KeAcquireSpinLock(&lock, &irql); });
  holder.join();
  // This form of release leaves the IRQL alone, which suits a thread that never raised its own.
  KeReleaseSpinLockFromDpcLevel(&lock);
  EXPECT_THAT(wdm::DriverFaults(), ElementsAre(HasSubstr("does not hold")));
  wdm::ClearDriverFaults();
}

TEST(Interlocked, OperationsReturnWhatTheKernelsDo) {
  // Increment and decrement return the new value, the other operations the old one. The value goes
  // 5, 6, 5, 9, stays 9 on the failed compare, then becomes 1 and at last 5.
  LONG value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 8), 9);  // no match: unchanged
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 9), 9);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(InterlockedExchangeAdd(&value, 4), 1);
  EXPECT_EQ(value, 5);
}

}  // namespace
