// Counted strings, GUID texts and the 8-bit/UTF-16 conversions of the layer.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/wdm/ex.h"
#include "platform/wdm/internal/text.h"
#include "platform/wdm/rtl.h"

namespace wdm::internal {
namespace {

// Code page 1252 at 0x80..0x9F (0 where the code page has no character).
constexpr char16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// Converts code page 1252 bytes to UTF-16. Bytes 0x80 to 0x9F go through the table, so 0x80
// becomes U+20AC; one without a character there keeps its own number, so 0x81 becomes U+0081.
std::u16string Widen(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (const char c : text) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // test and the table index.
    const auto byte = static_cast<unsigned char>(c);
    const char16_t high = byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : 0;
    wide += high ? high : static_cast<char16_t>(byte);
  }
  return wide;
}

// The reverse of Widen, giving one byte for each UTF-16 unit and '?' where the code page has no
// match.
std::string Narrow(std::u16string_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (const char16_t c : text) {
    char byte = '?';
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
      byte = static_cast<char>(c);
    } else {
      for (int i = 0; i < 32; ++i) {
        // U+0152 is found at index 12 and gives 0x8C. The table's zeros cannot match, as a zero
        // unit took the branch above.
        if (kHighControls[i] == c) byte = static_cast<char>(0x80 + i);
      }
    }
    narrow += byte;
  }
  return narrow;
}

// Length is in bytes, so 6 gives three characters, and no NUL is needed. The view borrows the
// buffer and must not outlive it.
std::u16string_view View(const UNICODE_STRING& string) {
  if (!string.Buffer) return {};
  return {string.Buffer, string.Length / sizeof(WCHAR)};
}

// Changes only A to Z and keeps the length, so offsets in the result also fit the original text.
std::u16string AsciiLower(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return lower;
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace wdm::internal

// Nothing is copied: the string points at `source`, which must outlive it. "abc" gives Length 6
// and MaximumLength 8, while a null source gives an empty string with no buffer.
void RtlInitUnicodeString(PUNICODE_STRING destination, PCWSTR source) {
  std::size_t length = 0;
  if (source) {
    while (source[length]) ++length;
  }
  destination->Buffer = const_cast<PWCH>(source);
  destination->Length = static_cast<USHORT>(length * sizeof(WCHAR));
  destination->MaximumLength = source ? static_cast<USHORT>((length + 1) * sizeof(WCHAR)) : 0;
}

void RtlFreeUnicodeString(PUNICODE_STRING string) {
  // Only for pool buffers, not for strings set by RtlInitUnicodeString. Clearing the string
  // afterwards lets a second call find no buffer to free.
  if (string->Buffer) ExFreePool(string->Buffer);
  *string = {};
}

void RtlCopyUnicodeString(PUNICODE_STRING destination, PCUNICODE_STRING source) {
  if (!source || !source->Buffer) {
    destination->Length = 0;
    return;
  }
  // Text that does not fit is cut without an error: 8 bytes into a MaximumLength of 6 leaves three
  // characters and no room for a NUL.
  const USHORT bytes = std::min(source->Length, destination->MaximumLength);
  RtlCopyMemory(destination->Buffer, source->Buffer, bytes);
  destination->Length = bytes;
  if (bytes + sizeof(WCHAR) <= destination->MaximumLength) destination->Buffer[bytes / sizeof(WCHAR)] = 0;
}

NTSTATUS RtlAppendUnicodeStringToString(PUNICODE_STRING destination, PCUNICODE_STRING source) {
  if (!source->Length) return STATUS_SUCCESS;
  // Summed in a wider type than USHORT, so two long strings cannot wrap round and appear to fit.
  const std::size_t total = std::size_t{destination->Length} + source->Length;
  if (total > destination->MaximumLength) return STATUS_BUFFER_TOO_SMALL;
  // A move rather than a copy, since the source may lie in the destination's own buffer, as when a
  // string is appended to itself.
  RtlMoveMemory(reinterpret_cast<UCHAR*>(destination->Buffer) + destination->Length, source->Buffer, source->Length);
  destination->Length = static_cast<USHORT>(total);
  // The NUL is optional: 4 bytes added to 4 fit a MaximumLength of 8 exactly, and the result is
  // then unterminated.
  if (total + sizeof(WCHAR) <= destination->MaximumLength) destination->Buffer[total / sizeof(WCHAR)] = 0;
  return STATUS_SUCCESS;
}

NTSTATUS RtlAppendUnicodeToString(PUNICODE_STRING destination, PCWSTR source) {
  UNICODE_STRING string;
  // A null `source` becomes an empty string, so the append succeeds and changes nothing.
  RtlInitUnicodeString(&string, source);
  return RtlAppendUnicodeStringToString(destination, &string);
}

NTSTATUS RtlGUIDFromString(PCUNICODE_STRING text, GUID* guid) {
  // Narrowed first: a character outside code page 1252 becomes '?', which no GUID holds.
  const std::optional<GUID> parsed = winlayer::ParseGuid(wdm::internal::Narrow(wdm::internal::View(*text)));
  // On failure `guid` keeps its old value.
  if (!parsed) return STATUS_INVALID_PARAMETER;
  *guid = *parsed;
  return STATUS_SUCCESS;
}

NTSTATUS RtlStringFromGUID(const GUID& guid, PUNICODE_STRING text) {
  const std::u16string wide = wdm::internal::Widen(winlayer::FormatGuid(guid));
  // The 38 characters and their NUL take 78 bytes, so Length is 76 and MaximumLength 78.
  const std::size_t bytes = (wide.size() + 1) * sizeof(WCHAR);
  auto* buffer = static_cast<PWCH>(ExAllocatePoolWithTag(PagedPool, bytes, MakePoolTag('R', 't', 'l', 'S')));
  if (!buffer) return STATUS_NO_MEMORY;
  std::memcpy(buffer, wide.c_str(), bytes);
  text->Buffer = buffer;
  text->Length = static_cast<USHORT>(wide.size() * sizeof(WCHAR));
  text->MaximumLength = static_cast<USHORT>(bytes);
  return STATUS_SUCCESS;
}
