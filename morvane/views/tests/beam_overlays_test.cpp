// The overlays of the 2-D view as a made window draws them, read back from
// the bytes of its 8-bit surface: each lands where the view's conversion puts
// it, at zoom level 0 and 1; what a drag saves comes back byte for byte; a
// drag step leaves the surface a full paint would; a window minimised and
// restored builds them again on its new surface.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "morvane/views/beam2d.h"
#include "morvane/views/beam_geometry.h"
#include "morvane/views/tests/beam_host.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/palette.h"
#include "platform/win/window_state.h"

namespace {

constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;

class BeamOverlaysTest : public testing::Test {
 protected:
  BeamOverlaysTest() : host(kViewWidth, kViewHeight, 12) {
    host.FillFromBench(1);
    host.computations.results.Quant.Centroid = TDblPoint(300.0, 260.0);
    view = host.NewView();
    host.Relay(view);
    // Nothing over the picture to start with.
    DisplayStruct display = view->GetDisplay();
    display.Grid = false;
    display.Cursors = 0;
    display.CursorProfiles = false;
    display.CursorAxis = 0;
    display.Crosshair = 0;
    view->SetDisplay(display);
    ApertureStruct aperture = host.Config().GetAperture();
    aperture.DrawShape = 0;
    aperture.DisplayShape = 0;
    aperture.AutoAperture = false;
    host.Config().Aperture = aperture;
  }

  void Change(const std::function<void(DisplayStruct&)>& edit) {
    DisplayStruct display = view->GetDisplay();
    edit(display);
    view->SetDisplay(display);
  }
  void ChangeAperture(const std::function<void(ApertureStruct&)>& edit) {
    ApertureStruct aperture = host.Config().GetAperture();
    edit(aperture);
    host.Config().Aperture = aperture;
  }

  int ClientW() const { return view->GetClientRect().Width(); }
  int ClientH() const { return view->GetClientRect().Height(); }
  long Stride() const { return morvane::views::RoundUp4(ClientW()); }

  std::vector<unsigned char> Bytes() const {
    const unsigned char* bits = view->GetSurfaceBits();
    return {bits, bits + Stride() * ClientH()};
  }
  // A full paint; the surface afterwards.
  std::vector<unsigned char> Paint() {
    view->Invalidate(false);
    view->UpdateWindow();
    host.Relay(view);
    return Bytes();
  }
  // The client points whose byte differs between two surfaces.
  std::vector<POINT> Changed(const std::vector<unsigned char>& before, const std::vector<unsigned char>& after) const {
    std::vector<POINT> points;
    for (int y = 0; y < ClientH(); ++y)
      for (int x = 0; x < ClientW(); ++x)
        if (before[y * Stride() + x] != after[y * Stride() + x]) points.push_back(POINT{x, y});
    return points;
  }

  // The client coordinates of a frame position, worked out from the zoom
  // rectangle the window reports.
  double ToClientX(double px) const {
    const RECT z = view->GetSPZRect();
    return ClientW() * (px - z.left) / (z.right - z.left);
  }
  double ToClientY(double py) const {
    const RECT z = view->GetSPZRect();
    return ClientH() * (py - z.top) / (z.bottom - z.top);
  }
  POINT PixelCentre(POINT p) const {
    return POINT{static_cast<int>(ToClientX(p.x + 0.5) + 0.5), static_cast<int>(ToClientY(p.y + 0.5) + 0.5)};
  }
  unsigned char IndexOf(COLORREF colour) const {
    return static_cast<unsigned char>(GetNearestPaletteIndex(view->GetPalette(), colour));
  }

