/*
 * Allocates the blocks behind host handles and resizes them for nodes. A handle is a small
 * allocation of its own that points just past a size prefix in the block, so a resize can move the
 * block while the handle's value stays the same. ResizeNumericArray checks its arguments, then
 * gives an armed test fault its turn, and only then touches memory. The fault state is shared by
 * the whole process under one mutex.
 */
#include "platform/lvhost/handle.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

namespace lvhost {
namespace {

// The block's size sits just before the bytes the handle leads to.
constexpr std::size_t kPrefix = alignof(std::max_align_t);
// The prefix must hold the size, and being one full alignment unit it keeps the bytes after it
// aligned for any ordinary type.
static_assert(kPrefix >= sizeof(std::size_t));

std::uint8_t* Base(UHandle handle) { return *handle - kPrefix; }

std::mutex fault_mutex;
int fault_countdown = 0;  // resizes to go until the failing one; 0 = none armed
MgErr fault_code = kNoErr;

// Armed with 2, the first call counts down to 1 and passes, the second reaches 0 and returns the
// code; later calls pass, since 0 means unarmed.
MgErr TakeInjectedFault() {
  std::lock_guard lock(fault_mutex);
  if (fault_countdown == 0 || --fault_countdown > 0) return kNoErr;
  return fault_code;
}

std::size_t ElementSize(std::int32_t type_code) {
  switch (type_code) {
    case kTypeU8:
      return 1;
    case kTypeU32:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

UHandle NewHandle(std::size_t bytes) {
  if (bytes > kMaxBlockBytes) return nullptr;
  auto* base = static_cast<std::uint8_t*>(std::calloc(1, kPrefix + bytes));
  auto* handle = static_cast<UHandle>(std::malloc(sizeof(std::uint8_t*)));
  if (!base || !handle) {
    std::free(base);
    std::free(handle);
    return nullptr;
  }
  // The size goes in by memcpy, ahead of the address that the handle gets.
  std::memcpy(base, &bytes, sizeof bytes);
  *handle = base + kPrefix;
  return handle;
}

void DisposeHandle(UHandle handle) {
  if (!handle) return;
  std::free(Base(handle));
  std::free(handle);
}

std::size_t HandleSize(UHandle handle) {
  std::size_t bytes = 0;
  std::memcpy(&bytes, Base(handle), sizeof bytes);
  return bytes;
}

MgErr SetHandleSize(UHandle handle, std::size_t bytes) {
  if (!handle) return kArgErr;
  if (bytes > kMaxBlockBytes) return kFullErr;
  // On failure realloc leaves the old block alone and *handle still leads to it. Bytes gained by
  // growing are not zeroed, unlike those of a new handle.
  auto* base = static_cast<std::uint8_t*>(std::realloc(Base(handle), kPrefix + bytes));
  if (!base) return kFullErr;
  std::memcpy(base, &bytes, sizeof bytes);
  *handle = base + kPrefix;
  return kNoErr;
}

OwnedHandle NewStringHandle(std::span<const std::uint8_t> bytes) {
  // Leaves room for the 4-byte count within the int32 limit.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 4) return nullptr;
  OwnedHandle handle(NewHandle(4 + bytes.size()));
  if (!handle) return nullptr;
  const auto count = static_cast<std::int32_t>(bytes.size());
  std::memcpy(*handle, &count, 4);
  if (!bytes.empty()) std::memcpy(*handle + 4, bytes.data(), bytes.size());
  return handle;
}

OwnedHandle NewArrayHandle(std::int32_t dims) {
  if (dims < 1) return nullptr;
  return OwnedHandle(NewHandle(4 * static_cast<std::size_t>(dims)));
}

MgErr ResizeNumericArray(std::int32_t type_code, std::int32_t dims, UHandle* handle, std::size_t elements) {
  const std::size_t element_size = ElementSize(type_code);
  if (!handle || element_size == 0 || dims < 1) return kArgErr;
  // Comes after the argument checks, so a call refused with kArgErr does not use up the countdown.
  if (const MgErr injected = TakeInjectedFault(); injected != kNoErr) return injected;
  const std::size_t header = 4 * static_cast<std::size_t>(dims);
  // The header is tested first so that the subtraction cannot wrap, and dividing avoids an
  // overflowing product. Two dimensions and 12 U8 elements need 8 + 12 = 20 bytes.
  if (header > kMaxBlockBytes || elements > (kMaxBlockBytes - header) / element_size) return kFullErr;
  const std::size_t bytes = header + elements * element_size;
  if (!*handle) {
    *handle = NewHandle(bytes);
    return *handle ? kNoErr : kFullErr;
  }
  return SetHandleSize(*handle, bytes);
}

// Only one fault can be armed at a time: a second object replaces the first, and the end of either
// clears it.
ScopedResizeFault::ScopedResizeFault(int call, MgErr code) {
  std::lock_guard lock(fault_mutex);
  fault_countdown = call > 0 ? call : 0;
  fault_code = code;
}

ScopedResizeFault::~ScopedResizeFault() {
  std::lock_guard lock(fault_mutex);
  fault_countdown = 0;
  fault_code = kNoErr;
}

}  // namespace lvhost
