// Input strings the node must refuse without reading or writing past any
// block. Every string block is allocated to the byte, so under
// AddressSanitizer a read past the string fails the test.
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "pixolet/tests/loaded_node.h"
#include "pixolet/tests/packed_dib_builder.h"
#include "platform/lvhost/arrays.h"
#include "platform/lvhost/handle.h"
#include "platform/lvhost/node_library.h"

namespace {

using pixolet_test::CountingPixels;
using pixolet_test::DibShape;
using pixolet_test::MakePackedDib;

constexpr lvhost::MgErr kMalformed = 1;
constexpr lvhost::MgErr kNotSupported = 53;

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

class NodeInputTest : public pixolet_test::LoadedNodeTest {
 protected:
  // Runs the node and checks that a refused input left both outputs empty.
  static void ExpectRun(lvhost::UHandle input, lvhost::MgErr error) {
    const Outputs outputs = Run(input);
    EXPECT_EQ(outputs.error, error);
    if (error != 0) ExpectUntouched(outputs);
  }
};

TEST_F(NodeInputTest, RefusesStringsThatDoNotHoldWhatTheirHeaderSays) {
  const auto four_by_three = MakePackedDib({.width = 4, .height = -3}, CountingPixels(12));
  const struct {
    const char* why;
    std::vector<std::uint8_t> bytes;
    std::optional<std::int32_t> count;  // a byte count other than the string's length
    lvhost::MgErr error;
  } kCases[] = {
      {"just fits", four_by_three, std::nullopt, 0},
      {"empty", {}, std::nullopt, kMalformed},
      {"shorter than the header", Cut(four_by_three, 39), std::nullopt, kMalformed},
      {"header without palette", Cut(four_by_three, 40), std::nullopt, kMalformed},
      {"one pixel short", Cut(four_by_three, 1075), std::nullopt, kMalformed},
      {"count one short of the bytes there", four_by_three, 1075, kMalformed},
      {"negative count", four_by_three, -1, kMalformed},
      {"negative width", MakePackedDib({.width = -4, .height = 3}, CountingPixels(12)), std::nullopt, kMalformed},
      // |height| of -2^31 fits no array size, even with no columns.
      {"lowest height", MakePackedDib({.width = 0, .height = std::numeric_limits<std::int32_t>::min()}, {}),
       std::nullopt, kMalformed},
      // 65536 x 65536 wraps to 0 bytes in 32 bits.
      {"pixel count past 2^32", MakePackedDib({.width = 65536, .height = 65536}, {}), std::nullopt, kMalformed},
      {"widest", MakePackedDib({.width = std::numeric_limits<std::int32_t>::max(), .height = 2}, CountingPixels(64)),
       std::nullopt, kMalformed},
      {"24 bits per pixel", MakePackedDib({.width = 4, .height = 3, .bits_per_pixel = 24}, CountingPixels(36)),
       std::nullopt, kNotSupported},
      {"4 bits per pixel", MakePackedDib({.width = 4, .height = 3, .bits_per_pixel = 4}, CountingPixels(12)),
       std::nullopt, kNotSupported},
      {"run-length compressed", MakePackedDib({.width = 4, .height = 3, .compression = 1}, CountingPixels(12)),
       std::nullopt, kNotSupported},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    lvhost::OwnedHandle input = lvhost::NewStringHandle(c.bytes);
    ASSERT_NE(input, nullptr);
    if (c.count) std::memcpy(*input, &*c.count, 4);
    ExpectRun(input.get(), c.error);
  }
}

TEST_F(NodeInputTest, RefusesMissingStrings) {
  ExpectRun(nullptr, kMalformed);
  std::uint8_t* no_block = nullptr;
  ExpectRun(&no_block, kMalformed);
}

}  // namespace
