// Case-insensitive comparison of code page 1252 names, as Windows compares
// registry keys, INI sections and keys, and file names in a wildcard search.
// Letters fold to lower case; bytes that are not letters (for example 0xB2,
// the superscript two) compare as they are.
#pragma once

#include <string>
#include <string_view>

namespace winlayer::internal {

// The lower-case form of one code page 1252 byte.
constexpr char FoldCase(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 0x20);
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 0x20);  // accented capitals
  switch (b) {
    case 0x8A:
      return static_cast<char>(0x9A);  // S with caron
    case 0x8C:
      return static_cast<char>(0x9C);  // OE ligature
    case 0x8E:
      return static_cast<char>(0x9E);  // Z with caron
    case 0x9F:
      return static_cast<char>(0xFF);  // Y with diaeresis
    default:
      return c;
  }
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i])) return false;  // the same bytes need no folding
  }
  return true;
}

inline std::string FoldedCopy(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

}  // namespace winlayer::internal
