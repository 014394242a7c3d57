/*
 * Draws two perpendicular lines across the surface and can keep the pixels beneath them. Draw
 * finds the end points, turns each line into a list of relative steps, and walks those lists to
 * collect the pixels before GDI draws. Restore walks the same lists from the same start points, so
 * the lists, the end points and the kept counts belong together and must not change between the
 * two calls.
 */
#include "morvane/overlays/bw_cursor.h"

#include <algorithm>
#include <cmath>

#include "morvane/config/config.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/pen_brush.h"

using morvane::overlays::kEndStep;
using morvane::overlays::WalkSteps;

namespace {

constexpr const char* kDrawError = "BWCursor::Draw() Error";

// Fills `list` with the steps from `from` to `to` and the end pair; false when
// they do not fit.
bool BuildList(POINT from, POINT to, morvane::overlays::internal::OverlayList<signed char>& list) {
  signed char* position = list.data();
  const signed char* end = list.end() - 2;
  if (list.size() < 2 || !BWObject::CalcLine(from, to, position, end)) return false;
  position[0] = kEndStep;
  position[1] = kEndStep;
  return true;
}

}  // namespace

BWCursor::BWCursor(const RECT& rect, unsigned char* bits, TConfig* config) : BWObject(rect, bits, config) {
  const double w = rect.right - rect.left, h = rect.bottom - rect.top;
  const long diagonal = static_cast<long>(std::sqrt(w * w + h * h));
  // The room grows with the zoom: a 640 x 480 surface has a diagonal of 800, so zoom 1 gives 1600
  // x 1.1 = 1760 pixels, and twice as many bytes for the steps.
  PixelListSize = static_cast<long>((diagonal << GetMagnification()) * 1.1);
  ListSize = 2 * PixelListSize;
  // All four lists or none: Draw and Restore test them together, so after one failure the others
  // would only hold memory.
  if (!VerticalList.Allocate(ListSize) || !HorizontalList.Allocate(ListSize) || !VPixelList.Allocate(PixelListSize) ||
      !HPixelList.Allocate(PixelListSize)) {
    VerticalList.Free();
    HorizontalList.Free();
    VPixelList.Free();
    HPixelList.Free();
    ShowError("Insufficient memory to draw cursor", "No Memory");
  }
}

BWCursor::~BWCursor() = default;

void BWCursor::GetEnds(POINT& p1, POINT& p2, POINT& p3, POINT& p4) const {
  p1 = POINT{x1, y1};
  p2 = POINT{x2, y2};
  p3 = POINT{x3, y3};
  p4 = POINT{x4, y4};
}

void BWCursor::Draw(HDC hdc, bool save, int x, int y) {
  if (r.right <= r.left || r.bottom <= r.top) return;  // no surface to draw on
  x = std::clamp<int>(x, r.left, r.right - 1);
  y = std::clamp<int>(y, r.top, r.bottom - 1);
  const int angle = CursorAngle();
  const RECT bounds{0, 0, r.right, r.bottom};
  POINT a{}, b{};
  CalcCursor(bounds, POINT{x, y}, angle, a, b);
  x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
  // PerpendicularAngle keeps the result within -90 to 90 for CalcCursor: 30 becomes 120 and then
  // -60.
  CalcCursor(bounds, POINT{x, y}, PerpendicularAngle(angle), a, b);
  x3 = a.x, y3 = a.y, x4 = b.x, y4 = b.y;
  // The end points are already set here, so GetEnds is right even when the lists are missing.
  if (!VerticalList.exists() || !HorizontalList.exists() || !VPixelList.exists() || !HPixelList.exists()) return;

  if (!BuildList(POINT{x1, y1}, POINT{x2, y2}, VerticalList)) {
    ShowError("VerticalList pointer overrun", kDrawError);
    return;
  }
  if (!BuildList(POINT{x3, y3}, POINT{x4, y4}, HorizontalList)) {
    ShowError("HorizontalList pointer overrun", kDrawError);
    return;
  }
  if (save) {
    SavedFlag = true;
    const auto keep = [&](const signed char* list, long x0, long y0, unsigned char* kept, std::size_t room,
                          std::size_t& count, const char* overrun_text) {
      count = 0;
      bool overrun = false;
      WalkSteps(list, x0, y0, [&](long px, long py) {
        // A point outside takes no entry. Restore applies the same test, otherwise the later bytes
        // would shift along the line.
        if (!Inside(px, py)) return;
        if (count == room) {
          overrun = true;
          return;
        }
        kept[count++] = Pixel(px, py);
      });
      if (overrun) ShowError(overrun_text, kDrawError);
    };
    // Both lines are kept before either is drawn, so where they cross both lists hold the original
    // pixel.
    keep(VerticalList.data(), x1, y1, VPixelList.data(), VPixelList.size(), v_kept_, "VPixelList pointer overrun");
    keep(HorizontalList.data(), x3, y3, HPixelList.data(), HPixelList.size(), h_kept_, "HPixelList pointer overrun");
  }

  const int style = Config && Config->GetDisplay().BeamColors == morvane::beam_colors::kGrayScale ? PS_DOT : PS_DASH;
  const HPEN pen = CreatePen(style, 1, RGB(0, 0, 0));
  const HGDIOBJ previous = SelectObject(hdc, pen);
  MoveToEx(hdc, x1, y1, nullptr);
  LineTo(hdc, x2, y2);
  MoveToEx(hdc, x3, y3, nullptr);
  LineTo(hdc, x4, y4);
  // The pen has to leave the device context before DeleteObject, since GDI does not delete a pen
  // that is still selected.
  SelectObject(hdc, previous);
  DeleteObject(pen);
}

void BWCursor::Restore(HDC) {
  if (!SavedFlag || !VerticalList.exists() || !HorizontalList.exists() || !VPixelList.exists() ||
      !HPixelList.exists()) {
    return;
  }
  const auto put_back = [&](const signed char* list, long x0, long y0, const unsigned char* kept, std::size_t count) {
    std::size_t i = 0;
    WalkSteps(list, x0, y0, [&](long px, long py) {
      if (Inside(px, py) && i < count) Pixel(px, py) = kept[i++];
    });
  };
  // Either line may go first, because a shared pixel has the same original value in both lists.
  put_back(HorizontalList.data(), x3, y3, HPixelList.data(), h_kept_);
  put_back(VerticalList.data(), x1, y1, VPixelList.data(), v_kept_);
}
