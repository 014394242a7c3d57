// The program's window icons, drawn at start-up: the main frame's and the
// beam windows' a false-colour spot, the results window's a sheet of rows,
// the tilt/rotate window's a peak, the M2 plot's two caustics.
#include "morvane/shell/icons.h"

#include <initializer_list>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/shapes.h"
#include "platform/ui/icon.h"

namespace morvane::shell {
namespace {

// The old pen and brush are selected back before the new ones are deleted, since GDI objects must
// not be deleted while selected into a device context. The shape comes as a plain function
// pointer, so the lambdas passed here cannot capture anything.
void Filled(HDC dc, COLORREF pen_colour, COLORREF fill, void (*draw)(HDC)) {
  HPEN pen = CreatePen(PS_SOLID, 1, pen_colour);
  HBRUSH brush = CreateSolidBrush(fill);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  draw(dc);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// Joins the points in order; the first only sets the starting position, so a single point draws
// nothing. LineTo leaves out its end pixel: a line from y 1 to y 31 covers 1 to 30.
void Line(HDC dc, COLORREF colour, int width, std::initializer_list<POINT> points) {
  HPEN pen = CreatePen(PS_SOLID, width, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  bool first = true;
  for (const POINT p : points) {
    if (first)
      MoveToEx(dc, p.x, p.y, nullptr);
    else
      LineTo(dc, p.x, p.y);
    first = false;
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// A beam's spot in the palette's colours, from the dark edge to the hot centre.
void Spot(HDC dc) {
  // Each shape covers the middle of the one before, so the order runs from large to small: after
  // the full square, ellipses of 24 by 20, 16 by 14, 10 by 8 and 4 by 4 leave coloured rings.
  Filled(dc, RGB(0, 0, 0), RGB(64, 0, 128), [](HDC d) { Rectangle(d, 0, 0, 32, 32); });
  Filled(dc, RGB(0, 0, 255), RGB(0, 0, 255), [](HDC d) { Ellipse(d, 4, 6, 28, 26); });
  Filled(dc, RGB(0, 192, 0), RGB(0, 192, 0), [](HDC d) { Ellipse(d, 8, 9, 24, 23); });
  Filled(dc, RGB(255, 255, 0), RGB(255, 255, 0), [](HDC d) { Ellipse(d, 11, 12, 21, 20); });
  Filled(dc, RGB(255, 0, 0), RGB(255, 0, 0), [](HDC d) { Ellipse(d, 14, 14, 18, 18); });
}

void Frame(HDC dc) { Spot(dc); }

void Beam(HDC dc) {
  Spot(dc);
  // The white cross is drawn after the spot so that it lies on top.
  Line(dc, RGB(255, 255, 255), 1, {{16, 1}, {16, 31}});
  Line(dc, RGB(255, 255, 255), 1, {{1, 16}, {31, 16}});
}

void Results(HDC dc) {
  Filled(dc, RGB(0, 0, 0), RGB(255, 255, 255), [](HDC d) { Rectangle(d, 4, 1, 28, 31); });
  // Gives six rows, at y = 6, 10, 14, 18, 22 and 26, all inside the sheet's lower edge at 31.
  for (int y = 6; y < 28; y += 4) {
    Line(dc, RGB(0, 0, 128), 1, {{7, y}, {15, y}});
    Line(dc, RGB(0, 0, 0), 1, {{18, y}, {25, y}});
  }
}

void TiltRotate(HDC dc) {
  Filled(dc, RGB(0, 0, 0), RGB(192, 192, 192), [](HDC d) { Rectangle(d, 0, 0, 32, 32); });
  Line(dc, RGB(0, 0, 128), 1, {{2, 26}, {10, 22}, {14, 8}, {16, 4}, {18, 8}, {22, 22}, {30, 26}});
  Line(dc, RGB(0, 0, 128), 1, {{2, 26}, {16, 31}, {30, 26}});
  Line(dc, RGB(255, 0, 0), 2, {{6, 4}, {10, 2}});
}

void Plot(HDC dc) {
  Filled(dc, RGB(0, 0, 0), RGB(255, 255, 255), [](HDC d) { Rectangle(d, 0, 0, 32, 32); });
  // Grid lines at x = 8, 16 and 24, drawn first so that the curves run over them.
  for (int x = 8; x < 32; x += 8) Line(dc, RGB(192, 192, 192), 1, {{x, 1}, {x, 31}});
  Line(dc, RGB(255, 0, 0), 1, {{2, 4}, {8, 13}, {13, 19}, {17, 20}, {21, 18}, {26, 11}, {30, 4}});
  // The red curve moved down by 6 at every point.
  Line(dc, RGB(0, 0, 255), 1, {{2, 10}, {8, 19}, {13, 25}, {17, 26}, {21, 24}, {26, 17}, {30, 10}});
}

}  // namespace

// Ties each icon number to its painter. The painters use fixed coordinates for a square of 32 by
// 32, so a new icon needs a painter of that size and a line here.
void RegisterWindowIcons() {
  ui::RegisterIcon(kFrameIconId, &Frame);
  ui::RegisterIcon(kBeamIconId, &Beam);
  ui::RegisterIcon(kResultsIconId, &Results);
  ui::RegisterIcon(kTiltRotateIconId, &TiltRotate);
  ui::RegisterIcon(kPlotIconId, &Plot);
}

}  // namespace morvane::shell
