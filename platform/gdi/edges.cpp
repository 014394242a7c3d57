// Edges, focus rectangles and the standard small pictures, drawn with filled
// rectangles, single pixels and polygons in the system colours (the classic
// Windows look).
#include "platform/gdi/edges.h"

#include <algorithm>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/window_dc.h"

namespace {

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// System colour brushes belong to the system, so the one used here is not deleted. Skipping empty
// rectangles lets callers pass the strips and interiors of very small rectangles unchecked.
void Fill(HDC dc, const RECT& r, int colour) {
  if (!Empty(r)) FillRect(dc, &r, GetSysColorBrush(colour));
}

// A one-pixel ring on the chosen sides: `top_left` on the top and left edges,
// `bottom_right` on the others (which take the corners they share).
void Ring(HDC dc, const RECT& r, int top_left, int bottom_right, UINT sides) {
  // With all sides on a rectangle of at least 2 x 2, the four strips never overlap. For {0,0,10,5}
  // the top covers x 0 to 8, the left y 1 to 3, the bottom x 0 to 9 and the right y 0 to 3.
  if (Empty(r)) return;
  if (sides & BF_TOP) Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, top_left);
  if (sides & BF_LEFT) Fill(dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, top_left);
  if (sides & BF_BOTTOM) Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
  if (sides & BF_RIGHT) Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom - 1}, bottom_right);
}

// Moves only the sides that were drawn, so the next ring or the filled middle runs right up to a
// side left out.
RECT Shrunk(RECT r, UINT sides) {
  if (sides & BF_LEFT) ++r.left;
  if (sides & BF_TOP) ++r.top;
  if (sides & BF_RIGHT) --r.right;
  if (sides & BF_BOTTOM) --r.bottom;
  return r;
}

// The classic check mark, 7 x 7, one row per string.
constexpr const char* kCheckMark[7] = {"......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X...."};

void DrawMark(HDC dc, int left, int top, COLORREF colour) {
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      if (kCheckMark[y][x] == 'X') SetPixel(dc, left + x, top + y, colour);
    }
  }
}

// A round dot, `size` pixels across, by rows with their corners cut.
void DrawDot(HDC dc, int left, int top, int size, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  for (int y = 0; y < size; ++y) {
    // The end rows lose a pixel at each end only above size 2. At size 2 the cut would leave both
    // rows empty and the dot would vanish.
    const int cut = (y == 0 || y == size - 1) && size > 2 ? 1 : 0;
    const RECT row{left + cut, top + y, left + size - cut, top + y + 1};
    FillRect(dc, &row, brush);
  }
  DeleteObject(brush);
}

// The square a check box or radio button is drawn in.
RECT SquareAtLeft(const RECT& r, int side) {
  // An odd leftover pixel goes below: a side of 13 in a height of 20 leaves 3 rows above and 4
  // below.
  const int top = r.top + (r.bottom - r.top - side) / 2;
  return RECT{r.left, top, r.left + side, top + side};
}

// Polygon outlines with the pen and fills with the brush, so both take the same colour to give one
// solid shape. Taking the array by reference fixes its length at the three points passed on.
void Triangle(HDC dc, const POINT (&points)[3], COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  Polygon(dc, points, 3);
  // The old objects go back before the deletes, so the DC is left with its own selection rather
  // than with a pen and brush whose handles are gone.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void PushButtonFace(HDC dc, RECT r, UINT state) {
  if (state & DFCS_PUSHED) {
    // The face goes down first because it covers the whole rectangle and would wipe out rings
    // drawn before it.
    Fill(dc, r, COLOR_BTNFACE);
    Ring(dc, r, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW, BF_RECT);
    Ring(dc, Shrunk(r, BF_RECT), COLOR_BTNSHADOW, COLOR_BTNSHADOW, BF_RECT);
    return;
  }
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
}

