// The clipboard: text and other blocks that one window puts there and any
// window of the process takes. One clipboard per process (there is no desktop
// clipboard to share here).
//
//   OpenClipboard(hwnd); EmptyClipboard();            // hwnd becomes the owner
//   HGLOBAL block = GlobalAlloc(GHND, length + 1);    // text and its NUL
//   memcpy(GlobalLock(block), text, length); GlobalUnlock(block);
//   SetClipboardData(CF_TEXT, block);                 // the clipboard owns it now
//   CloseClipboard();
//
// Only one window (or a null window, for the thread) has the clipboard open
// at a time; EmptyClipboard and SetClipboardData need it open.
#pragma once

#include "platform/win/global_memory.h"
#include "platform/win/kernel/windef.h"

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_OEMTEXT = 7;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_PALETTE = 9;

// FALSE when another window (or thread) has it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees every block it holds; the opener becomes the owner. FALSE with
// ERROR_CLIPBOARD_NOT_OPEN unless the caller opened it.
BOOL EmptyClipboard();
// Stores `memory` under `format`, freeing a block stored there before; the
// clipboard owns the block from now on. Null with ERROR_CLIPBOARD_NOT_OPEN
// unless the caller opened it.
HANDLE SetClipboardData(UINT format, HANDLE memory);
// The block stored under `format` (still the clipboard's), null when none or
// the clipboard is not open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();
