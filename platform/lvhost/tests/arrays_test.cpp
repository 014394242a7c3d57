/*
 * Builds array handles in memory and checks how the code of arrays.h reads and prints them.
 * MakeArray lays out a block as 32-bit sizes followed by counting bytes. The first test checks
 * which blocks the readers accept and how bytes become values, and the second compares the printed
 * text exactly.
 */
#include "platform/lvhost/arrays.h"

#include <cstring>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/lvhost/handle.h"

namespace {

// An array handle whose block holds `sizes` and then `element_bytes` bytes
// counting up from 0.
lvhost::OwnedHandle MakeArray(std::vector<std::int32_t> sizes, std::size_t element_bytes) {
  // The block gets no slack: {2, 3} with 5 element bytes makes 8 + 5 = 13 bytes where the sizes
  // call for 14, so the reader has to compare the sizes with the real block length.
  lvhost::OwnedHandle handle(lvhost::NewHandle(4 * sizes.size() + element_bytes));
  std::memcpy(*handle, sizes.data(), 4 * sizes.size());
  for (std::size_t i = 0; i < element_bytes; ++i) (*handle)[4 * sizes.size() + i] = static_cast<std::uint8_t>(i);
  return handle;
}

TEST(Arrays, ReadsOnlySizesThatFitTheBlock) {
  const struct {
    std::vector<std::int32_t> sizes;
    std::size_t element_bytes;
    bool readable;
  } kCases[] = {
      {{2, 3}, 6, true},
      {{0, 5}, 0, true},
      {{2, 3}, 5, false},              // one element short
      {{-1, -6}, 6, false},            // negative sizes whose product looks fine
      {{0x10000, 0x10000}, 6, false},  // a product that wraps to 0 in 32 bits
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.sizes[0] << " x " << c.sizes[1]);
    lvhost::OwnedHandle handle = MakeArray(c.sizes, c.element_bytes);
    EXPECT_EQ(lvhost::ReadU8Array2D(handle.get()).has_value(), c.readable);
  }
  lvhost::OwnedHandle colours = MakeArray({2}, 8);
  // The 8 counting bytes read as two little-endian words, so 00 01 02 03 gives 0x03020100.
  const auto values = lvhost::ReadU32Array1D(colours.get());
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ(*values, (std::vector<std::uint32_t>{0x03020100, 0x07060504}));
  // Three elements need 12 bytes after the size, and only 8 are there.
  lvhost::OwnedHandle short_colours = MakeArray({3}, 8);
  EXPECT_FALSE(lvhost::ReadU32Array1D(short_colours.get()).has_value());
}

TEST(Arrays, PrintsRowsAndColourLines) {
  std::ostringstream out;
  lvhost::PrintPixels(out, {2, 3, {0x00, 0x0a, 0xff, 0x10, 0x20, 0x30}});
  std::vector<std::uint32_t> colours(10);
  // Eight colours go on a row, so index 9 is the second entry of the row labelled 008, which ends
  // after two.
  colours[0] = 0x00302010;
  colours[9] = 0xffffffff;
  lvhost::PrintColours(out, colours);
  EXPECT_EQ(out.str(),
            "pixels 2 x 3\n"
            "00 0a ff\n"
            "10 20 30\n"
            "colours 10\n"
            "000: 00302010 00000000 00000000 00000000 00000000 00000000 00000000 00000000\n"
            "008: 00000000 ffffffff\n");
}

}  // namespace
