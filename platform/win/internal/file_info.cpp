/*
 * Translates the mode bits and timestamps of a stat result into Windows attribute flags and
 * FILETIME values, with two independent functions that keep no state.
 */
#include "platform/win/internal/file_info.h"

#include <cstdint>

#include "platform/win/files.h"

namespace winlayer::internal {

DWORD AttributesOf(const struct stat& info) {
  DWORD attributes = 0;
  if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  // A device, pipe or socket: reading it may wait for another program.
  if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) attributes |= FILE_ATTRIBUTE_DEVICE;
  if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

FILETIME FileTimeOf(const struct timespec& time) {
  constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
  // The Unix epoch gives 116444736000000000 ticks; nanoseconds short of a full 100 are dropped.
  const std::int64_t ticks = (time.tv_sec + kSecondsFrom1601To1970) * 10000000 + time.tv_nsec / 100;
  // A time before 1601 is clamped to 0, or it would turn into a huge unsigned value.
  const auto value = static_cast<std::uint64_t>(ticks < 0 ? 0 : ticks);
  return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(value >> 32)};
}

}  // namespace winlayer::internal
