/*
 * Matches a reply against a form one character at a time, then builds the number digit by digit.
 * Both parsers take their text from one helper that cuts it at the NUL or the buffer's end, so a
 * null buffer reads as an empty reply. What follows the number is not looked at: "P=12\r" gives
 * 12.
 */
#include "morvane/m2/motor/reply_parse.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace morvane::m2 {
namespace {

bool Space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The reply's text: up to its NUL or the buffer's end; none without a buffer.
std::string_view Text(const char* reply, std::size_t size) {
  return reply ? std::string_view(reply, strnlen(reply, size)) : std::string_view();
}

}  // namespace

std::optional<int> ScanNumber(const char* reply, std::size_t size, std::string_view form) {
  const std::string_view text = Text(reply, size);
  std::size_t at = 0;
  for (char f : form) {
    if (Space(f)) {
      while (at < text.size() && Space(text[at])) ++at;
      continue;
    }
    if (at >= text.size() || text[at] != f) return std::nullopt;
    ++at;
  }
  while (at < text.size() && Space(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return std::nullopt;
  std::int64_t value = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    value = value * 10 + (text[at] - '0');
    // Checked after each digit, so no run of digits can overflow the 64 bits. 2147483648 passes
    // here because "-2147483648" is valid; without the minus the range check below refuses it.
    if (value > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

bool Contains(const char* reply, std::size_t size, std::string_view word) {
  return Text(reply, size).find(word) != std::string_view::npos;
}

}  // namespace morvane::m2
