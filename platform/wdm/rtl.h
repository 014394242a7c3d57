// Run-time library of the kernel: counted strings, GUID text, registry
// queries, memory helpers, and the debugger output (DbgPrint) and checks
// (RtlAssert) that drivers trace through.
//
// DbgPrint output is captured by the simulated system (debug_output.h) for
// tests to read, and echoed to stderr when WDM_DEBUG_ECHO is set. Its format
// follows the kernel's: "l" means 32 bits (LONG/ULONG), "%ws" and "%S" print a
// WCHAR string, "%wZ" a UNICODE_STRING*.
//
// The registry is the layer's own (platform/win/kernel/registry.h): the absolute path
// "\Registry\Machine\<key>" is HKEY_LOCAL_MACHINE\<key> and
// "\Registry\User\<key>" is HKEY_USERS\<key>.
#pragma once

#include <cstring>

#include "platform/wdm/ntdef.h"
#include "platform/wdm/ntstatus.h"
#include "platform/win/kernel/registry.h"  // the value types REG_SZ, REG_DWORD

void RtlInitUnicodeString(PUNICODE_STRING destination, PCWSTR source);
// Frees a string whose buffer the system allocated from pool (for example the
// symbolic link name of IoRegisterDeviceInterface).
void RtlFreeUnicodeString(PUNICODE_STRING string);
void RtlCopyUnicodeString(PUNICODE_STRING destination, PCUNICODE_STRING source);
// Appends; STATUS_BUFFER_TOO_SMALL (nothing appended) when it does not fit.
NTSTATUS RtlAppendUnicodeToString(PUNICODE_STRING destination, PCWSTR source);
NTSTATUS RtlAppendUnicodeStringToString(PUNICODE_STRING destination, PCUNICODE_STRING source);

// Accepts exactly "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (38 characters,
// hexadecimal digits in either case); anything else is STATUS_INVALID_PARAMETER.
NTSTATUS RtlGUIDFromString(PCUNICODE_STRING text, GUID* guid);
// "{XXXXXXXX-...}" in upper case into a new pool string (free with RtlFreeUnicodeString).
NTSTATUS RtlStringFromGUID(const GUID& guid, PUNICODE_STRING text);

inline void RtlCopyMemory(void* destination, const void* source, SIZE_T length) {
  if (length) std::memcpy(destination, source, length);
}
inline void RtlMoveMemory(void* destination, const void* source, SIZE_T length) {
  if (length) std::memmove(destination, source, length);
}
inline void RtlZeroMemory(void* destination, SIZE_T length) {
  if (length) std::memset(destination, 0, length);
}
inline void RtlFillMemory(void* destination, SIZE_T length, UCHAR fill) {
  if (length) std::memset(destination, fill, length);
}

// --- Registry queries.
using PRTL_QUERY_REGISTRY_ROUTINE = NTSTATUS (*)(PWSTR value_name, ULONG value_type, PVOID value_data,
                                                 ULONG value_length, PVOID context, PVOID entry_context);

struct RTL_QUERY_REGISTRY_TABLE {
  PRTL_QUERY_REGISTRY_ROUTINE QueryRoutine;
  ULONG Flags;
  PWSTR Name;
  PVOID EntryContext;
  ULONG DefaultType;
  PVOID DefaultData;
  ULONG DefaultLength;
};
using PRTL_QUERY_REGISTRY_TABLE = RTL_QUERY_REGISTRY_TABLE*;

inline constexpr ULONG RTL_REGISTRY_ABSOLUTE = 0;
inline constexpr ULONG RTL_REGISTRY_OPTIONAL = 0x80000000;

inline constexpr ULONG RTL_QUERY_REGISTRY_REQUIRED = 0x00000004;
inline constexpr ULONG RTL_QUERY_REGISTRY_NOVALUE = 0x00000010;
inline constexpr ULONG RTL_QUERY_REGISTRY_DIRECT = 0x00000020;

// Queries the values named by `table` (ended by an entry without routine and
// name) under the absolute key `path`.
//
// A missing key fails with STATUS_OBJECT_NAME_NOT_FOUND (with
// RTL_REGISTRY_OPTIONAL as without: nothing is written, the caller keeps what
// its buffers held). A missing value takes the entry's default when it has
// one, is skipped when it has none, and fails the query with
// STATUS_OBJECT_NAME_NOT_FOUND when the entry is RTL_QUERY_REGISTRY_REQUIRED.
//
// RTL_QUERY_REGISTRY_DIRECT entries write into EntryContext: a REG_DWORD into
// a ULONG, a REG_SZ into a UNICODE_STRING whose buffer must hold the text and
// its NUL (else STATUS_BUFFER_TOO_SMALL). Registry values are outside data, so
// a direct entry whose value type differs from its DefaultType fails with
// STATUS_OBJECT_TYPE_MISMATCH instead of being written into memory of another
// shape.
NTSTATUS RtlQueryRegistryValues(ULONG relative_to, PCWSTR path, PRTL_QUERY_REGISTRY_TABLE table, PVOID context,
                                PVOID environment);

// --- Debugger output and checks.
ULONG DbgPrint(PCSTR format, ...);
void DbgBreakPoint();  // reported by the verifier; execution goes on
// Reports a failed check ("*** Assertion failed: ...") and returns.
void RtlAssert(PVOID failed_assertion, PVOID file_name, ULONG line_number, PCHAR message);

#define ASSERT(expression) ((expression) ? (void)0 : RtlAssert((PVOID) #expression, (PVOID)__FILE__, __LINE__, nullptr))
