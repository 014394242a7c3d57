// GUIDs: the 16-byte identifiers of device-interface classes, with the text
// form "{F1751146-E162-4384-9941-8657EB74928A}" that registries and device
// paths carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win/kernel/windef.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);
using LPGUID = GUID*;
using LPCGUID = const GUID*;

inline bool IsEqualGUID(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}
inline bool operator==(const GUID& a, const GUID& b) { return IsEqualGUID(a, b); }

namespace winlayer {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case (lower case with
// `lower`), braces included.
std::string FormatGuid(const GUID& guid, bool lower = false);

// The GUID of a braced text in either case; none for anything else.
std::optional<GUID> ParseGuid(std::string_view text);

}  // namespace winlayer
