// Mouse cursors: the system's standard shapes, and a module's own cursors,
// which a Windows program compiles into its executable and a program here
// registers as pictures at start-up. The layer keeps the current cursor:
// the presenter shows it, tests read it.
//
//   winlayer::RegisterCursor(nullptr, MAKEINTRESOURCE(12202), picture);  // once
//   SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(12202)));
//   winlayer::CursorResource(GetCursor());                               // 12202
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win/kernel/windef.h"

inline const LPCSTR IDC_ARROW = reinterpret_cast<LPCSTR>(std::uintptr_t{32512});
inline const LPCSTR IDC_IBEAM = reinterpret_cast<LPCSTR>(std::uintptr_t{32513});
inline const LPCSTR IDC_WAIT = reinterpret_cast<LPCSTR>(std::uintptr_t{32514});
inline const LPCSTR IDC_CROSS = reinterpret_cast<LPCSTR>(std::uintptr_t{32515});
inline const LPCSTR IDC_UPARROW = reinterpret_cast<LPCSTR>(std::uintptr_t{32516});
inline const LPCSTR IDC_SIZENWSE = reinterpret_cast<LPCSTR>(std::uintptr_t{32642});
inline const LPCSTR IDC_SIZENESW = reinterpret_cast<LPCSTR>(std::uintptr_t{32643});
inline const LPCSTR IDC_SIZEWE = reinterpret_cast<LPCSTR>(std::uintptr_t{32644});
inline const LPCSTR IDC_SIZENS = reinterpret_cast<LPCSTR>(std::uintptr_t{32645});
inline const LPCSTR IDC_SIZEALL = reinterpret_cast<LPCSTR>(std::uintptr_t{32646});
inline const LPCSTR IDC_NO = reinterpret_cast<LPCSTR>(std::uintptr_t{32648});
inline const LPCSTR IDC_HAND = reinterpret_cast<LPCSTR>(std::uintptr_t{32649});
inline const LPCSTR IDC_APPSTARTING = reinterpret_cast<LPCSTR>(std::uintptr_t{32650});
inline const LPCSTR IDC_HELP = reinterpret_cast<LPCSTR>(std::uintptr_t{32651});

// A standard cursor with a null instance, or the module's registered cursor
// (null instance: the program's own module) by number, "#n" or name (case
// ignored). Null with ERROR_RESOURCE_NAME_NOT_FOUND when there is none.
// Loading the same cursor again gives the same handle.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// Makes `cursor` the current cursor (null: none shown); returns the one before.
// The arrow is current until a program sets another.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Loaded cursors are shared and stay (TRUE); FALSE for an unknown handle.
BOOL DestroyCursor(HCURSOR cursor);

namespace winlayer {

// A cursor picture: `width` x `height` pixels 0xAARRGGBB, rows top first,
// alpha 0 transparent; (hot_x, hot_y) is the pixel the pointer points with.
struct CursorPicture {
  int width = 0;
  int height = 0;
  int hot_x = 0;
  int hot_y = 0;
  std::vector<std::uint32_t> pixels;
};

// A picture drawn as text, one string a row of equal length: 'X' black,
// 'o' white, anything else transparent.
CursorPicture DrawnCursor(std::initializer_list<const char*> rows, int hot_x, int hot_y);

// Registers cursor `name` of `module` (null: the program), replacing an
// earlier picture of that name; handles loaded before show the new one.
void RegisterCursor(HINSTANCE module, LPCSTR name, CursorPicture picture);

// What a cursor is: the standard shape's number (IDC_*) or the resource's
// number; 0 for a named resource, a null or an unknown handle.
int CursorResource(HCURSOR cursor);
// The resource name of a cursor registered by name ("ZCURSOR_PAN", upper
// case); empty otherwise.
std::string CursorResourceName(HCURSOR cursor);
// The picture of a registered cursor; false for a standard or unknown one.
bool CursorPictureOf(HCURSOR cursor, CursorPicture& picture);

// Called (on the calling thread) after SetCursor changed the current cursor;
// null removes it.
void SetCursorListener(std::function<void()> listener);

}  // namespace winlayer
