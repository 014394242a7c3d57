/*
 * Turns picture sizes into bytes and converts between frames and kilobytes, holding counts that
 * grow too large at the int limit.
 */
#include "morvane/camera_dialogs/buffer_math.h"

#include <algorithm>

#include "morvane/lib/int_math.h"

namespace camera_dialogs {

// A negative side counts as 0, which leaves 16384; 640 x 480 gives 630784 bytes.
std::int64_t FrameBytes(int width, int height) {
  return std::int64_t{std::max(width, 0)} * std::max(height, 0) * 2 + 16384;
}

std::int32_t BufferKB(std::int64_t frames, std::int64_t frameBytes) {
  if (frames <= 0 || frameBytes <= 0) return 0;
  // Past this a product would not fit; the buffer saturates long before.
  if (frames > (INT64_MAX - 1023) / frameBytes) return INT32_MAX;
  // Adding 1023 before the division rounds up, so 1025 bytes need 2 KB.
  return morvane::Saturate((frames * frameBytes + 1023) / 1024);
}

std::int32_t FramesIn(std::int64_t kilobytes, std::int64_t frameBytes) {
  if (kilobytes <= 0 || frameBytes <= 0) return 0;
  return morvane::Saturate(kilobytes * 1024 / frameBytes);
}

std::int32_t WholeKB(std::uint64_t bytes) {
  const std::uint64_t kb = bytes / 1024;
  return kb > std::uint64_t{INT32_MAX} ? INT32_MAX : static_cast<std::int32_t>(kb);
}

}  // namespace camera_dialogs
