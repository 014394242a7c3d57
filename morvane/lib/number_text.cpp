#include "morvane/lib/number_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Largest magnitude whose negative text ("-99999:59:59") still fits 13 characters.
constexpr std::int64_t kLargestNegativeMagnitude = 99999LL * 3600 + 59 * 60 + 59;
constexpr std::size_t kRoom = 13;

}  // namespace

char* EngNotation(double value, char* text) {
  // Bounded although the text never needs more than 11 characters.
  std::snprintf(text, 16, "%.3le", value);
  return text;
}

char* ttoa(std::int32_t seconds, char* text) {
  std::int64_t count = seconds;
  const char* sign = "";
  if (count < 0) {
    sign = "-";
    count = -count;
    if (count > kLargestNegativeMagnitude) count = kLargestNegativeMagnitude;
  }
  const auto hours = static_cast<long long>(count / 3600);
  const auto rest = count % 3600;
  const auto minutes = static_cast<int>(rest / 60);
  const auto secs = static_cast<int>(rest % 60);
  char clock[32];
  if (hours != 0) {
    std::snprintf(clock, sizeof(clock), "%s%lld:%.2d:%.2d", sign, hours, minutes, secs);
  } else if (minutes != 0) {
    std::snprintf(clock, sizeof(clock), "%s%d:%.2d", sign, minutes, secs);
  } else {
    std::snprintf(clock, sizeof(clock), "%s:%.2d", sign, secs);
  }
  // At most 12 characters by the limits above; the bound only guards the room.
  const std::size_t length = std::min(std::strlen(clock), kRoom - 1);
  std::memcpy(text, clock, length);
  text[length] = '\0';
  return text;
}
