/*
 * Converts between time text and a time counted in days. Reading cuts fields off the right end,
 * checks their ranges and adds them up as fractions of a day; writing splits a whole number of
 * seconds. Both take the separator from the global format settings at the time of the call.
 */
#include "components/shared/spin_edits/time_text.h"

#include <cmath>
#include <cstdlib>

#include "platform/vcl/exceptions.h"
#include "platform/vcl/sys_utils.h"

namespace components::shared {

namespace {

// A field as a decimal integer; empty or unreadable is 0.
long long Field(const std::string& text) {
  if (text.empty()) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  if (text.size() > 9) return 1000000000;  // certainly out of range, never overflowing
  return std::atoll(text.c_str());
}

// Cuts the part after the last separator off `rest`.
std::string TakeLast(std::string& rest, char separator) {
  const std::size_t at = rest.rfind(separator);
  if (at == std::string::npos) {
    // Without a separator the whole rest is the field; clearing it makes later cuts empty, which
    // Field reads as 0.
    std::string all = rest;
    rest.clear();
    return all;
  }
  std::string last = rest.substr(at + 1);
  rest.resize(at);
  return last;
}

}  // namespace

vcl::TDateTime ParseTimeText(const std::string& text, TTimeFormat format) {
  const char separator = vcl::FormatSettings.TimeSeparator;
  std::string rest = vcl::Trim(text);
  // These calls must keep their order, since each shortens rest: 1:02:03 gives 03, then 02, and
  // leaves 1.
  const long long last = Field(TakeLast(rest, separator));
  const long long middle = Field(TakeLast(rest, separator));
  const long long first = Field(rest);
  long long days = 0, hours = 0, minutes = 0, seconds = 0;
  if (format == tfDDHHMM) {
    days = first;
    hours = middle;
    minutes = last;
  } else {
    hours = first;
    minutes = middle;
    seconds = last;
  }
  // The limit on days also catches the 1000000000 that Field gives for long numbers.
  if (days < 0 || hours > 23 || minutes > 59 || seconds > 59 || days > 100000000) {
    throw vcl::EConvertError("'" + text + "' is not a valid " + (format == tfDDHHMM ? "day:hh:mm" : "hh:mm:ss"));
  }
  return static_cast<double>(days) + static_cast<double>(hours) / 24 + static_cast<double>(minutes) / 1440 +
         static_cast<double>(seconds) / 86400;
}

std::string FormatTimeText(vcl::TDateTime value, TTimeFormat format) {
  // Whole seconds, rounded: steps of a minute in days are not exact.
  const double seconds_total = std::round(std::fabs(value) * 86400);
  // A value that rounds to 0 seconds gets no minus.
  const char* sign = value < 0 && seconds_total > 0 ? "-" : "";
  // Checked before the cast, which is undefined for a double outside the range of long long.
  if (!std::isfinite(seconds_total) || seconds_total > 9e15) return std::string(sign).append("0:00:00");
  const auto total = static_cast<long long>(seconds_total);
  const long long days = total / 86400;
  // 1.5 days are 129600 seconds or 36 hours, and 36 % 24 leaves 12.
  const long long hours = total / 3600 % 24;
  const long long minutes = total / 60 % 60;
  const long long seconds = total % 60;
  const char sep = vcl::FormatSettings.TimeSeparator;
  if (format == tfDDHHMM) {
    return vcl::Format("%s%lld%c%.2lld%c%.2lld", sign, days, sep, hours, sep, minutes);
  }
  return vcl::Format("%s%lld%c%.2lld%c%.2lld", sign, hours, sep, minutes, sep, seconds);
}

}  // namespace components::shared
