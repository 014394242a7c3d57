// The shared instance table "M2Handle": 1,024 bytes of memory shared by every
// Morvane process of the user, in which each process claims an instance
// number (1..31) and leaves a record of its main frame. Bits and records are
// never cleared, so numbers are not reused. The main frame names its block
// for outside clients after the number.
//
//   morvane::client::InstanceClaim claim = morvane::client::ClaimInstance(frame, model, serial);
//   if (claim.number >= 1 && claim.number <= 31) ...   // 32: the table was full; 0: no table
//
// Layout: the mask of numbers in use at offset 0 (bit n = number n); record n
// at 16 n: the frame's window handle, the constant 21, the board model and
// its serial number, each 32-bit. Companion-mode copies may start together,
// so the claim is made under the named mutex "M2HandleLock".
#pragma once

#include <cstdint>

#include "platform/win/kernel/windef.h"

namespace morvane::client {

inline constexpr const char* kInstanceTableName = "M2Handle";
inline constexpr const char* kInstanceTableLock = "M2HandleLock";
inline constexpr DWORD kInstanceTableSize = 1024;
inline constexpr std::uint32_t kNoInstanceTable = 0;
inline constexpr std::uint32_t kInstanceTableFull = 32;

struct InstanceClaim {
  std::uint32_t number = kNoInstanceTable;  // 1..31; 32 when all were taken; 0 without a table
  std::uint32_t bit = 0;                    // 1 << number while below 32
  HANDLE mapping = nullptr;                 // the table, held for the life of the process
  std::uint32_t* view = nullptr;            // its words
};

// Creates or opens the table and claims the lowest free number for the main
// frame `frame` with the board's model and serial number.
InstanceClaim ClaimInstance(HWND frame, std::int32_t model, std::int32_t serial);

}  // namespace morvane::client
