// The blanks of INI text (spaces and tabs), trimmed around section names,
// keys and values.
#pragma once

#include <string_view>

namespace winlayer::internal {

// A plain loop: the library's find_first_not_of looks each byte up in the set
// of blanks, which is slow on the long run of padding a header block ends with.
inline std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t first = 0;
  while (first < text.size() && blank(text[first])) ++first;
  std::size_t end = text.size();
  while (end > first && blank(text[end - 1])) --end;
  return text.substr(first, end - first);
}

}  // namespace winlayer::internal
