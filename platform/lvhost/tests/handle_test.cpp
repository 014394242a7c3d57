/*
 * Checks how ResizeNumericArray sizes a block, what it keeps, and how it fails. A block is one
 * 32-bit size per dimension followed by the elements, and the expected byte counts follow from
 * that. OwnedHandle frees the handles, while the resize calls work on a raw copy of the same
 * handle.
 */
#include "platform/lvhost/handle.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

using lvhost::MgErr;

// Copies the size out with memcpy, so the byte block is never read through an integer pointer.
std::int32_t SizeAt(lvhost::UHandle handle, int index) {
  std::int32_t size;
  std::memcpy(&size, *handle + 4 * index, 4);
  return size;
}

TEST(ResizeNumericArray, SizesTheBlockForSizesAndElements) {
  const struct {
    std::int32_t type_code;
    std::int32_t dims;
    std::size_t elements;
    MgErr error;
    std::size_t bytes;  // block size afterwards
  } kCases[] = {
      {lvhost::kTypeU8, 2, 12, lvhost::kNoErr, 8 + 12},
      {lvhost::kTypeU32, 1, 256, lvhost::kNoErr, 4 + 1024},
      {lvhost::kTypeU8, 2, 0, lvhost::kNoErr, 8},
      {3, 1, 4, lvhost::kArgErr, 4},  // a type code the host does not know
      {lvhost::kTypeU8, 0, 4, lvhost::kArgErr, 4},
      {lvhost::kTypeU32, 1, std::numeric_limits<std::size_t>::max(), lvhost::kFullErr, 4},  // bytes would wrap
      {lvhost::kTypeU8, 1, lvhost::kMaxBlockBytes, lvhost::kFullErr, 4},  // the sizes push it over the limit
      {lvhost::kTypeU8, std::numeric_limits<std::int32_t>::max(), 0, lvhost::kFullErr, 4},  // sizes alone too big
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.type_code << " " << c.dims << " " << c.elements);
    // Each case starts from a block of 4 bytes, the room for one size, which is why the failing
    // cases expect 4 afterwards.
    lvhost::OwnedHandle array = lvhost::NewArrayHandle(1);
    lvhost::UHandle handle = array.get();
    EXPECT_EQ(lvhost::ResizeNumericArray(c.type_code, c.dims, &handle, c.elements), c.error);
    // The handle itself must stay the same even if its block moves, or the owner would free the
    // wrong one.
    EXPECT_EQ(handle, array.get());
    EXPECT_EQ(lvhost::HandleSize(handle), c.bytes);
  }
}

TEST(ResizeNumericArray, KeepsTheContentAndMakesHandlesWhenAskedForOne) {
  const std::vector<std::uint8_t> text = {'a', 'b', 'c'};
  lvhost::OwnedHandle string = lvhost::NewStringHandle(text);
  // One size of 4 bytes plus three characters.
  ASSERT_EQ(lvhost::HandleSize(string.get()), 7u);
  EXPECT_EQ(SizeAt(string.get(), 0), 3);
  lvhost::UHandle handle = string.get();
  ASSERT_EQ(lvhost::ResizeNumericArray(lvhost::kTypeU8, 1, &handle, 4096), lvhost::kNoErr);
  // The size still says 3 although there is now room for 4096 elements: resizing changes the block
  // and leaves writing the new size to the caller.
  EXPECT_EQ(SizeAt(handle, 0), 3);
  EXPECT_EQ(std::memcmp(*handle + 4, "abc", 3), 0);

  lvhost::UHandle fresh = nullptr;
  ASSERT_EQ(lvhost::ResizeNumericArray(lvhost::kTypeU32, 1, &fresh, 2), lvhost::kNoErr);
  // The resize made this handle, so the test has to take ownership of it.
  lvhost::OwnedHandle owned(fresh);
  ASSERT_NE(fresh, nullptr);
  // One size and two 4-byte elements: 4 + 2 * 4 = 12.
  EXPECT_EQ(lvhost::HandleSize(fresh), 12u);
  EXPECT_EQ(lvhost::ResizeNumericArray(lvhost::kTypeU8, 1, nullptr, 2), lvhost::kArgErr);
}

TEST(ResizeNumericArray, AnInjectedFaultFailsTheChosenCallOnly) {
  lvhost::OwnedHandle array = lvhost::NewArrayHandle(1);
  lvhost::UHandle handle = array.get();
  {
    // The count starts when the fault is made: the first call passes, the second fails, and the
    // third passes again.
    lvhost::ScopedResizeFault fault(2, lvhost::kFullErr);
    EXPECT_EQ(lvhost::ResizeNumericArray(lvhost::kTypeU8, 1, &handle, 10), lvhost::kNoErr);
    EXPECT_EQ(lvhost::ResizeNumericArray(lvhost::kTypeU8, 1, &handle, 20), lvhost::kFullErr);
    // Still 4 + 10 bytes from the first call, not 4 + 20.
    EXPECT_EQ(lvhost::HandleSize(handle), 14u);  // the failed call changed nothing
    EXPECT_EQ(lvhost::ResizeNumericArray(lvhost::kTypeU8, 1, &handle, 30), lvhost::kNoErr);
  }
  // A new fault counts from 1 again, and its error code comes back unchanged, even one such as 42.
  lvhost::ScopedResizeFault armed(2, 42);
  EXPECT_EQ(lvhost::ResizeNumericArray(lvhost::kTypeU8, 1, &handle, 40), lvhost::kNoErr);
  EXPECT_EQ(lvhost::ResizeNumericArray(lvhost::kTypeU8, 1, &handle, 50), 42);
}

}  // namespace
