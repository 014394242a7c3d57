// IRQL per thread, spin locks and interlocked operations.
#include <cstdlib>
#include <thread>

#include "platform/wdm/internal/kernel.h"
#include "platform/wdm/ke.h"

namespace {

thread_local KIRQL current_irql = PASSIVE_LEVEL;
thread_local char thread_token;  // its address names the thread as a spin lock holder

// Unique among live threads and never 0, the value of a free lock.
ULONG_PTR ThisThreadToken() { return reinterpret_cast<ULONG_PTR>(&thread_token); }

// One lock for the cancel routines of all IRPs.
KSPIN_LOCK cancel_spin_lock = 0;

}  // namespace

KIRQL KeGetCurrentIrql() { return current_irql; }

// Staying at the same level is allowed. A wrong direction is reported but still carried out, here
// and in KeLowerIrql.
void KeRaiseIrql(KIRQL new_irql, PKIRQL old_irql) {
  if (new_irql < current_irql) {
    wdm::internal::ReportFault("KeRaiseIrql to " + std::to_string(new_irql) + " below the current IRQL " +
                               std::to_string(current_irql));
  }
  *old_irql = current_irql;
  current_irql = new_irql;
}

void KeLowerIrql(KIRQL new_irql) {
  if (new_irql > current_irql) {
    wdm::internal::ReportFault("KeLowerIrql to " + std::to_string(new_irql) + " above the current IRQL " +
                               std::to_string(current_irql));
  }
  current_irql = new_irql;
}

void KeInitializeSpinLock(PKSPIN_LOCK lock) { __atomic_store_n(lock, 0, __ATOMIC_RELEASE); }

// Leaves the IRQL alone; KeAcquireSpinLock raises it first. The relaxed check is enough because
// only this thread stores its own token, so it cannot mistake another holder for itself.
void KeAcquireSpinLockAtDpcLevel(PKSPIN_LOCK lock) {
  const ULONG_PTR me = ThisThreadToken();
  if (__atomic_load_n(lock, __ATOMIC_RELAXED) == me) {
    wdm::internal::ReportFault("a spin lock acquired again by the thread that holds it (deadlock)");
    std::abort();  // the real kernel spins here for ever
  }
  for (;;) {
    // Reset on each turn, since a failed exchange overwrites it with the holder's token. Acquire
    // pairs with the release store on unlocking, so the new holder sees the earlier one's writes.
    ULONG_PTR expected = 0;
    if (__atomic_compare_exchange_n(lock, &expected, me, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) return;
    std::this_thread::yield();
  }
}

void KeReleaseSpinLockFromDpcLevel(PKSPIN_LOCK lock) {
  if (__atomic_load_n(lock, __ATOMIC_RELAXED) != ThisThreadToken()) {
    wdm::internal::ReportFault("a spin lock released by a thread that does not hold it");
    // The lock stays with its real holder.
    return;
  }
  __atomic_store_n(lock, 0, __ATOMIC_RELEASE);
}

// Raises to DISPATCH_LEVEL at least: 0 becomes 2, while 31 stays 31. The IRQL goes up before the
// lock is taken and comes down only after it is released.
void KeAcquireSpinLock(PKSPIN_LOCK lock, PKIRQL old_irql) {
  KeRaiseIrql(current_irql > DISPATCH_LEVEL ? current_irql : DISPATCH_LEVEL, old_irql);
  KeAcquireSpinLockAtDpcLevel(lock);
}

void KeReleaseSpinLock(PKSPIN_LOCK lock, KIRQL new_irql) {
  KeReleaseSpinLockFromDpcLevel(lock);
  KeLowerIrql(new_irql);
}

void IoAcquireCancelSpinLock(PKIRQL irql) { KeAcquireSpinLock(&cancel_spin_lock, irql); }

void IoReleaseCancelSpinLock(KIRQL irql) { KeReleaseSpinLock(&cancel_spin_lock, irql); }

// Returns the new value, as does the decrement: 5 gives 6. InterlockedExchangeAdd returns the old
// one: adding 3 to 5 returns 5.
LONG InterlockedIncrement(LONG volatile* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }

LONG InterlockedDecrement(LONG volatile* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }

LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  // On failure the builtin writes the value it found into `comparand`; on success the two were
  // equal, so the old value is returned either way. With comparand 7 and exchange 9, a target of 7
  // becomes 9 and returns 7; a target of 8 stays and returns 8.
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}

PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
