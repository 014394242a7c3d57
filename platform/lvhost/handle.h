// Host-owned handles and NumericArrayResize, the one manager function nodes
// call. Each block remembers its size, so the host can check what a node wrote
// before reading it back, and is allocated to the byte, so a node that writes
// past it is caught under AddressSanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/lvhost/cin_types.h"

namespace lvhost {

// The largest block the stand-in hands out (the host's arrays are addressed
// with int32 sizes).
inline constexpr std::size_t kMaxBlockBytes = 0x7FFFFFFF;

// A new handle to a zero-filled block of `bytes` bytes; null when the size is
// above kMaxBlockBytes or memory is short.
UHandle NewHandle(std::size_t bytes);
void DisposeHandle(UHandle handle);
std::size_t HandleSize(UHandle handle);

// Grows or shrinks the block, keeping its content up to the smaller size; the
// handle stays as it was on failure (kFullErr).
MgErr SetHandleSize(UHandle handle, std::size_t bytes);

struct HandleDeleter {
  void operator()(std::uint8_t** handle) const { DisposeHandle(handle); }
};
using OwnedHandle = std::unique_ptr<std::uint8_t*, HandleDeleter>;

// A string handle: the byte count, then the bytes.
OwnedHandle NewStringHandle(std::span<const std::uint8_t> bytes);

// An empty array of `dims` dimensions: every size 0, no elements.
OwnedHandle NewArrayHandle(std::int32_t dims);

// Makes *handle a block for `dims` int32 sizes and `elements` elements of the
// type code's size, keeping what it held; a null *handle gets a new handle.
// The sizes are the caller's to write. kArgErr for an unknown type code, no
// dimensions or a null pointer; kFullErr when the block cannot be had.
MgErr ResizeNumericArray(std::int32_t type_code, std::int32_t dims, UHandle* handle, std::size_t elements);

// Makes one resize fail, for tests of what a node does then: the `call`-th
// ResizeNumericArray from now (1 = the next one) returns `code` and changes
// nothing. Cleared when the object goes away.
class ScopedResizeFault {
 public:
  ScopedResizeFault(int call, MgErr code);
  ~ScopedResizeFault();
  ScopedResizeFault(const ScopedResizeFault&) = delete;
  ScopedResizeFault& operator=(const ScopedResizeFault&) = delete;
};

}  // namespace lvhost
