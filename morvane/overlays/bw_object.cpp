#include "morvane/overlays/bw_object.h"

#include <cmath>

#include "morvane/config/config.h"
#include "morvane/overlays/internal/line_walk.h"
#include "morvane/overlays/internal/coordinates.h"
#include "platform/ui/message_box.h"

using morvane::overlays::internal::TruncInt;
using morvane::overlays::internal::WalkLine;

namespace {

constexpr double kObjectPi = 3.141592653589793;
constexpr double kOne = 1073741824.0;  // 2^30

}  // namespace

BWObject::BWObject(const RECT& rect, unsigned char* bits, TConfig* config)
    : r(rect),
      width(((rect.right - rect.left > 0 ? rect.right - rect.left : 0) + 3) & ~3L),
      pBigSurfaceBits(bits),
      Config(config) {}

BWObject::~BWObject() = default;

int BWObject::GetMagnification() const {
  const morvane::BeamServices* beam = Config ? Config->GetBeam() : nullptr;
  if (!beam) return 0;
  // The view's zoom levels are few; the bound keeps the shifts of the list
  // sizes defined whatever the window reports.
  const int zoom = beam->GetSPZ_Zoom();
  return zoom < 0 ? 0 : (zoom > 16 ? 16 : zoom);
}

std::int32_t BWObject::DblToFix(double d) {
  const double fixed = d * kOne;
  if (!(fixed == fixed)) return 0;
  if (fixed >= 2147483647.0) return INT32_MAX;
  if (fixed <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(fixed);
}

double BWObject::FixToDbl(std::int32_t l) { return l / kOne; }

bool BWObject::CalcLine(POINT from, POINT to, signed char*& list, const signed char* end) {
  bool fits = true;
  WalkLine(static_cast<std::int64_t>(to.x) - from.x, static_cast<std::int64_t>(to.y) - from.y, [&](int sx, int sy) {
    if (!fits || end - list < 2) {
      fits = false;
      return;
    }
    *list++ = static_cast<signed char>(sx);
    *list++ = static_cast<signed char>(sy);
  });
  return fits;
}

void BWObject::CalcCursor(const RECT& bounds, POINT centre, int angle, POINT& p1, POINT& p2) {
  const double x0 = centre.x, y0 = centre.y;
  if (angle >= -45 && angle <= 45) {
    // y = x t + c, from column 0 to the last column, each end pulled onto the
    // top or bottom row where it leaves them.
    const double t = std::tan(angle * kObjectPi / 180.0);
    const double c = y0 - x0 * t;
    p1 = POINT{0, TruncInt(c)};
    p2 = POINT{bounds.right - 1, TruncInt((bounds.right - 1) * t + c)};
    for (POINT* p : {&p1, &p2}) {
      if (p->y < bounds.top) {
        p->y = bounds.top;
        if (t != 0.0) p->x = TruncInt((p->y - c) / t);
      }
      if (p->y >= bounds.bottom) {
        p->y = bounds.bottom - 1;
        if (t != 0.0) p->x = TruncInt((p->y - c) / t);
      }
    }
    return;
  }
  // x = y t + c, from the top row to the bottom row, each end pulled onto the
  // first or last column where it leaves them.
  double t = std::tan((90 - std::abs(angle)) * kObjectPi / 180.0);
  if (angle < 0) t = -t;
  const double c = x0 - y0 * t;
  p1 = POINT{TruncInt(bounds.top * t + c), bounds.top};
  p2 = POINT{TruncInt((bounds.bottom - 1) * t + c), bounds.bottom - 1};
  for (POINT* p : {&p1, &p2}) {
    if (p->x < 0) {
      p->x = 0;
      if (t != 0.0) p->y = TruncInt((p->x - c) / t);
    }
    if (p->x >= bounds.right) {
      p->x = bounds.right - 1;
      if (t != 0.0) p->y = TruncInt((p->x - c) / t);
    }
  }
}

void BWObject::ShowError(const char* text, const char* caption) { MessageBox(nullptr, text, caption, MB_OK); }

int BWObject::CursorAngle() const {
  const morvane::BeamServices* beam = Config ? Config->GetBeam() : nullptr;
  if (!beam || beam->GetDisplay().CursorAxis != morvane::cursor_axis::kBeamAxes) return 0;
  // Whole degrees; a damaged rotation counts as 0 rather than a huge angle.
  const double rotation = Config->GetResults(true).Ellip.Rotation;
  return std::isfinite(rotation) && std::abs(rotation) <= 360.0 ? TruncInt(-rotation) : 0;
}

int BWObject::PerpendicularAngle(int angle) {
  int second = angle + 90;
  if (second > 90) second -= 180;
  if (second < -90) second += 180;
  return second;
}
