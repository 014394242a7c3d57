// FormatFloat and FloatToStr over one decimal form of the value.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vcl/sys_utils.h"

namespace vcl {

// Shared by the number and date conversions and read on each call, so a change takes effect with
// the next conversion.
TFormatSettings FormatSettings;

namespace {

// value = 0.d1d2d3... x 10^exponent; digits without leading zeros (empty for 0).
struct Decimal {
  std::string digits;
  int exponent = 0;
  bool negative = false;
};

// Splits a value into sign, digits and exponent by way of printf: 1234.5 prints as
// 1.23450000000000e+03 and becomes digits 12345 with exponent 4. Infinities and NaN come back
// without digits, as 0 does, so a caller that must tell them apart tests for them first.
Decimal ToDecimal(double value) {
  Decimal d;
  d.negative = std::signbit(value) && value != 0;
  if (value == 0 || !std::isfinite(value)) return d;
  char text[64];
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 comes out as 3 with exponent 0, that
  // is 0.3.
  std::snprintf(text, sizeof text, "%.14e", std::fabs(value));  // d.dddddddddddddde+XX
  std::string digits;
  const char* p = text;
  for (; *p && *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  // One more than printf's exponent, because the point moves from behind the first digit to in
  // front of it.
  d.exponent = std::atoi(p + 1) + 1;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  d.digits = digits;
  return d;
}

// Rounds half away from zero to `places` digits after the decimal point.
void RoundAt(Decimal& d, int places) {
  // Number of leading digits that survive. 12.345 is 12345 with exponent 2, so two places keep 4
  // digits; the fifth is 5 and 1234 rounds up to 1235, which is 12.35.
  const int keep = d.exponent + places;
  if (keep >= static_cast<int>(d.digits.size())) return;
  // The value is below a tenth of the last place kept, as 0.004 at one place, and so rounds to 0.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      if (d.digits[static_cast<std::size_t>(i)] == '9') {
        d.digits[static_cast<std::size_t>(i)] = '0';
      } else {
        ++d.digits[static_cast<std::size_t>(i)];
        break;
      }
    }
    // The carry ran through every kept digit: 9.99 at one place turns 99 into 00, gets a 1 in
    // front and exponent 2, which is 10. With no digit kept, 0.6 at zero places becomes 1 the same
    // way.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// The digit at place `place` (0: units, 1: tens, -1: tenths).
char DigitAt(const Decimal& d, int place) {
  // For 12.35, digits 1235 with exponent 2, place 0 is index 1, the 2, and place -1 is index 2,
  // the 3. Places outside the stored digits read as 0.
  const int index = d.exponent - 1 - place;
  if (index < 0 || index >= static_cast<int>(d.digits.size())) return '0';
  return d.digits[static_cast<std::size_t>(index)];
}

struct Pattern {
  std::string prefix, suffix;
  int int_zeros = 0;    // integer digits always shown
  int int_places = 0;   // integer placeholders
  int frac_zeros = 0;   // decimals always shown
  int frac_places = 0;  // decimals at most
  bool grouping = false;
  bool has_point = false;
  bool exponent = false;
  bool exponent_plus = false;
  char exponent_char = 'E';
  int exponent_digits = 0;
};

// Reads one section of a format. "$"#,##0.00 net gives prefix $, four integer places with one zero
// always shown, grouping, two fixed decimals and the suffix " net".
Pattern Parse(const std::string& section) {
  Pattern p;
  bool in_number = false, after_number = false, in_fraction = false;
  std::string* literal = &p.prefix;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '"' || c == '\'') {
      const std::size_t end = section.find(c, i + 1);
      const std::size_t stop = end == std::string::npos ? section.size() : end;
      *literal += section.substr(i + 1, stop - i - 1);
      i = stop;
      continue;
    }
    const bool digit = c == '0' || c == '#';
    if (!after_number && (digit || ((c == '.' || c == ',') && in_number) || (c == '.' && !in_number))) {
      // A point with no placeholder behind it, before any number has begun, is plain text.
      if (c == '.' && !in_number && i + 1 < section.size() && section[i + 1] != '0' && section[i + 1] != '#') {
        *literal += c;
        continue;
      }
      in_number = true;
      if (c == '.') {
        in_fraction = true;
        p.has_point = true;
      } else if (c == ',') {
        if (!in_fraction) p.grouping = true;
      } else if (in_fraction) {
        ++p.frac_places;
        // Decimals are fixed up to the last 0, so 0.0#0 always shows three and 0.0# shows one or
        // two.
        if (c == '0') p.frac_zeros = p.frac_places;
      } else {
        ++p.int_places;
        // After the first 0 every further integer placeholder is fixed as well: #0## always shows
        // three digits.
        if (c == '0' || p.int_zeros > 0) ++p.int_zeros;
      }
      continue;
    }
    // An E counts as an exponent only with a sign behind it; otherwise it is text.
    if (in_number && !after_number && (c == 'E' || c == 'e') && i + 1 < section.size() &&
        (section[i + 1] == '+' || section[i + 1] == '-')) {
      p.exponent = true;
      p.exponent_char = c;
      p.exponent_plus = section[i + 1] == '+';
      i += 2;
      while (i < section.size() && section[i] == '0') {
        ++p.exponent_digits;
        ++i;
      }
      // Steps back onto the last character used, since the for loop advances once more.
      --i;
      after_number = true;
      literal = &p.suffix;
      continue;
    }
    // The first other character ends the number, and placeholders after it are copied as text.
    if (in_number) {
      after_number = true;
      literal = &p.suffix;
    }
    *literal += c;
  }
  return p;
}

