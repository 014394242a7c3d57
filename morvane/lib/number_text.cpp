#include "morvane/lib/number_text.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

char* OldEngNotation(double value, char* text) {
  if (std::isinf(value)) {
    std::snprintf(text, 24, "%s", value < 0 ? "-inf" : "inf");
    return text;
  }
  int exponent = 0;
  double v = value;
  if (v != 0) {
    while (std::fabs(v) < 1) {
      v *= 1000;
      exponent -= 3;
    }
  }
  const long double kThousandth = 0.001L;
  while (std::fabs(v) >= 1000) {
    v = static_cast<double>(v * kThousandth);
    exponent += 3;
  }
  std::snprintf(text, 24, "%3.3fe%+.1d", v, exponent);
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

namespace {

// A field read as the C library reads a 32-bit long: white space, a sign,
// digits; out of range it stops at the bound.
std::int64_t Field(std::string_view text) {
  const std::string field(text);
  const long value = std::strtol(field.c_str(), nullptr, 10);
  return std::clamp<long>(value, INT32_MIN, INT32_MAX);
}

}  // namespace

std::int64_t ClockTextSeconds(std::string_view text) {
  std::string_view hours, minutes, seconds = text;
  if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    seconds = text.substr(colon + 1);
    minutes = text.substr(0, colon);
    if (const std::size_t before = minutes.rfind(':'); before != std::string_view::npos) {
      hours = minutes.substr(0, before);
      minutes = minutes.substr(before + 1);
    }
  }
  return Field(hours) * 3600 + Field(minutes) * 60 + Field(seconds);
}

std::int32_t atot(char* text) {
  if (text == nullptr || *text == '\0') return 0;
  const std::int64_t sum = ClockTextSeconds(text);
  // The separating colons become terminators, as callers of old expect.
  if (char* colon = std::strrchr(text, ':')) {
    *colon = '\0';
    if (char* before = std::strrchr(text, ':')) *before = '\0';
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
}

void CatchMatherr(int signal) {
  if (signal == 0) return;
  static constexpr char kLine[] = "Morvane: arithmetic fault (division by zero)\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