  beam_test::BeamHost host;
  TBeam2D* view = nullptr;
};

TEST_F(BeamOverlaysTest, EachOverlayLandsWhereTheViewConvertsItAtZoomLevelsZeroAndOne) {
  const POINT cursor = view->GetBeamData().CursorPosition;
  const POINT crosshair = view->GetBeamData().CrossHairPosition;
  EXPECT_EQ(crosshair.x, kViewWidth * 3 / 4);  // the view's first place for it
  EXPECT_EQ(crosshair.y, kViewHeight / 4);
  const ApertureStruct kCircle{1, 250.0, 270.0, 100.0, 0.0, 0, 0, false, 0.0};
  const double kBeamWidth = 160.0;  // the measured beam, a circle at the centroid
  host.computations.results.Quant.BeamWidth = TDblPoint(kBeamWidth, kBeamWidth);
  host.computations.auto_aperture = ApertureStruct{2, 320.0, 240.0, 60.0, 0.0, 0, 0, false, 0.0};

  struct Case {
    const char* name;
    std::function<void()> on;
    std::function<void()> off;
    // Every changed point must pass `where`; at least `least` of them.
    std::function<bool(POINT, unsigned char)> where;
    std::function<double()> least;
  };
  for (int zoom : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "zoom " << zoom);
    view->SetZoom(zoom);
    host.Relay(view);
    ASSERT_EQ(view->GetSPZ_Zoom(), zoom);
    const std::vector<unsigned char> plain = Paint();

    // The cross-hair: arms of 15 pixels through the centre of its pixel; at
    // zoom 1 that lies above and right of the region shown, and the
    // cross-hair sits in the nearest corner.
    POINT ch = PixelCentre(crosshair);
    ch.x = std::min(std::max(0, static_cast<int>(ch.x)), ClientW() - 1);
    ch.y = std::min(std::max(0, static_cast<int>(ch.y)), ClientH() - 1);
    if (zoom == 1) {
      EXPECT_EQ(ch.x, ClientW() - 1);
      EXPECT_EQ(ch.y, 0);
    }
    const POINT cu = PixelCentre(cursor);
    // A circle on the surface: its centre is that of its centre pixel, its
    // semi-axes the distances from there to the converted ends of its axes.
    // A point at client coordinate c is drawn in pixel trunc(c + 0.5).
    struct Outline {
      double x, y, rx, ry;
    };
    const auto outline = [&](double cx, double cy, double a) {
      const double x = ToClientX(cx + 0.5), y = ToClientY(cy + 0.5);
      return Outline{x, y, std::hypot(ToClientX(cx + a) - x, ToClientY(cy) - y),
                     std::hypot(ToClientX(cx) - x, ToClientY(cy + a) - y)};
    };
    const Outline circle = outline(kCircle.CenterXLoc, kCircle.CenterYLoc, kCircle.Major / 2);
    const Outline beam = outline(300.0, 260.0, kBeamWidth / 2);
    // The automatic square's corners, frame pixels (290, 210) .. (350, 270).
    const POINT sq0 = PixelCentre(POINT{290, 210}), sq1 = PixelCentre(POINT{350, 270});
    // Within a pixel and a half of the outline.
    const auto near_outline = [](POINT p, const Outline& o) {
      const double r = std::min(o.rx, o.ry);
      return std::abs(std::hypot((p.x - o.x) / o.rx, (p.y - o.y) / o.ry) - 1.0) * r <= 1.5;
    };

    const Case kCases[] = {
        {"cross-hair", [&] { Change([](DisplayStruct& d) { d.Crosshair = 1; }); },
         [&] { Change([](DisplayStruct& d) { d.Crosshair = 0; }); },
         [&](POINT p, unsigned char) {
           return (p.y == ch.y && std::abs(p.x - ch.x) <= 15) || (p.x == ch.x && std::abs(p.y - ch.y) <= 15);
         },
         [&] { return zoom == 0 ? 55.0 : 28.0; }},  // a corner keeps a quarter of the plus
        {"cursor lines", [&] { Change([](DisplayStruct& d) { d.Cursors = 1; }); },
         [&] { Change([](DisplayStruct& d) { d.Cursors = 0; }); },
         [&](POINT p, unsigned char) { return p.y == cu.y || p.x == cu.x; },
         [&] { return 0.95 * (ClientW() + ClientH() - 3); }},
        {"drawn circle", [&] { ChangeAperture([&](ApertureStruct& a) { a = kCircle; }); },
         [&] { ChangeAperture([](ApertureStruct& a) { a.DrawShape = 0; }); },
         [&](POINT p, unsigned char v) { return v == IndexOf(RGB(255, 255, 255)) && near_outline(p, circle); },
         [&] { return 5.0 * circle.rx; }},
        {"measured beam", [&] { ChangeAperture([](ApertureStruct& a) { a.DisplayShape = 1; }); },
         [&] { ChangeAperture([](ApertureStruct& a) { a.DisplayShape = 0; }); },
         [&](POINT p, unsigned char v) { return v == IndexOf(RGB(0, 0, 0)) && near_outline(p, beam); },
         [&] { return 5.0 * beam.rx; }},
        {"automatic square", [&] { ChangeAperture([](ApertureStruct& a) { a.AutoAperture = true; }); },
         [&] { ChangeAperture([](ApertureStruct& a) { a.AutoAperture = false; }); },
         [&](POINT p, unsigned char v) {
           const bool on_x = p.x >= sq0.x && p.x <= sq1.x, on_y = p.y >= sq0.y && p.y <= sq1.y;
           const bool on_side = ((p.x == sq0.x || p.x == sq1.x) && on_y) || ((p.y == sq0.y || p.y == sq1.y) && on_x);
           return v == IndexOf(RGB(255, 255, 0)) && on_side;
         },
         [&] { return 0.95 * 2 * ((sq1.x - sq0.x) + (sq1.y - sq0.y)); }},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      c.on();
      const std::vector<unsigned char> drawn = Paint();
      c.off();
      const std::vector<POINT> changed = Changed(plain, drawn);
      EXPECT_GE(static_cast<double>(changed.size()), c.least());
      int stray = 0;
      for (const POINT& p : changed)
        if (!c.where(p, drawn[p.y * Stride() + p.x])) ++stray;
      EXPECT_EQ(stray, 0) << "of " << changed.size() << " changed points";
    }
  }
}

