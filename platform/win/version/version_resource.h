// Version resources. A program's or library's version block is the blob the
// build puts into its file (version_blob.h, cmake/VersionInfo.cmake); these
// calls find it in any such file, loaded or not, and look values up in the
// copy a caller keeps.
//
//   DWORD handle = 0;
//   std::vector<char> block(GetFileVersionInfoSize(path, &handle));
//   GetFileVersionInfo(path, handle, block.size(), block.data());
//   VerQueryValue(block.data(), "\\StringFileInfo\\040904e4\\ProductName", &value, &length);
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/kernel/windef.h"

// The fixed part of a version block ("\" in VerQueryValue).
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;  // major << 16 | minor
  DWORD dwFileVersionLS;  // release << 16 | build
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;  // VS_FF_*
  DWORD dwFileOS;
  DWORD dwFileType;  // VFT_*
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);
static_assert(offsetof(VS_FIXEDFILEINFO, dwFileFlags) == 28);
static_assert(offsetof(VS_FIXEDFILEINFO, dwFileDateLS) == 48);

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr DWORD VS_FF_DEBUG = 0x01;
inline constexpr DWORD VS_FF_PRERELEASE = 0x02;
inline constexpr DWORD VS_FF_PATCHED = 0x04;
inline constexpr DWORD VS_FF_PRIVATEBUILD = 0x08;
inline constexpr DWORD VS_FF_SPECIALBUILD = 0x20;
inline constexpr DWORD VFT_APP = 1;
inline constexpr DWORD VFT_DLL = 2;
inline constexpr DWORD VFT_DRV = 3;

// The size of the version block of the program or library `fileName`; 0 when
// it has none (ERROR_RESOURCE_TYPE_NOT_FOUND), when the file cannot be read
// (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED) or when its block is damaged
// (ERROR_READ_FAULT). `handle` is set to 0.
DWORD GetFileVersionInfoSize(LPCSTR fileName, LPDWORD handle);
// Copies the block into `data` (at least the size above); FALSE with the
// errors above, or ERROR_INSUFFICIENT_BUFFER when `size` is too small.
BOOL GetFileVersionInfo(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);
// Finds a value in a copied block: "\" the fixed part (VS_FIXEDFILEINFO),
// "\VarFileInfo\Translation" the language and code page pairs (two WORDs
// each), "\StringFileInfo\llllcccc\Name" a string entry (hexadecimal language
// and code page; a zero-terminated text, `length` counting the terminator).
// Names are compared without regard to case. The value lies in the block.
BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);
