// The host's types as the node sees them: error codes, numeric type codes,
// handles and the manager function it calls. A handle is a pointer to a pointer
// to a host-owned block: for an array, one int32 size per dimension and then
// the elements; for a string, its int32 byte count and then the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixolet {

using MgErr = std::int32_t;
inline constexpr MgErr kNoErr = 0;
// The input string is malformed: shorter than its header, palette and pixels,
// a negative width, or a height whose size no array can hold.
inline constexpr MgErr kArgErr = 1;
// The host's "not supported": a property the node does not have, or a bitmap
// that is not 8 bits per pixel uncompressed.
inline constexpr MgErr kNotSupported = 53;

inline constexpr std::int32_t kTypeU8 = 5;   // unsigned 8-bit elements
inline constexpr std::int32_t kTypeU32 = 7;  // unsigned 32-bit elements

using UHandle = std::uint8_t**;

// NumericArrayResize(type code, dimensions, pointer to the handle, new number
// of elements): makes the block hold the sizes and elements; the caller writes
// them.
using NumericArrayResizeProc = MgErr (*)(std::int32_t type_code, std::int32_t dims, UHandle* handle,
                                         std::size_t elements);

}  // namespace pixolet
