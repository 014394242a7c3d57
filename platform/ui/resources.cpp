/*
 * Reduces a resource argument to one comparable key, so that MAKEINTRESOURCE(12000) and "#12000"
 * give equal ResourceNames.
 */
#include "platform/ui/resources.h"

#include <cctype>
#include <cstdlib>

namespace ui {

ResourceName ResourceName::Of(LPCSTR name_or_id) {
  ResourceName result;
  if (!name_or_id) return result;
  if (IS_INTRESOURCE(name_or_id)) {
    result.id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name_or_id));
    return result;
  }
  // "#123" is the number 123, as the resource calls read it.
  if (name_or_id[0] == '#' && name_or_id[1] != '\0') {
    char* end = nullptr;
    const unsigned long value = std::strtoul(name_or_id + 1, &end, 10);
    // "#12ab", "#0" and "#70000" fail this test and stay ordinary names, '#' included.
    if (end && *end == '\0' && value > 0 && value <= 0xFFFF) {
      result.id = static_cast<WORD>(value);
      return result;
    }
  }
  for (const char* c = name_or_id; *c; ++c) {
    // toupper is undefined for negative values, which a plain char above 127 may have.
    result.name += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  }
  return result;
}

}  // namespace ui
