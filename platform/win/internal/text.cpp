#include "platform/win/internal/text.h"

#include <algorithm>
#include <cstring>

namespace winlayer::internal {

char FoldCase1252(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 'A' && byte <= 'Z') return static_cast<char>(byte + 32);
  if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<char>(byte + 32);  // À..Þ but ×
  switch (byte) {
    case 0x8A:
      return static_cast<char>(0x9A);  // Š
    case 0x8C:
      return static_cast<char>(0x9C);  // Œ
    case 0x8E:
      return static_cast<char>(0x9E);  // Ž
    case 0x9F:
      return static_cast<char>(0xFF);  // Ÿ
    default:
      return c;
  }
}

bool EqualNoCase1252(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return FoldCase1252(x) == FoldCase1252(y); });
}

int CopyTextOut(std::string_view text, LPSTR buffer, int max_count) {
  if (max_count <= 0 || !buffer) return 0;
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(max_count - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

}  // namespace winlayer::internal
