// Kernel synchronisation: interrupt request levels, spin locks, events and
// waits, interlocked operations.
//
// The IRQL is kept per thread. Code a simulated device completes from runs at
// DISPATCH_LEVEL, as a deferred procedure call would; dispatch routines run at
// PASSIVE_LEVEL. A spin lock raises its holder to DISPATCH_LEVEL. Waiting with
// a time-out, or for ever, above APC_LEVEL is a driver fault: the verifier
// (verifier.h) reports it and the wait goes on, so a test sees the fault.
//
// Time-outs are read from the platform's clock (platform/win/kernel/clock.h), so a
// test with a virtual clock decides when a 5-second wait ends.
#pragma once

#include "platform/wdm/ntdef.h"
#include "platform/wdm/ntstatus.h"

inline constexpr KIRQL PASSIVE_LEVEL = 0;
inline constexpr KIRQL APC_LEVEL = 1;
inline constexpr KIRQL DISPATCH_LEVEL = 2;
inline constexpr KIRQL HIGH_LEVEL = 31;

KIRQL KeGetCurrentIrql();
void KeRaiseIrql(KIRQL new_irql, PKIRQL old_irql);
void KeLowerIrql(KIRQL new_irql);

// A spin lock: 0 when free, else a token of the holding thread.
using KSPIN_LOCK = ULONG_PTR;
using PKSPIN_LOCK = KSPIN_LOCK*;

void KeInitializeSpinLock(PKSPIN_LOCK lock);
void KeAcquireSpinLock(PKSPIN_LOCK lock, PKIRQL old_irql);
void KeReleaseSpinLock(PKSPIN_LOCK lock, KIRQL new_irql);
void KeAcquireSpinLockAtDpcLevel(PKSPIN_LOCK lock);
void KeReleaseSpinLockFromDpcLevel(PKSPIN_LOCK lock);

enum EVENT_TYPE : int { NotificationEvent = 0, SynchronizationEvent = 1 };
enum KWAIT_REASON : int { Executive = 0 };

struct DISPATCHER_HEADER {
  UCHAR Type;  // the EVENT_TYPE of an event
  UCHAR Absolute;
  UCHAR Size;
  UCHAR Inserted;
  LONG SignalState;  // non-zero when signalled; changed only under the dispatcher lock
  LIST_ENTRY WaitListHead;
};

// An event lives in the driver's own memory (a device extension, a stack
// frame); it needs no teardown.
struct KEVENT {
  DISPATCHER_HEADER Header;
};
using PKEVENT = KEVENT*;

inline constexpr KPRIORITY IO_NO_INCREMENT = 0;

void KeInitializeEvent(PKEVENT event, EVENT_TYPE type, BOOLEAN state);
// Returns the previous signal state. `wait` (a hint that a wait follows) is
// not needed here.
LONG KeSetEvent(PKEVENT event, KPRIORITY increment, BOOLEAN wait);
LONG KeResetEvent(PKEVENT event);
void KeClearEvent(PKEVENT event);
LONG KeReadStateEvent(PKEVENT event);

// Waits for a KEVENT. `timeout` in 100-nanosecond units: negative is relative
// to now, positive an absolute time of day (a FILETIME count), null for ever.
// STATUS_SUCCESS when signalled (a synchronization event is reset), else
// STATUS_TIMEOUT. Waits are never alerted.
NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON reason, KPROCESSOR_MODE mode, BOOLEAN alertable,
                               PLARGE_INTEGER timeout);

// Interlocked operations on 32-bit values and pointers, full barriers.
LONG InterlockedIncrement(LONG volatile* value);
LONG InterlockedDecrement(LONG volatile* value);
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value);
PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value);
PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand);
