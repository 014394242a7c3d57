// The LabVIEW host's side of the code-interface-node contract: its error codes,
// numeric type codes and handles, as a node sees them.
//
// A handle is a pointer to a pointer to a block that the host owns. An array's
// block holds one int32 size per dimension and then the elements, without
// padding; a string's block holds its int32 byte count and then the bytes. A
// node grows an array with NumericArrayResize and then writes the sizes and the
// elements itself.
#pragma once

#include <cstdint>

namespace lvhost {

// Host error code; 0 means no error.
using MgErr = std::int32_t;
inline constexpr MgErr kNoErr = 0;
inline constexpr MgErr kArgErr = 1;         // an argument is out of range or malformed
inline constexpr MgErr kFullErr = 2;        // memory is full
inline constexpr MgErr kNotSupported = 53;  // the operation or data is not supported

// Numeric type codes of NumericArrayResize. The stand-in host knows the two
// that nodes here use; any other code is an argument error.
inline constexpr std::int32_t kTypeU8 = 5;   // unsigned 8-bit elements
inline constexpr std::int32_t kTypeU32 = 7;  // unsigned 32-bit elements

using UHandle = std::uint8_t**;

}  // namespace lvhost
