#include "morvane/views/cursor_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/win/cursor.h"

namespace morvane::views {
namespace {

constexpr int kSize = 21;
constexpr int kMid = kSize / 2;

// A picture drawn in black, then ringed in white so it shows on any colour.
class Sketch {
 public:
  void Dot(int x, int y) {
    if (x >= 0 && y >= 0 && x < kSize && y < kSize) ink_[static_cast<std::size_t>(y * kSize + x)] = true;
  }
  void Line(int x0, int y0, int x1, int y1) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
      const double t = steps ? static_cast<double>(i) / steps : 0.0;
      Dot(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)));
    }
  }
  void Circle(int r, double from = 0.0, double to = 360.0) {
    for (double a = from; a <= to; a += 2.0) {
      const double rad = a * 3.14159265358979 / 180.0;
      Dot(kMid + static_cast<int>(std::lround(r * std::cos(rad))),
          kMid - static_cast<int>(std::lround(r * std::sin(rad))));
    }
  }
  void Box(int r) {
    for (int y = kMid - r; y <= kMid + r; ++y)
      for (int x = kMid - r; x <= kMid + r; ++x) Dot(x, y);
  }
  // A double arrow through the middle, horizontal or vertical.
  void DoubleArrow(bool vertical) {
    const auto at = [&](int along, int across) { vertical ? Dot(kMid + across, along) : Dot(along, kMid + across); };
    for (int i = 1; i < kSize - 1; ++i) at(i, 0);
    for (int k = 1; k <= 3; ++k) {
      for (int s : {-k, k}) {
        at(1 + k, s);
        at(kSize - 2 - k, s);
      }
    }
  }
  winlayer::CursorPicture Picture() const {
    winlayer::CursorPicture picture{kSize, kSize, kMid, kMid, std::vector<std::uint32_t>(kSize * kSize, 0)};
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const auto at = static_cast<std::size_t>(y * kSize + x);
        if (ink_[at]) {
          picture.pixels[at] = 0xFF000000u;
          continue;
        }
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < kSize && ny < kSize && ink_[static_cast<std::size_t>(ny * kSize + nx)]) {
              picture.pixels[at] = 0xFFFFFFFFu;
            }
          }
        }
      }
    }
    return picture;
  }

 private:
  std::vector<bool> ink_ = std::vector<bool>(kSize * kSize, false);
};

// Hover shapes are open, drag shapes carry a filled square in the middle.
winlayer::CursorPicture Shape(int id) {
  Sketch s;
  const bool drag = id >= 12200 && id <= 12211 && (id % 2) == 1;
  switch (id <= 12211 ? id & ~1 : id) {
    case 12200:  // the cursor: a plus
      s.Line(kMid, 2, kMid, kSize - 3);
      s.Line(2, kMid, kSize - 3, kMid);
      break;
    case 12202:  // the cross-hair: a plus in a ring
      s.Line(kMid, 0, kMid, kSize - 1);
      s.Line(0, kMid, kSize - 1, kMid);
      s.Circle(6);
      break;
    case 12204:  // the aperture centre: arrows four ways
      s.DoubleArrow(false);
      s.DoubleArrow(true);
      break;
    case 12206:  // a major-axis handle
      s.DoubleArrow(false);
      break;
    case 12208:  // a minor-axis handle
      s.DoubleArrow(true);
      break;
    case 12210:  // a rotation handle: an arc with a head
      s.Circle(7, 20.0, 300.0);
      s.Line(kMid + 7, kMid - 3, kMid + 4, kMid - 6);
      s.Line(kMid + 7, kMid - 3, kMid + 9, kMid - 7);
      break;
    case 12241:  // pan: arrows four ways round a box
      s.DoubleArrow(false);
      s.DoubleArrow(true);
      s.Box(2);
      break;
    case 12250:  // tilt and rotate: two rings crossed
      s.Circle(8);
      s.Circle(4);
      s.Line(kMid, 1, kMid, kSize - 2);
      break;
    default:
      break;
  }
  if (drag) s.Box(1);
  return s.Picture();
}

constexpr int kIds[] = {12200, 12201, 12202, 12203, 12204, 12205, 12206,
                        12207, 12208, 12209, 12210, 12211, 12241, 12250};

}  // namespace

HCURSOR ViewCursor(int id) {
  static std::once_flag registered;
  std::call_once(registered, [] {
    for (int each : kIds) {
      winlayer::RegisterCursor(nullptr, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(each)), Shape(each));
    }
  });
  if (id == 0) return LoadCursor(nullptr, IDC_ARROW);
  return LoadCursor(nullptr, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)));
}

void ShowViewCursor(int id) { SetCursor(ViewCursor(id)); }

}  // namespace morvane::views
