// Choosing a folder: SHBrowseForFolder.
//
// A dialog with the caller's title text, the current folder, its subfolders
// (a double click goes into one, "../" up) and a field for a folder's name;
// OK chooses the folder the field names (relative to the one shown), or the
// one shown when the field is empty. The answer is an item-id list that
// SHGetPathFromIDList turns into the path and CoTaskMemFree frees; null when
// cancelled. The callback (lpfn) hears BFFM_INITIALIZED and BFFM_SELCHANGED
// and may send the dialog BFFM_SETSELECTION (a path with wParam TRUE) to start
// elsewhere.
#pragma once

#include "platform/ui/common_dialog.h"
#include "platform/win/message.h"

struct ITEMIDLIST;  // opaque: the chosen folder
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

using BFFCALLBACK = int (*)(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);

struct BROWSEINFO {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;  // not used: the whole tree is offered
  LPSTR pszDisplayName;        // MAX_PATH bytes for the chosen folder's name, or null
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};
using LPBROWSEINFO = BROWSEINFO*;

inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x0002;
inline constexpr UINT BIF_STATUSTEXT = 0x0004;
inline constexpr UINT BIF_EDITBOX = 0x0010;
inline constexpr UINT BIF_VALIDATE = 0x0020;
inline constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;

inline constexpr UINT BFFM_INITIALIZED = 1;
inline constexpr UINT BFFM_SELCHANGED = 2;
inline constexpr UINT BFFM_SETSTATUSTEXT = WM_USER + 100;
inline constexpr UINT BFFM_ENABLEOK = WM_USER + 101;
inline constexpr UINT BFFM_SETSELECTION = WM_USER + 102;  // wParam TRUE: lParam is a path

PIDLIST_ABSOLUTE SHBrowseForFolder(LPBROWSEINFO info);
// Copies the folder's path (MAX_PATH bytes); FALSE for a null list.
BOOL SHGetPathFromIDList(PCIDLIST_ABSOLUTE list, LPSTR path);
void CoTaskMemFree(LPVOID memory);
