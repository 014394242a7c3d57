// Basic kernel-mode types: the NT names a driver written for the Windows
// Driver Model uses, on top of the Win32-shaped basics of platform/win.
//
// ULONG and LONG are 32 bits, as on Windows; WCHAR is a UTF-16 code unit, so
// counted wide strings (UNICODE_STRING) keep their Windows layout and their
// literals are written u"...". NTSTATUS values and their test NT_SUCCESS are
// in ntstatus.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/kernel/guid.h"  // GUID, shared with user mode
#include "platform/win/kernel/windef.h"

using WCHAR = char16_t;
using PWCH = WCHAR*;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;
using PCHAR = CHAR*;
using PSTR = CHAR*;
using PCSTR = const CHAR*;
using CSHORT = std::int16_t;
using BOOLEAN = UCHAR;
using PBOOLEAN = BOOLEAN*;
using PUCHAR = UCHAR*;
using PUSHORT = USHORT*;
using PULONG = ULONG*;
using PULONG_PTR = ULONG_PTR*;
using LONG64 = std::int64_t;
using ULONG64 = std::uint64_t;
using PSIZE_T = SIZE_T*;
using CCHAR = char;
using KIRQL = UCHAR;
using PKIRQL = KIRQL*;
using KPRIORITY = LONG;
using KPROCESSOR_MODE = CCHAR;
using NTSTATUS = LONG;

inline constexpr KPROCESSOR_MODE KernelMode = 0;
inline constexpr KPROCESSOR_MODE UserMode = 1;

// A counted UTF-16 string: Length and MaximumLength are in bytes; Buffer need
// not end with a NUL.
struct UNICODE_STRING {
  USHORT Length;         // bytes in use
  USHORT MaximumLength;  // bytes of Buffer
  PWCH Buffer;
};
using PUNICODE_STRING = UNICODE_STRING*;
using PCUNICODE_STRING = const UNICODE_STRING*;

struct LIST_ENTRY {
  LIST_ENTRY* Flink;
  LIST_ENTRY* Blink;
};
using PLIST_ENTRY = LIST_ENTRY*;

// A pool tag from its four characters, first character in the lowest byte
// (the order in which the tag reads in a memory dump).
inline constexpr ULONG MakePoolTag(char a, char b, char c, char d) {
  return static_cast<ULONG>(static_cast<UCHAR>(a)) | (static_cast<ULONG>(static_cast<UCHAR>(b)) << 8) |
         (static_cast<ULONG>(static_cast<UCHAR>(c)) << 16) | (static_cast<ULONG>(static_cast<UCHAR>(d)) << 24);
}
