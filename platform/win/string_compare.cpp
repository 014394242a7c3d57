/*
 * Compares strings and changes their case byte by byte. Apart from lstrcmp, which ranks the raw
 * bytes, everything rests on FoldCase; upper-casing searches that fold backwards.
 */
#include "platform/win/string_compare.h"

#include <cstring>
#include <string_view>

#include "platform/win/kernel/internal/text_case.h"

namespace {

std::string_view View(LPCSTR text) { return text ? std::string_view(text) : std::string_view(); }

char UpperCase(char c) {
  // The upper-case byte whose fold is `c`, where there is one.
  for (int b = 0; b < 256; ++b) {
    const char candidate = static_cast<char>(b);
    if (candidate != c && winlayer::internal::FoldCase(candidate) == c) return candidate;
  }
  // Nothing else folds to `c`, as with a digit, so it stays as it is.
  return c;
}

}  // namespace

int lstrcmp(LPCSTR a, LPCSTR b) {
  const int order = View(a).compare(View(b));
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
  const std::string_view x = View(a), y = View(b);
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned, so that accented letters above 127 rank after ASCII even where char is signed.
    const auto p = static_cast<unsigned char>(winlayer::internal::FoldCase(x[i]));
    const auto q = static_cast<unsigned char>(winlayer::internal::FoldCase(y[i]));
    if (p != q) return p < q ? -1 : 1;
  }
  // All shared bytes match, so the shorter text ranks first: "ab" against "ABC" gives -1.
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

DWORD CharUpperBuff(LPSTR text, DWORD length) {
  // The count alone ends the loop; a NUL inside the text does not.
  for (DWORD i = 0; text && i < length; ++i) text[i] = UpperCase(text[i]);
  return length;
}

DWORD CharLowerBuff(LPSTR text, DWORD length) {
  for (DWORD i = 0; text && i < length; ++i) text[i] = winlayer::internal::FoldCase(text[i]);
  return length;
}

bool winlayer::EqualsIgnoreCase(std::string_view a, std::string_view b) { return internal::EqualsIgnoreCase(a, b); }
