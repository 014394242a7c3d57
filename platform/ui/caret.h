// The caret: the thread's one blinking-free text cursor. A window that takes
// text makes it when it gains the focus and destroys it when it loses it. The
// caret is drawn by inverting its rectangle in the window, so a window hides
// it while it paints and shows it again after.
#pragma once

#include "platform/gdi/gdi_objects.h"
#include "platform/win/kernel/windef.h"

// A caret of `width` x `height` pixels (0: one pixel wide, the font's
// height); starts hidden at (0, 0). `bitmap` is accepted and not used.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// Client coordinates of the caret's window.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT point);
// Hide and show nest: the caret shows when every HideCaret was undone.
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT milliseconds);

namespace ui {

// Where the caret is and whether it shows, for tests.
struct CaretState {
  HWND hwnd = nullptr;  // null: the thread has none
  RECT rect{};          // client coordinates of its window
  bool shown = false;
};
CaretState CurrentCaret();

}  // namespace ui
