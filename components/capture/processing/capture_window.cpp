/*
 * Decides whether a capture window fits its source and how many whole rows can be read from it.
 * WindowRefusal tests sign, then fixed size, then bytes, and the first test that settles the
 * matter returns.
 */
#include "components/capture/processing/capture_window.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace components::capture {
namespace {

std::string SizeText(long long width, long long height) {
  std::string text = "(";
  return text.append(std::to_string(width)).append("x").append(std::to_string(height)).append(")");
}

}  // namespace

// Widened before adding, so the largest int cannot overflow; 481 gives 482 and 480 stays.
long long WalkedRows(int height) { return (static_cast<long long>(height) + 1) & ~1LL; }

std::string WindowRefusal(int width, int height, const CaptureSource& source) {
  const std::string size = "Camera frame size " + SizeText(width, height);
  if (width < 0 || height < 0) return size + " is not a frame size";
  // A fixed size is settled by exact match alone, and the byte count is not consulted.
  if (source.fixed_width > 0 || source.fixed_height > 0) {
    if (width == source.fixed_width && height == source.fixed_height) return {};
    return size + " does not match the camera console's frame " + SizeText(source.fixed_width, source.fixed_height);
  }
  if (source.bytes == 0) return {};
  // Below 2^31 x 2^31 x 2: no overflow in 64 bits.
  const auto needed = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(WalkedRows(height)) *
                      static_cast<std::uint64_t>(std::max(source.sample_bytes, 1));
  // A 4096 x 2048 window of 2-byte samples needs 16,777,216 bytes, so an 8,388,608-byte buffer
  // refuses it.
  if (needed <= source.bytes) return {};
  // The rows named, as an odd height needs one more than it shows.
  return size + " needs " + std::to_string(needed) + " bytes (" + std::to_string(WalkedRows(height)) + " rows of " +
         std::to_string(std::max(source.sample_bytes, 1)) + "-byte samples) of the frame grabber's " +
         std::to_string(source.bytes);
}

int SourceRows(int width, const CaptureSource& source) {
  if (width < 1) return 0;
  const std::uint64_t row =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(std::max(source.sample_bytes, 1));
  // A partial row is dropped: 8,388,608 bytes at 1,264 a row give 6,636. The cap keeps the cast in
  // range.
  return static_cast<int>(std::min<std::uint64_t>(source.bytes / row, INT_MAX));
}

}  // namespace components::capture
