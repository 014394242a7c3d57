/*
 * Maps cursor numbers to cursor handles and puts the chosen one on the display. A look-up tries
 * the program's own table first, then the built-in shapes, and ends at the arrow for an unknown
 * number. Assigning Screen->Cursor goes through the same look-up, except that crDefault asks the
 * window under the pointer to choose again.
 */
#include "platform/vcl/screen.h"

#include "platform/win/cursor.h"
#include "platform/win/cursor_position.h"
#include "platform/win/input.h"
#include "platform/win/nonclient.h"
#include "platform/win/send.h"
#include "platform/win/system_info.h"

namespace vcl {

namespace {

TScreen the_screen;

// The class library's own drag cursor: an arrow carrying a sheet.
HINSTANCE LibraryModule() {
  // The address of a static variable is unique in the process, so it serves as a module handle
  // under which "DRAG" cannot clash with a program's cursor of that name.
  static const char tag = 0;
  return reinterpret_cast<HINSTANCE>(const_cast<char*>(&tag));
}

HCURSOR DragCursor() {
  // A static local is initialised once, so the cursor is registered and loaded on first use and
  // the same handle is returned from then on.
  static const HCURSOR cursor = [] {
    winlayer::RegisterCursor(LibraryModule(), "DRAG",
                             winlayer::DrawnCursor(
                                 {
                                     "X...............",
                                     "XX..............",
                                     "XoX.............",
                                     "XooX............",
                                     "XoooX...........",
                                     "XooooX..........",
                                     "XoooooX.........",
                                     "XooooooX........",
                                     "XoooooXXX.......",
                                     "XoXooX..........",
                                     "XX.XooX.........",
                                     "X..XooXXXXXXX...",
                                     "....XXooooooX...",
                                     "......XooooooX..",
                                     "......XooooooX..",
                                     "......XXXXXXXX..",
                                 },
                                 0, 0));
    return LoadCursor(LibraryModule(), "DRAG");
  }();
  return cursor;
}

HCURSOR Standard(LPCSTR id) { return LoadCursor(nullptr, id); }

// Null is a proper answer for crNone, so found, not the handle, tells a known number from an
// unknown one.
HCURSOR BuiltIn(TCursor index, bool& found) {
  found = true;
  switch (index) {
    case crNone:
      return nullptr;
    case crDefault:
    case crArrow:
      return Standard(IDC_ARROW);
    case crCross:
      return Standard(IDC_CROSS);
    case crIBeam:
      return Standard(IDC_IBEAM);
    case crSizeNESW:
      return Standard(IDC_SIZENESW);
    case crSizeNS:
      return Standard(IDC_SIZENS);
    case crSizeNWSE:
      return Standard(IDC_SIZENWSE);
    case crSizeWE:
      return Standard(IDC_SIZEWE);
    case crUpArrow:
      return Standard(IDC_UPARROW);
    case crHourGlass:
      return Standard(IDC_WAIT);
    case crDrag:
      return DragCursor();
    case crNo:
      return Standard(IDC_NO);
    case crAppStart:
      return Standard(IDC_APPSTARTING);
    case crHelp:
      return Standard(IDC_HELP);
    case crHandPoint:
      return Standard(IDC_HAND);
    case crSizeAll:
      return Standard(IDC_SIZEALL);
    default:
      found = false;
      return nullptr;
  }
}

}  // namespace

// The pointer refers to a static object, so nobody may delete it.
TScreen* Screen = &the_screen;

HCURSOR TCursors::Get(TCursor index) const {
  // The program's entries come first, so one stored under a built-in number such as crHourGlass
  // replaces that shape until it is removed.
  auto it = own_.find(index);
  if (it != own_.end()) return it->second;
  bool found = false;
  const HCURSOR cursor = BuiltIn(index, found);
  return found ? cursor : BuiltIn(crDefault, found);
}

void TCursors::Set(TCursor index, HCURSOR cursor) {
  // Get returns a stored entry even if it is null, so null has to erase the entry for the built-in
  // shape to show again.
  if (cursor)
    own_[index] = cursor;
  else
    own_.erase(index);
}

TScreenCursor& TScreenCursor::operator=(TCursor value) {
  // Stored before any message goes out, so a window that reads Screen->Cursor while answering
  // WM_SETCURSOR already sees crDefault.
  value_ = value;
  if (value != crDefault) {
    SetCursor(Screen->Cursors[value]);
    return *this;
  }
  // The window under the pointer chooses again.
  POINT pointer{};
  GetCursorPos(&pointer);
  const HWND under = WindowFromPoint(pointer);
  // With no window there to answer, the default cursor is set directly.
  if (!under) {
    SetCursor(Screen->Cursors[crDefault]);
    return *this;
  }
  // WM_SETCURSOR carries the hit-test code in its low word, so the window is asked for that first.
  // The pointer is in screen coordinates, as WM_NCHITTEST expects; the WORD casts keep the low 16
  // bits, so -5 travels as 0xFFFB.
  const LRESULT hit =
      SendMessage(under, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(pointer.x), static_cast<WORD>(pointer.y)));
  SendMessage(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
              MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(WM_MOUSEMOVE)));
  return *this;
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

}  // namespace vcl
