#include "morvane/persist/config_text.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "morvane/lib/dblgeom.h"

namespace morvane {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view SkipSpace(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  return text.substr(i);
}

std::int32_t Saturate(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// Reads blanks, a sign and digits from the front of `text` as scanf's "%d"
// does; advances `text` past them. Nothing without a digit.
std::optional<std::int32_t> ScanInt(std::string_view& text) {
  std::string_view rest = SkipSpace(text);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty() || !IsDigit(rest.front())) return std::nullopt;
  std::int64_t value = 0;
  while (!rest.empty() && IsDigit(rest.front())) {
    // Past the 32-bit range the exact value no longer matters.
    if (value <= std::int64_t{1} << 40) value = value * 10 + (rest.front() - '0');
    rest.remove_prefix(1);
  }
  text = rest;
  return Saturate(negative ? -value : value);
}

// The value of plain decimal digits with at most one point, when both the
// digits as a whole number and the power of ten they are divided by are exact
// doubles: then the one division rounds correctly, to the bits from_chars
// gives. The numbers a header or settings file holds are of this kind.
std::optional<double> ExactDecimal(std::string_view number) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
  if (number.size() > 19) return std::nullopt;  // 18 digits and a point cannot overflow
  std::uint64_t digits = 0;
  std::size_t decimals = 0;
  bool point = false;
  for (const char c : number) {
    if (c == '.') {
      point = true;
      continue;
    }
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    decimals += point ? 1 : 0;
  }
  if (digits > kExactLimit) return std::nullopt;
  if (decimals == 0 || digits == 0) return static_cast<double>(digits);  // the same, without a division
  return static_cast<double>(digits) / kPowersOfTen[decimals];
}

// Reads a decimal floating-point number from the front of `text` as scanf's
// "%lf" does for decimal text; advances `text` past it.
std::optional<double> ScanDouble(std::string_view& text) {
  const std::string_view rest = SkipSpace(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) negative = rest[i++] == '-';
  const std::size_t mantissa_start = i;
  std::size_t digits = 0;
  while (i < rest.size() && IsDigit(rest[i])) ++i, ++digits;
  if (i < rest.size() && rest[i] == '.') {
    ++i;
    while (i < rest.size() && IsDigit(rest[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  std::size_t end = i;
  if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < rest.size() && (rest[j] == '+' || rest[j] == '-')) ++j;
    if (j < rest.size() && IsDigit(rest[j])) {
      while (j < rest.size() && IsDigit(rest[j])) ++j;
      end = j;
    }
  }
  const std::string_view number = rest.substr(mantissa_start, end - mantissa_start);
  if (end == i) {
    if (const std::optional<double> exact = ExactDecimal(number)) {
      text = rest.substr(end);
      return negative ? -*exact : *exact;
    }
  }
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: infinity or zero, as strtod gives.
    // The number is too large when its first significant digit stands left of
    // the decimal point once the exponent is applied.
    std::size_t k = 0;
    long magnitude = 0;
    while (k < number.size() && (number[k] == '0')) ++k;
    if (k < number.size() && IsDigit(number[k])) {
      while (k < number.size() && IsDigit(number[k])) ++k, ++magnitude;
    } else if (k < number.size() && number[k] == '.') {
      ++k;
      while (k < number.size() && number[k] == '0') ++k, --magnitude;
    }
    const std::size_t e = number.find_first_of("eE");
    if (e != std::string_view::npos) {
      std::string_view exponent = number.substr(e + 1);
      magnitude += ScanInt(exponent).value_or(0);
    }
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  text = rest.substr(end);
  return negative ? -value : value;
}

}  // namespace

std::string FormatInt(std::int32_t value) { return std::to_string(value); }

std::string FormatBool(bool value) { return value ? "1" : "0"; }

std::string FormatDouble(double value) {
  // Room for the 309 integer digits of the largest double and six decimals.
  char text[330];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
}

std::string FormatIntPair(std::int32_t x, std::int32_t y) { return FormatInt(x) + "," + FormatInt(y); }

std::string FormatDoublePair(double x, double y) { return FormatDouble(x) + "," + FormatDouble(y); }

std::string FormatIntList(const std::int32_t* list, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += FormatInt(list[i]);
  }
  return text;
}

double ParseDouble(std::string_view text) { return ScanDouble(text).value_or(0.0); }

std::int32_t ParseInt(std::string_view text) { return TruncateToInt(ParseDouble(text)); }

std::int32_t ParseDecimalInt(std::string_view text) { return ScanInt(text).value_or(0); }

void ScanIntPair(std::string_view text, std::int32_t& first, std::int32_t& second) {
  const bool both = text.find(',') != std::string_view::npos;
  const std::optional<std::int32_t> x = ScanInt(text);
  if (!x) return;
  first = *x;
  if (!both || text.empty() || text.front() != ',') return;
  text.remove_prefix(1);
  if (const std::optional<std::int32_t> y = ScanInt(text)) second = *y;
}

void ScanDoublePair(std::string_view text, double& first, double& second) {
  const bool both = text.find(',') != std::string_view::npos;
  const std::optional<double> x = ScanDouble(text);
  if (!x) return;
  first = *x;
  if (!both || text.empty() || text.front() != ',') return;
  text.remove_prefix(1);
  if (const std::optional<double> y = ScanDouble(text)) second = *y;
}

void ScanIntList(std::string_view text, std::int32_t* list, int count) {
  int index = 0;
  while (index < count) {
    const std::size_t start = text.find_first_not_of(',');
    if (start == std::string_view::npos) return;
    text.remove_prefix(start);
    const std::size_t comma = text.find(',');
    list[index++] = ParseDecimalInt(text.substr(0, comma));
    if (comma == std::string_view::npos) return;
    text.remove_prefix(comma);
  }
}

void ScanIntSequence(std::string_view text, std::int32_t* list, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      if (text.empty() || text.front() != ',') return;
      text.remove_prefix(1);
    }
    const std::optional<std::int32_t> value = ScanInt(text);
    if (!value) return;
    list[i] = *value;
  }
}

}  // namespace morvane
