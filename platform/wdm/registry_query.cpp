// RtlQueryRegistryValues over the layer's registry.
#include <cstring>
#include <vector>

#include "platform/wdm/ex.h"
#include "platform/wdm/internal/text.h"
#include "platform/wdm/rtl.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"

namespace {

using wdm::internal::AsciiLower;
using wdm::internal::Narrow;
using wdm::internal::Widen;

// "\Registry\Machine\X" to HKEY_LOCAL_MACHINE and "X" ("\Registry\User\X": HKEY_USERS).
bool SplitKernelPath(const std::string& path, HKEY* root, std::string* sub_key) {
  // Lower case is used only for comparing. Lowering keeps the length, so the prefix can be cut
  // from the original path and the key name keeps its case: "\REGISTRY\Machine\Software\X" gives
  // "Software\X".
  const std::string lower = AsciiLower(path);
  for (const auto& [prefix, key] : {std::pair{std::string("\\registry\\machine"), HKEY_LOCAL_MACHINE},
                                    std::pair{std::string("\\registry\\user"), HKEY_USERS}}) {
    if (lower.compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = path.substr(prefix.size());
    // The prefix must end at a separator or at the end of the path, so "\Registry\MachineX" does
    // not match.
    if (!rest.empty() && rest[0] != '\\') continue;
    while (!rest.empty() && rest[0] == '\\') rest.erase(0, 1);
    *root = key;
    *sub_key = rest;
    return true;
  }
  // Neither output has been written when no prefix matches.
  return false;
}

// Owns an open key, so that RtlQueryRegistryValues closes it on each of its return paths. The
// handle stays null, and nothing is closed, until out() has been filled.
class KeyHandle {
 public:
  ~KeyHandle() {
    if (key_) RegCloseKey(key_);
  }
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// A string value's text without the NULs its writer may have counted.
std::u16string StringValue(const std::vector<BYTE>& data) {
  std::string text(data.begin(), data.end());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  // Once trailing NULs are gone, a NUL still inside ends the text: the bytes "AB\0C\0" become
  // "AB".
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return Widen(text);
}

// Stores text in the caller's UNICODE_STRING. With a null Buffer it allocates one from pool, which
// the caller then owns; otherwise the existing buffer must hold the text and its NUL. "abc" takes
// 6 bytes, so MaximumLength must be at least 8, and Length becomes 6. On failure the string is
// left as it was.
NTSTATUS WriteString(const std::u16string& text, PVOID entry_context) {
  auto* destination = static_cast<UNICODE_STRING*>(entry_context);
  const std::size_t bytes = text.size() * sizeof(WCHAR);
  if (!destination->Buffer) {
    auto* buffer =
        static_cast<PWCH>(ExAllocatePoolWithTag(PagedPool, bytes + sizeof(WCHAR), MakePoolTag('R', 't', 'l', 'S')));
    if (!buffer) return STATUS_NO_MEMORY;
    destination->Buffer = buffer;
    destination->MaximumLength = static_cast<USHORT>(bytes + sizeof(WCHAR));
  } else if (bytes + sizeof(WCHAR) > destination->MaximumLength) {
    return STATUS_BUFFER_TOO_SMALL;
  }
  std::memcpy(destination->Buffer, text.data(), bytes);
  destination->Buffer[text.size()] = 0;
  destination->Length = static_cast<USHORT>(bytes);
  return STATUS_SUCCESS;
}

// A direct entry: the value (or default) of `type` into EntryContext.
NTSTATUS WriteDirect(ULONG type, const void* data, std::size_t bytes, PVOID entry_context) {
  switch (type) {
    case REG_DWORD:
      // The destination is a ULONG, so exactly 4 bytes are accepted. A REG_DWORD default passes
      // here too, so its entry must set DefaultLength to 4.
      if (bytes != sizeof(ULONG)) return STATUS_OBJECT_TYPE_MISMATCH;
      std::memcpy(entry_context, data, sizeof(ULONG));
      return STATUS_SUCCESS;
    case REG_SZ:
    case REG_EXPAND_SZ:
      return WriteString(std::u16string(static_cast<const WCHAR*>(data), bytes / sizeof(WCHAR)), entry_context);
    default:
      return STATUS_OBJECT_TYPE_MISMATCH;
  }
}

std::u16string DefaultString(const RTL_QUERY_REGISTRY_TABLE& entry) {
  const auto* text = static_cast<const WCHAR*>(entry.DefaultData);
  if (!text) return {};
  // DefaultLength counts bytes, so 8 gives four characters. With a length of 0 the text is read up
  // to its NUL, which must then be present.
  if (entry.DefaultLength) return std::u16string(text, entry.DefaultLength / sizeof(WCHAR));
  return std::u16string(text);
}

// Reads one value and delivers it, or its default, either into EntryContext or through the entry's
// routine. The routine's status becomes the result, so a routine can stop the whole query by
// failing.
NTSTATUS QueryEntry(HKEY key, const RTL_QUERY_REGISTRY_TABLE& entry, PVOID context) {
  const std::string name = Narrow(entry.Name ? std::u16string_view(entry.Name) : std::u16string_view());
  DWORD type = REG_NONE;
  DWORD size = 0;
  std::vector<BYTE> data;
  // The first call asks only for the size, the second fetches the data, and the last resize keeps
  // just the bytes delivered. A failure of either call is handled as a missing value.
  LONG result = RegQueryValueEx(key, name.c_str(), nullptr, &type, nullptr, &size);
  if (result == ERROR_SUCCESS) {
    data.resize(size);
    result = RegQueryValueEx(key, name.c_str(), nullptr, &type, data.data(), &size);
    data.resize(size);
  }
  const bool direct = (entry.Flags & RTL_QUERY_REGISTRY_DIRECT) != 0;
  if (result != ERROR_SUCCESS) {
    // Tested before the defaults, so a default on a required entry is never used.
    if (entry.Flags & RTL_QUERY_REGISTRY_REQUIRED) return STATUS_OBJECT_NAME_NOT_FOUND;
    if (entry.DefaultType == REG_NONE) return STATUS_SUCCESS;
    if (entry.DefaultType == REG_SZ || entry.DefaultType == REG_EXPAND_SZ) {
      const std::u16string text = DefaultString(entry);
      if (direct) return WriteString(text, entry.EntryContext);
      // Routines get strings with the NUL counted in the length: "ab" is passed as 6 bytes. Direct
      // entries get the text alone, as WriteString adds the NUL itself.
      std::u16string with_nul = text + u'\0';
      return entry.QueryRoutine(entry.Name, entry.DefaultType, with_nul.data(),
                                static_cast<ULONG>(with_nul.size() * sizeof(WCHAR)), context, entry.EntryContext);
    }
    if (direct) return WriteDirect(entry.DefaultType, entry.DefaultData, entry.DefaultLength, entry.EntryContext);
    return entry.QueryRoutine(entry.Name, entry.DefaultType, entry.DefaultData, entry.DefaultLength, context,
                              entry.EntryContext);
  }
  // Outside data: a direct entry takes only the type its default names.
  if (direct && entry.DefaultType != REG_NONE && type != entry.DefaultType) return STATUS_OBJECT_TYPE_MISMATCH;
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    std::u16string text = StringValue(data);
    if (direct) return WriteString(text, entry.EntryContext);
    text += u'\0';
    // The text is a local buffer, so a routine that needs it later must copy it.
    return entry.QueryRoutine(entry.Name, type, text.data(), static_cast<ULONG>(text.size() * sizeof(WCHAR)), context,
                              entry.EntryContext);
  }
  // Strings were handled above, so REG_DWORD is the one type that can succeed here.
  if (direct) return WriteDirect(type, data.data(), data.size(), entry.EntryContext);
  return entry.QueryRoutine(entry.Name, type, data.data(), static_cast<ULONG>(data.size()), context,
                            entry.EntryContext);
}

}  // namespace

NTSTATUS RtlQueryRegistryValues(ULONG relative_to, PCWSTR path, PRTL_QUERY_REGISTRY_TABLE table, PVOID context, PVOID) {
  // Masking off the optional bit lets it accompany the absolute form; other bases are refused.
  if ((relative_to & ~RTL_REGISTRY_OPTIONAL) != RTL_REGISTRY_ABSOLUTE || !path || !table) {
    return STATUS_INVALID_PARAMETER;
  }
  HKEY root;
  std::string sub_key;
  if (!SplitKernelPath(Narrow(path), &root, &sub_key)) return STATUS_OBJECT_NAME_NOT_FOUND;
  KeyHandle key;
  if (RegOpenKeyEx(root, sub_key.c_str(), 0, KEY_READ, key.out()) != ERROR_SUCCESS) {
    return STATUS_OBJECT_NAME_NOT_FOUND;
  }
  for (const RTL_QUERY_REGISTRY_TABLE* entry = table; entry->QueryRoutine || entry->Name; ++entry) {
    // Checked as each entry is reached, so earlier entries may already have been delivered.
    if (!(entry->Flags & RTL_QUERY_REGISTRY_DIRECT) && !entry->QueryRoutine) return STATUS_INVALID_PARAMETER;
    const NTSTATUS status = QueryEntry(key.get(), *entry, context);
    // The first failure ends the query, and what earlier entries wrote stays in place.
    if (!NT_SUCCESS(status)) return status;
  }
  return STATUS_SUCCESS;
}
