// Reading back the arrays a node wrote into host handles, and printing them.
// The sizes a node writes are checked against the block before any element is
// read, so a node that lies about its sizes is reported, not followed.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/lvhost/cin_types.h"

namespace lvhost {

// A two-dimensional array of unsigned 8-bit values, row after row.
struct U8Array2D {
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::vector<std::uint8_t> elements;
};

// Nothing when a size is negative or the elements do not fit the block.
std::optional<U8Array2D> ReadU8Array2D(UHandle handle);
std::optional<std::vector<std::uint32_t>> ReadU32Array1D(UHandle handle);

// "pixels R x C", then one line per row of two-digit hexadecimal values.
void PrintPixels(std::ostream& out, const U8Array2D& pixels);

// "colours N", then lines "III: vvvvvvvv ..." of eight eight-digit hexadecimal
// values, III being the decimal index of the line's first value.
void PrintColours(std::ostream& out, const std::vector<std::uint32_t>& colours);

}  // namespace lvhost
