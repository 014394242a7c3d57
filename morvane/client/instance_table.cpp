/*
 * Gives the process the lowest free number by setting its bit in a mask shared between processes,
 * then fills the record of that number. ClaimInstance holds a TableLock throughout, since two
 * processes starting together could otherwise both find the same bit clear. If the mapping or its
 * view fails, the claim returns early with number 0.
 */
#include "morvane/client/instance_table.h"

#include <cstring>

#include "platform/win/mutex.h"
#include "platform/win/shared_memory.h"
#include "platform/win/kernel/wait.h"

namespace morvane::client {
namespace {

constexpr std::uint32_t kRecordConstant = 21;
constexpr DWORD kLockWaitMs = 5000;

// Holds the table's lock for a scope; a lock that cannot be had within the
// bound leaves the claim unguarded rather than stopping the start.
class TableLock {
 public:
  TableLock() : mutex_(CreateMutex(nullptr, FALSE, kInstanceTableLock)) {
    if (!mutex_) return;
    const DWORD taken = WaitForSingleObject(mutex_, kLockWaitMs);
    // An abandoned mutex is owned too and must be released.
    owned_ = taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED_0;
  }
  ~TableLock() {
    if (owned_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
  }
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;

 private:
  HANDLE mutex_;
  bool owned_ = false;
};

}  // namespace

InstanceClaim ClaimInstance(HWND frame, std::int32_t model, std::int32_t serial) {
  InstanceClaim claim;
  TableLock lock;
  claim.mapping =
      CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kInstanceTableSize, kInstanceTableName);
  if (!claim.mapping) return claim;
  claim.view = static_cast<std::uint32_t*>(MapViewOfFile(claim.mapping, FILE_MAP_WRITE, 0, 0, 0));
  if (!claim.view) return claim;
  std::uint32_t number = 1;
  std::uint32_t bit = 2;
  // With the mask at 6, numbers 1 and 2 are taken and the loop stops at number 3, bit 8. With all
  // 31 taken the shift leaves bit 0 and number 32.
  while (bit != 0 && (claim.view[0] & bit) != 0) {
    ++number;
    bit <<= 1;
  }
  claim.number = number;
  if (bit == 0 || number >= kInstanceTableFull) return claim;
  claim.bit = bit;
  claim.view[0] |= bit;
  std::uint32_t* record = claim.view + 4 * number;
  std::memset(record, 0xff, 16);
  record[0] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(frame));
  record[1] = kRecordConstant;
  record[2] = static_cast<std::uint32_t>(model);
  record[3] = static_cast<std::uint32_t>(serial);
  return claim;
}

}  // namespace morvane::client
