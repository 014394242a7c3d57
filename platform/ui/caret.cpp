/*
 * Keeps one caret per thread and shows it by inverting the pixels of its rectangle. The functions
 * share one thread-local record, and a change of place, size or window erases a drawn caret before
 * altering that record, because the second inversion must hit the same pixels as the first. The
 * caret is drawn only while the hide count is zero.
 */
#include "platform/ui/caret.h"

#include "platform/gdi/colour.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/window_dc.h"
#include "platform/win/window.h"

namespace {

struct Caret {
  HWND hwnd = nullptr;
  int width = 1;
  int height = 1;
  POINT position{0, 0};
  // Shows still needed before the caret appears; a new one starts hidden.
  int hide_count = 1;
  bool drawn = false;  // its pixels are inverted in the window now
  UINT blink_ms = 530;
};

Caret& ThreadCaret() {
  thread_local Caret caret;
  return caret;
}

// Inverts the caret's pixels (drawing it, or taking it away again).
void Invert(Caret& c) {
  if (!IsWindow(c.hwnd)) return;
  const HDC dc = GetDC(c.hwnd);
  if (!dc) return;
  for (int y = c.position.y; y < c.position.y + c.height; ++y) {
    for (int x = c.position.x; x < c.position.x + c.width; ++x) {
      const COLORREF colour = GetPixel(dc, x, y);
      // The XOR undoes itself: 0x00102030 becomes 0x00EFDFCF, then 0x00102030 again. Pixels
      // outside the clipping region read as CLR_INVALID and are skipped.
      if (colour != CLR_INVALID) SetPixel(dc, x, y, colour ^ 0x00FFFFFF);
    }
  }
  ReleaseDC(c.hwnd, dc);
  c.drawn = !c.drawn;
}

void Erase(Caret& c) {
  if (c.drawn) Invert(c);
}

void DrawIfShown(Caret& c) {
  if (c.hwnd && c.hide_count == 0 && !c.drawn) Invert(c);
}

}  // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  if (!IsWindow(hwnd)) return FALSE;
  Caret& c = ThreadCaret();
  Erase(c);
  // The blink time outlives the caret, so it is carried over the reset.
  const UINT blink = c.blink_ms;
  c = Caret{};
  c.hwnd = hwnd;
  c.width = width > 0 ? width : 1;
  c.height = height > 0 ? height : 1;
  c.blink_ms = blink;
  return TRUE;
}

BOOL DestroyCaret() {
  Caret& c = ThreadCaret();
  if (!c.hwnd) return FALSE;
  Erase(c);
  c.hwnd = nullptr;
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  Caret& c = ThreadCaret();
  if (!c.hwnd) return FALSE;
  if (c.position.x == x && c.position.y == y) return TRUE;
  Erase(c);
  c.position = POINT{x, y};
  DrawIfShown(c);
  return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = ThreadCaret().position;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  Caret& c = ThreadCaret();
  if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
  // Stops at zero, so surplus shows are not saved up against a later hide.
  if (c.hide_count > 0) --c.hide_count;
  DrawIfShown(c);
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  Caret& c = ThreadCaret();
  if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
  Erase(c);
  ++c.hide_count;
  return TRUE;
}

UINT GetCaretBlinkTime() { return ThreadCaret().blink_ms; }

BOOL SetCaretBlinkTime(UINT milliseconds) {
  ThreadCaret().blink_ms = milliseconds;
  return TRUE;
}

namespace ui {

CaretState CurrentCaret() {
  const Caret& c = ThreadCaret();
  if (!c.hwnd || !IsWindow(c.hwnd)) return {};
  return CaretState{c.hwnd, RECT{c.position.x, c.position.y, c.position.x + c.width, c.position.y + c.height},
                    c.hide_count == 0};
}

}  // namespace ui