TEST_F(BeamOverlaysTest, WhatADragSavesComesBackByteForByte) {
  // Everything on, as a drag finds the picture; the cursor turned with the
  // beam (rotation 30.7 -> -30 degrees) and with its profiles.
  host.computations.done_results.Ellip.Rotation = 30.7;
  host.computations.results.Quant.BeamWidth = TDblPoint(150.0, 90.0);
  host.computations.auto_aperture = ApertureStruct{3, 310.0, 250.0, 200.0, 120.0, -20, 0, false, 0.0};
  Change([](DisplayStruct& d) {
    d.Grid = true;
    d.Cursors = 1;
    d.CursorProfiles = true;
    d.CursorAxis = 1;
    d.Crosshair = 1;
  });
  ChangeAperture([](ApertureStruct& a) {
    a.DisplayShape = 3;
    a.AutoAperture = true;
  });
  struct Case {
    const char* name;
    DRAGGING_MODE mode;
    ApertureStruct aperture;
  };
  // Wide enough that at zoom 1 the outlines run off the surface.
  const ApertureStruct kEllipse{3, 300.0, 260.0, 420.0, 200.0, 30, 3, true, 0.0};
  const ApertureStruct kRectangle{4, 300.0, 260.0, 400.0, 180.0, -25, 3, true, 0.0};
  const Case kCases[] = {
      {"cross-hair", DRAGGING_CROSSHAIR, kEllipse},
      {"cursor and profiles", DRAGGING_CURSOR, kEllipse},
      {"ellipse", DRAGGING_APERTURE_ROTATION, kEllipse},
      {"rectangle", DRAGGING_APERTURE_CENTER, kRectangle},
  };
  for (int zoom : {0, 1}) {
    view->SetZoom(zoom);
    host.Relay(view);
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << c.name << " at zoom " << zoom);
      host.Config().Aperture = c.aperture;
      // The picture under a drag: everything but the dragged object.
      Paint();
      const HDC surface = view->GetSurfaceDC();
      view->PaintAllBut(surface, c.mode);
      const std::vector<unsigned char> before = Bytes();
      view->DrawObject(surface, c.mode, true);
      EXPECT_FALSE(Changed(before, Bytes()).empty()) << "nothing was drawn";
      view->RestoreBitmap(surface, c.mode);
      EXPECT_TRUE(Bytes() == before) << Changed(before, Bytes()).size() << " points differ";
    }
  }
}

TEST_F(BeamOverlaysTest, ACursorDragStepLeavesTheSurfaceOfAFullPaint) {
  Change([](DisplayStruct& d) {
    d.Grid = true;
    d.Cursors = 1;
    d.CursorProfiles = true;
    d.Crosshair = 1;
  });
  ChangeAperture([](ApertureStruct& a) { a = ApertureStruct{3, 280.0, 250.0, 220.0, 140.0, 20, 0, false, 0.0}; });
  Paint();
  const POINT cursor = view->GetBeamData().CursorPosition;
  const POINT at = PixelCentre(cursor);
  const auto mouse = [&](UINT msg, int x, int y, UINT keys) { view->HandleMessage(msg, keys, MAKELPARAM(x, y)); };
  mouse(WM_MOUSEMOVE, at.x + 3, at.y + 2, 0);
  ASSERT_EQ(view->GetDraggingMode(), DRAGGING_CURSOR);
  mouse(WM_LBUTTONDOWN, at.x + 3, at.y + 2, MK_LBUTTON);
  mouse(WM_MOUSEMOVE, at.x + 60, at.y - 40, MK_LBUTTON);
  mouse(WM_MOUSEMOVE, at.x - 90, at.y + 70, MK_LBUTTON);
  ASSERT_TRUE(view->IsDragging());
  const std::vector<unsigned char> dragged = Bytes();
  mouse(WM_LBUTTONUP, at.x - 90, at.y + 70, 0);
  EXPECT_NE(view->GetBeamData().CursorPosition.x, cursor.x);
  const std::vector<unsigned char> painted = Paint();
  EXPECT_TRUE(dragged == painted) << Changed(dragged, painted).size() << " points differ";
}

TEST_F(BeamOverlaysTest, AWindowMinimisedAndRestoredShowsItsOverlaysAgain) {
  Change([](DisplayStruct& d) { d.Cursors = 1; });
  const std::vector<unsigned char> shown = Paint();
  view->ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(view->IsIconic());
  // The surface went with the client area, and the objects with it.
  EXPECT_EQ(view->GetSurfaceDC(), nullptr);
  view->DrawObject(view->GetSurfaceDC(), DRAGGING_CURSOR, false);
  view->ShowWindow(SW_RESTORE);
  ASSERT_FALSE(view->IsIconic());
  host.Relay(view);
  ASSERT_EQ(Stride() * ClientH(), static_cast<long>(shown.size()));
  EXPECT_TRUE(Paint() == shown);
}

}  // namespace