void CheckBox(HDC dc, const RECT& r, UINT state) {
  // The box is at most 13 pixels wide. BF_ADJUST then takes the two rings of the sunken edge off
  // each side, leaving 9 x 9, in which the 7 x 7 mark sits one pixel in.
  RECT box = SquareAtLeft(r, std::min<LONG>(std::min(r.right - r.left, r.bottom - r.top), 13));
  DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  // Pressing dims only the inside; the mark turns grey only when the control is inactive.
  const bool dim = state & (DFCS_INACTIVE | DFCS_PUSHED);
  Fill(dc, box, dim ? COLOR_BTNFACE : COLOR_WINDOW);
  if (state & DFCS_CHECKED) {
    const int left = box.left + (box.right - box.left - 7) / 2;
    const int top = box.top + (box.bottom - box.top - 7) / 2;
    DrawMark(dc, left, top, GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  }
}

void RadioButton(HDC dc, const RECT& r, UINT state) {
  const RECT box = SquareAtLeft(r, std::min<LONG>(std::min(r.right - r.left, r.bottom - r.top), 12));
  const bool dim = state & (DFCS_INACTIVE | DFCS_PUSHED);
  HBRUSH inside = GetSysColorBrush(dim ? COLOR_BTNFACE : COLOR_WINDOW);
  HPEN rim = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old_brush = SelectObject(dc, inside);
  HGDIOBJ old_pen = SelectObject(dc, rim);
  Ellipse(dc, box.left, box.top, box.right, box.bottom);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(rim);
  if (state & DFCS_CHECKED) {
    // A full 12-pixel button gets a 4-pixel dot, 4 pixels in from each side. The minimum of 2
    // keeps the dot visible in tiny buttons.
    const int size = std::max<int>((box.right - box.left) / 3, 2);
    DrawDot(dc, box.left + (box.right - box.left - size) / 2, box.top + (box.bottom - box.top - size) / 2, size,
            GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  }
}

void ScrollArrow(HDC dc, RECT r, UINT state) {
  // The flat look wins over the pushed border, but a pushed arrow is still shifted below.
  if (state & DFCS_FLAT) {
    Fill(dc, r, COLOR_BTNFACE);
  } else if (state & DFCS_PUSHED) {
    Fill(dc, r, COLOR_BTNFACE);
    Ring(dc, r, COLOR_BTNSHADOW, COLOR_BTNSHADOW, BF_RECT);
  } else {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
  }
  // A pushed arrow moves one pixel right and down. For an unpushed 16 x 16 button at the origin
  // the centre is (8,8), half is 4 and depth 2, so the up arrow has corners (4,10), (12,10) and
  // (8,6).
  const int shift = (state & DFCS_PUSHED) ? 1 : 0;
  const int cx = (r.left + r.right) / 2 + shift, cy = (r.top + r.bottom) / 2 + shift;
  const int half = std::max<int>(std::min(r.right - r.left, r.bottom - r.top) / 4, 2);
  const int depth = std::max(half / 2, 1);
  POINT p[3];
  // The low four bits hold the direction; the flags for pushed, inactive and flat lie above them
  // and must be masked off. The default case draws the right arrow.
  switch (state & 0x000F) {
    case DFCS_SCROLLUP:
      p[0] = {cx - half, cy + depth}, p[1] = {cx + half, cy + depth}, p[2] = {cx, cy - depth};
      break;
    case DFCS_SCROLLDOWN:
      p[0] = {cx - half, cy - depth}, p[1] = {cx + half, cy - depth}, p[2] = {cx, cy + depth};
      break;
    case DFCS_SCROLLLEFT:
      p[0] = {cx + depth, cy - half}, p[1] = {cx + depth, cy + half}, p[2] = {cx - depth, cy};
      break;
    default:
      p[0] = {cx - depth, cy - half}, p[1] = {cx - depth, cy + half}, p[2] = {cx + depth, cy};
      break;
  }
  Triangle(dc, p, GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
}

void MenuMark(HDC dc, const RECT& r, UINT state) {
  // The caller picks the colour by setting the DC's text colour beforehand, so a mark can match
  // the text of its menu item.
  const COLORREF colour = GetTextColor(dc);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  switch (state & 0x000F) {
    case DFCS_MENUCHECK:
      DrawMark(dc, cx - 3, cy - 3, colour);
      return;
    case DFCS_MENUBULLET:
      DrawDot(dc, cx - 3, cy - 3, 6, colour);
      return;
    default: {
      const POINT p[3] = {{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}};
      Triangle(dc, p, colour);
      return;
    }
  }
}

}  // namespace

// Works inwards from a copy of the rectangle: each ring drawn shrinks it by a pixel on the chosen
// sides, so the inner ring, the middle fill and BF_ADJUST all start from what is left.
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  if (!rect) return FALSE;
  const UINT sides = flags & BF_RECT;
  RECT r = *rect;
  // The mono and flat styles ignore `edge` and take one pixel per side; mono wins if both are set.
  if (flags & (BF_MONO | BF_FLAT)) {
    const int colour = (flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW;
    Ring(dc, r, colour, colour, sides);
    r = Shrunk(r, sides);
  } else {
    const bool soft = flags & BF_SOFT;
    // Within each level raised wins over sunken. EDGE_ETCHED, sunken outside and raised inside,
    // gives shadow then highlight on the top and left, which reads as a groove.
    if (edge & BDR_RAISEDOUTER) {
      Ring(dc, r, soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW, sides);
      r = Shrunk(r, sides);
    } else if (edge & BDR_SUNKENOUTER) {
      Ring(dc, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, sides);
      r = Shrunk(r, sides);
    }
    if (edge & BDR_RAISEDINNER) {
      Ring(dc, r, soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, sides);
      r = Shrunk(r, sides);
    } else if (edge & BDR_SUNKENINNER) {
      Ring(dc, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT, sides);
      r = Shrunk(r, sides);
    }
  }
  if (flags & BF_MIDDLE) Fill(dc, r, COLOR_BTNFACE);
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  if (!rect || Empty(*rect)) return FALSE;
  // Every other pixel of the rim, walked round from the top-left corner.
  const RECT& r = *rect;
  // The count runs on round the corners and also over pixels that cannot be read, so the choice of
  // pixels depends on the rectangle alone and a second call hits the same ones. A 4 x 3 rectangle
  // at the origin has a rim of 10 and inverts (0,0), (2,0), (3,1), (2,2) and (0,2).
  long step = 0;
  auto visit = [dc, &step](LONG x, LONG y) {
    if (step++ % 2 != 0) return;
    const COLORREF colour = GetPixel(dc, x, y);
    if (colour != CLR_INVALID) SetPixel(dc, x, y, colour ^ 0x00FFFFFF);
  };
  for (LONG x = r.left; x < r.right; ++x) visit(x, r.top);
  for (LONG y = r.top + 1; y < r.bottom; ++y) visit(r.right - 1, y);
  // In a rectangle one row high the bottom row is the top row, and walking it again could undo
  // pixels just inverted. The check on the left column below does the same for a width of one.
  if (r.bottom - 1 > r.top) {
    for (LONG x = r.right - 2; x >= r.left; --x) visit(x, r.bottom - 1);
  }
  if (r.right - 1 > r.left) {
    for (LONG y = r.bottom - 2; y > r.top; --y) visit(r.left, y);
  }
  return TRUE;
}

// Dispatches on the kind and leaves `rect` unchanged, since the helpers work on copies. For
// buttons the push bit is tested before the radio bit, and whatever has neither, including
// DFCS_BUTTON3STATE, is drawn as a check box.
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT kind, UINT state) {
  if (!rect) return FALSE;
  switch (kind) {
    case DFC_BUTTON:
      if (state & DFCS_BUTTONPUSH) {
        PushButtonFace(dc, *rect, state);
      } else if (state & DFCS_BUTTONRADIO) {
        RadioButton(dc, *rect, state);
      } else {
        CheckBox(dc, *rect, state);
      }
      return TRUE;
    case DFC_SCROLL:
      ScrollArrow(dc, *rect, state);
      return TRUE;
    case DFC_MENU:
      MenuMark(dc, *rect, state);
      return TRUE;
    default:
      return FALSE;
  }
}