std::string Group(const std::string& digits) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A separator goes where the digits left are a multiple of three: 1234567 gets one before the
    // 2 and one before the 5.
    if (i > 0 && (n - i) % 3 == 0) out += FormatSettings.ThousandSeparator;
    out += digits[i];
  }
  return out;
}

std::string Apply(const Pattern& p, double value, bool show_minus) {
  Decimal d = ToDecimal(value);
  int exponent_value = 0;
  if (p.exponent) {
    if (!d.digits.empty()) {
      const int int_digits = std::max(1, p.int_places);
      // Moves the point so that the integer placeholders are filled: 12345 under 0.00E+00 becomes
      // 1.2345 with exponent 4, then 1.23E+04.
      exponent_value = d.exponent - int_digits;
      d.exponent = int_digits;
      RoundAt(d, p.frac_places);
      // 9.996 at two decimals rounds to 10.00, so it is shown as 1.00 with the exponent raised by
      // one.
      if (d.exponent > int_digits) {  // rounding carried into a new digit
        ++exponent_value;
        d.exponent = int_digits;
      }
    }
  } else {
    RoundAt(d, p.frac_places);
  }
  std::string integer;
  // Integer digits are never cut to the number of placeholders, and a value below 1 has none here,
  // so #.00 shows 0.5 without a leading zero.
  for (int place = std::max(d.exponent, 0) - 1; place >= 0; --place) integer += DigitAt(d, place);
  while (static_cast<int>(integer.size()) < p.int_zeros) integer.insert(integer.begin(), '0');
  // Grouping follows the zero padding, so 5 under 0,000 shows as 0,005.
  if (p.grouping) integer = Group(integer);
  std::string fraction;
  for (int place = 1; place <= p.frac_places; ++place) fraction += DigitAt(d, -place);
  while (static_cast<int>(fraction.size()) > p.frac_zeros && fraction.back() == '0') fraction.pop_back();
  std::string out = p.prefix;
  const bool zero = d.digits.empty();
  // The test uses the rounded digits, so -0.001 under 0.00 shows no minus.
  if (show_minus && d.negative && !zero) out += '-';
  out += integer;
  if (!fraction.empty()) out += FormatSettings.DecimalSeparator + fraction;
  if (p.exponent) {
    out += p.exponent_char;
    if (exponent_value < 0) {
      out += '-';
    } else if (p.exponent_plus) {
      out += '+';
    }
    std::string e = std::to_string(std::abs(exponent_value));
    while (static_cast<int>(e.size()) < p.exponent_digits) e.insert(e.begin(), '0');
    out += e;
  }
  return out + p.suffix;
}

}  // namespace

// Splits the format at semicolons outside quotes into sections for positive, negative and zero
// values. The quotes stay in the sections, because Parse needs them to tell text from
// placeholders.
std::string FormatFloat(const std::string& Format, double Value) {
  std::vector<std::string> sections{""};
  char quote = 0;
  for (char c : Format) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  if (Format.empty()) return FloatToStr(Value);
  // The negative section supplies its own sign, so it gets the absolute value: -5 under 0;(0)
  // shows as (5). If it is empty, the first section is used with a minus.
  if (Value < 0 && sections.size() >= 2 && !sections[1].empty()) return Apply(Parse(sections[1]), -Value, false);
  if (sections.size() >= 3 && !sections[2].empty()) {
    const Pattern first = Parse(sections[0]);
    Decimal d = ToDecimal(Value);
    // The zero section also takes values that the first section would round to 0, such as 0.001
    // under 0.00.
    if (!first.exponent) RoundAt(d, first.frac_places);
    if (d.digits.empty()) return Apply(Parse(sections[2]), 0, false);
  }
  return Apply(Parse(sections[0]), Value, true);
}

std::string FloatToStr(double Value) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
  Decimal d = ToDecimal(Value);
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  // Plain notation runs from 0.00001 up to 15 integer digits; outside that range the E form is
  // used.
  if (d.exponent >= -4 && d.exponent <= 15) {
    if (d.exponent <= 0) {
      out += '0';
      out += FormatSettings.DecimalSeparator;
      // 0.05 is digit 5 with exponent -1, so one zero goes between the separator and the digit.
      out += std::string(static_cast<std::size_t>(-d.exponent), '0') + d.digits;
      return out;
    }
    for (int i = 0; i < d.exponent; ++i) {
      // Trailing zeros were stripped, so 1200 is 12 with exponent 4 and gets two zeros back.
      out += i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)] : '0';
    }
    if (static_cast<int>(d.digits.size()) > d.exponent) {
      out += FormatSettings.DecimalSeparator;
      out += d.digits.substr(static_cast<std::size_t>(d.exponent));
    }
    return out;
  }
  out += d.digits[0];
  if (d.digits.size() > 1) out += FormatSettings.DecimalSeparator + d.digits.substr(1);
  out += 'E';
  // One digit stands before the point here, so 1.5E20, stored with exponent 21, prints 20.
  out += std::to_string(d.exponent - 1);
  return out;
}

}  // namespace vcl
