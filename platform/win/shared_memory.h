// Page-file backed file mappings: memory shared between the processes of one
// user, named or unnamed (CreateFileMapping with INVALID_HANDLE_VALUE).
//
// A named mapping is a POSIX shared-memory object of mode 0600 whose name
// carries the user id and the layer home (internal/named_object.h), so only
// processes of the same user and the same WIN_LAYER_HOME meet; it exists while
// any process holds a handle or a view of it. Mappings of files are not
// offered. Views start at multiples of 64 KiB, as on Windows.
//
//   HANDLE mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1024, "M2Handle");
//   bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
//   auto* block = static_cast<BYTE*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
#pragma once

#include "platform/win/kernel/handle_table.h"  // CloseHandle
#include "platform/win/kernel/windef.h"

inline constexpr DWORD PAGE_NOACCESS = 0x01;
inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD PAGE_WRITECOPY = 0x08;
inline constexpr DWORD SEC_COMMIT = 0x08000000;

inline constexpr DWORD FILE_MAP_COPY = 0x0001;
inline constexpr DWORD FILE_MAP_WRITE = 0x0002;
inline constexpr DWORD FILE_MAP_READ = 0x0004;
inline constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

inline constexpr DWORD MEM_COMMIT = 0x00001000;
inline constexpr DWORD MEM_MAPPED = 0x00040000;

// A new mapping of the given size, or, when the name exists, the existing one
// (its own size; the last error is then ERROR_ALREADY_EXISTS). Null on failure.
HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximum_size_high,
                         DWORD maximum_size_low, LPCSTR name);

// The existing mapping of that name; null with ERROR_FILE_NOT_FOUND when none.
// FILE_MAP_READ alone gives a handle whose views are read-only.
HANDLE OpenFileMapping(DWORD desired_access, BOOL inherit_handle, LPCSTR name);

// `bytes` 0 maps from the offset to the end. Null with ERROR_ACCESS_DENIED for
// a write view of a read-only handle or a view past the end,
// ERROR_MAPPED_ALIGNMENT for an offset that is not a multiple of 64 KiB.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desired_access, DWORD offset_high, DWORD offset_low, SIZE_T bytes);

// `base` must be an address MapViewOfFile returned.
BOOL UnmapViewOfFile(LPCVOID base);

struct MEMORY_BASIC_INFORMATION {
  PVOID BaseAddress;     // the page that holds the address
  PVOID AllocationBase;  // the view's start
  DWORD AllocationProtect;
  SIZE_T RegionSize;  // from BaseAddress to the end of the view
  DWORD State;        // MEM_COMMIT
  DWORD Protect;
  DWORD Type;  // MEM_MAPPED
};

// Describes the view that holds `address`, so a receiver can bound what it
// reads by the view's real size. Answers only for views of file mappings:
// 0 with ERROR_INVALID_PARAMETER for any other address.
SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* buffer, SIZE_T length);
