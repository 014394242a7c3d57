// Window handle values: 32-bit, and never the same in two processes that share
// one layer home, so a handle can name a window of another process.
//
// The next free value lives in the file "hwnd-next" in the layer's run folder.
// A process takes a block of kHandleBlock values at a time under an exclusive
// flock of that file, and hands them out one by one; handles of a block that
// is not used up are simply lost. Values start at 0x10000 (clear of the small
// special values such as HWND_BOTTOM and HWND_BROADCAST) and wrap back there
// below 2^32. When the layer home changes (tests), the next handle comes from
// a block of the new home.
#pragma once

#include <cstdint>
#include <optional>

namespace winlayer::internal {

inline constexpr std::uint32_t kHandleBlock = 64;
inline constexpr std::uint32_t kFirstHandle = 0x10000;
inline constexpr std::uint32_t kLastHandle = 0xFFFFFF00;

// A fresh handle value, or none (last error set from the file error).
std::optional<std::uint32_t> AllocateWindowHandle();

// Whether `value` lies in a block this process took from the current layer
// home: such a handle can only ever name a window of this process.
bool AllocatedHere(std::uint32_t value);

}  // namespace winlayer::internal
