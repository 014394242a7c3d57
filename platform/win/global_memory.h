// Global memory blocks: what the clipboard takes and hands out.
//
// A block is named by its handle; GlobalLock gives the bytes' address until
// the matching GlobalUnlock (locks are counted), GlobalFree lets it go. Blocks
// never move here, so GMEM_MOVEABLE and GMEM_FIXED only differ in that a
// fixed block's handle is still a handle, not its address: code that keeps to
// GlobalLock works either way.
#pragma once

#include "platform/win/kernel/windef.h"

using HGLOBAL = void*;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Null with ERROR_NOT_ENOUGH_MEMORY when the bytes cannot be had. A block of 0
// bytes is valid (its address is not).
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's address; null with ERROR_INVALID_HANDLE for a handle that names
// no block.
LPVOID GlobalLock(HGLOBAL memory);
// TRUE while the block is still locked by an earlier GlobalLock.
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
// Null on success; the handle itself (ERROR_INVALID_HANDLE) when it names
// nothing.
HGLOBAL GlobalFree(HGLOBAL memory);
