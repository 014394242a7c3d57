/*
 * Cuts a text to fit a caller's buffer: with `max_count` 4, "hello" becomes "hel" plus a NUL and 3
 * is returned.
 */
#include "platform/win/internal/text.h"

#include <algorithm>
#include <cstring>

namespace winlayer::internal {

int CopyTextOut(std::string_view text, LPSTR buffer, int max_count) {
  if (max_count <= 0 || !buffer) return 0;
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(max_count - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

}  // namespace winlayer::internal
