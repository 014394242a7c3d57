// The Open and Save As dialogs: GetOpenFileName and GetSaveFileName.
//
// A dialog in the classic form: the file name field, the files of the chosen
// type in the current folder, the folders to go to, the list of file types
// (the filter: pairs of NUL-ended description and patterns such as
// "Configuration\0*.cfg\0All Files (*.*)\0*.*\0\0", the pair nFilterIndex
// counts from 1 chosen first) and a Read only box (hidden by
// OFN_HIDEREADONLY). A name with a wildcard filters the list, a folder's name
// goes there; any other name is checked as the flags ask (OFN_PATHMUSTEXIST,
// OFN_FILEMUSTEXIST, OFN_CREATEPROMPT, OFN_OVERWRITEPROMPT; names with
// characters Windows forbids are refused unless OFN_NOVALIDATE) with a
// message box, then returned whole in lpstrFile (a Linux path), with its name
// in lpstrFileTitle, the offsets of the name and the extension, the chosen
// filter, and OFN_READONLY as the box was. A save without an extension gets
// lpstrDefExt. The process's current folder becomes the file's folder unless
// OFN_NOCHANGEDIR. With OFN_ALLOWMULTISELECT several files may be chosen:
// lpstrFile then holds the folder and each name, NUL-ended, then a NUL.
// Cancelling returns FALSE with CommDlgExtendedError 0; a result that does
// not fit nMaxFile returns FALSE with FNERR_BUFFERTOOSMALL and the size needed
// in the first two bytes. Hooks and custom templates are not offered.
#pragma once

#include "platform/ui/common_dialog.h"
#include "platform/win/message.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
  DWORD lStructSize;  // sizeof(OPENFILENAME)
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;  // in: the initial name (may be empty); out: the chosen path
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
using LPOPENFILENAME = OPENFILENAME*;

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_SHOWHELP = 0x00000010;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_NOVALIDATE = 0x00000100;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_SHAREAWARE = 0x00004000;
inline constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
inline constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_LONGNAMES = 0x00200000;

BOOL GetOpenFileName(LPOPENFILENAME open);
BOOL GetSaveFileName(LPOPENFILENAME save);
