// Verifier reports and allocation-failure injection.
#include "platform/wdm/verifier.h"

#include <cstdio>
#include <mutex>

#include "platform/wdm/internal/kernel.h"

namespace wdm {
namespace {

std::mutex faults_mutex;
std::vector<std::string> faults;                     // under faults_mutex
std::function<void(const std::string&)> fault_hook;  // under faults_mutex

std::mutex injection_mutex;
bool injection_active = false;  // under injection_mutex
// Counts down from nth; the allocation that brings it to 0 fails.
int injection_countdown = 0;    // allocations of the chosen kinds before the failing one
unsigned injection_kinds = 0;
bool injection_fired = false;

}  // namespace

// Returns a copy, so later reports do not change the caller's list.
std::vector<std::string> DriverFaults() {
  std::lock_guard lock(faults_mutex);
  return faults;
}

void ClearDriverFaults() {
  std::lock_guard lock(faults_mutex);
  faults.clear();
}

void SetDriverFaultHook(std::function<void(const std::string&)> hook) {
  std::lock_guard lock(faults_mutex);
  fault_hook = std::move(hook);
}

ScopedAllocationFault::ScopedAllocationFault(int nth, AllocationKind kinds) {
  std::lock_guard lock(injection_mutex);
  injection_active = true;
  injection_countdown = nth;
  injection_kinds = static_cast<unsigned>(kinds);
  injection_fired = false;
}

ScopedAllocationFault::~ScopedAllocationFault() {
  std::lock_guard lock(injection_mutex);
  // injection_fired is left as it is; the next scope's constructor resets it.
  injection_active = false;
}

bool ScopedAllocationFault::fired() const {
  std::lock_guard lock(injection_mutex);
  return injection_fired;
}

namespace internal {

void ReportFault(const std::string& text) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(faults_mutex);
    faults.push_back(text);
    // Copied under the lock but called after it is released, so the hook may itself read the
    // faults, clear them or set another hook without a deadlock.
    hook = fault_hook;
  }
  PrintDebugText("*** Driver verifier: " + text + "\n");
  std::fprintf(stderr, "wdm verifier: %s\n", text.c_str());
  if (hook) hook(text);
}

namespace {
// A count rather than a flag, so scopes can nest; it is per thread, so other threads' allocations
// stay subject to injection.
thread_local int system_allocations = 0;
}

SystemAllocationScope::SystemAllocationScope() { ++system_allocations; }
SystemAllocationScope::~SystemAllocationScope() { --system_allocations; }

bool AllocationFails(AllocationKind kind) {
  // The system's own allocations neither fail nor use up the countdown.
  if (system_allocations) return false;
  std::lock_guard lock(injection_mutex);
  if (!injection_active || injection_fired || !(injection_kinds & static_cast<unsigned>(kind))) return false;
  // With nth = 3 the count goes to 2 and 1, which succeed, then to 0, which fails. An nth of 0 or
  // less fails the first matching allocation, like 1.
  if (--injection_countdown > 0) return false;
  injection_fired = true;
  return true;
}

}  // namespace internal
}  // namespace wdm
