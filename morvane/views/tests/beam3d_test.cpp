// The 3-D beam window headless, on frames of the simulated bench's camera:
// decimation of a tall frame, the reference's compatibility, sums and
// differences held to 16 bits, the mouse's tilt/rotate drag and continuous
// rotation, an empty window, a golden picture of a Gaussian, and the
// tilt/rotate window's scroll bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "morvane/records/messages.h"
#include "morvane/views/beam3d.h"
#include "morvane/views/tests/beam_host.h"
#include "morvane/views/tilt_rotate.h"
#include "platform/gdi/png.h"
#include "platform/win/cursor.h"
#include "platform/win/window.h"
#include "platform/win/windows.h"

namespace {

DisplayStruct WireDisplay(DisplayStruct d) {
  d.BeamView2D = false;
  d.WireFrame = true;
  d.CrossHatch = false;
  d.Contour = false;
  d.Rotate = 30;
  d.Tilt = 35;
  d.Scale = 0;
  d.ScaleType = 0;
  d.BeamDisplay = 0;
  d.Cursors = 0;
  return d;
}

class Beam3DTest : public testing::Test {
 protected:
  Beam3DTest() : host(640, 480, 12) {
    host.FillFromBench(1);
    view = host.NewView3D();
    host.Relay(view);
    Show(WireDisplay(view->GetDisplay()));
  }

  void Show(const DisplayStruct& display) {
    view->SetDisplay(display);
    view->NewScale();
    host.Store().MakeLUT();
    view->NewColors();
    view->Invalidate(false);
    view->UpdateWindow();
  }

  LRESULT Mouse(UINT msg, int x, int y, UINT keys = 0) { return view->HandleMessage(msg, keys, MAKELPARAM(x, y)); }

  // The reference frame: a copy of frame 1 with `pixel` everywhere.
  void Reference(int pixel) {
    host.Store().SetReference(0, 1);
    host.Fill(0, [&](int, int) { return pixel; });
  }

  beam_test::BeamHost host;
  TBeam3D* view = nullptr;
};

TEST_F(Beam3DTest, ATallFrameIsDrawnEveryFourthLineAndReducedWithCrossHatching) {
  EXPECT_EQ(view->GetAveraging(), 4);
  EXPECT_EQ(view->GetDisplay().Slice, 2);
  EXPECT_EQ(view->GetSPZRect3D(), TRect(0, 0, 640, 480));
  DisplayStruct d = view->GetDisplay();
  d.CrossHatch = true;
  Show(d);
  EXPECT_EQ(view->GetSPZRect3D(), TRect(0, 0, 160, 120));
  // Zoomed once: 240 rows shown, nothing averaged.
  view->SetZoom(1);
  view->GetSPZRect3D();
  EXPECT_EQ(view->GetAveraging(), 1);
}

TEST_F(Beam3DTest, AReferenceOfAnotherSizeIsNotCompatible) {
  DisplayStruct d = view->GetDisplay();
  d.BeamDisplay = 4;
  Show(d);
  EXPECT_FALSE(view->PictureDrawn()) << "no reference yet";
  Reference(100);
  EXPECT_TRUE(view->ReferenceCompatible());
  EXPECT_TRUE(view->PictureDrawn());
  // A shorter reference would be read past its rows.
  host.Store().GetInfo(0)->Capture.CaptureSize.y = 240;
  EXPECT_FALSE(view->ReferenceCompatible());
  EXPECT_FALSE(view->PictureDrawn());
  view->Invalidate(false);
  view->UpdateWindow();  // the sign for a missing frame, no read of frame 0
}

TEST_F(Beam3DTest, SumsAndDifferencesAreHeldTo16Bits) {
  Reference(0);
  TFrame<short>* current = host.Store().GetFramePtr(1);
  TFrame<short>* reference = host.Store().GetFramePtr(0);
  current->p[0][0] = 30000;
  reference->p[0][0] = 30000;
  current->p[0][1] = -30000;
  reference->p[0][1] = 30000;
  current->p[0][2] = 100;
  reference->p[0][2] = 40;
  DisplayStruct d = view->GetDisplay();
  d.BeamDisplay = 6;
  view->SetDisplay(d);
  view->CurrMinusPlusRef(-5);
  TFrame<short>* out = host.Store().GetFramePtr(-5);
  EXPECT_EQ(out->p[0][0], 32767);
  EXPECT_EQ(out->p[0][2], 140);
  d.BeamDisplay = 5;
  view->SetDisplay(d);
  view->CurrMinusPlusRef(-5);
  EXPECT_EQ(out->p[0][1], -32768);
  EXPECT_EQ(out->p[0][2], 60);
  // Without a compatible reference the target is cleared.
  host.Store().GetInfo(0)->Capture.CaptureLoc.x = 8;
  view->CurrMinusPlusRef(-5);
  EXPECT_EQ(out->p[0][2], 0);
}

TEST_F(Beam3DTest, ARightDragTurnsAndTiltsTheSurface) {
  const TRect client = view->GetClientRect();
  DisplayStruct d = view->GetDisplay();
  d.Rotate = 300;
  d.Tilt = 60;
  Show(d);
  Mouse(WM_RBUTTONDOWN, 0, 0, MK_RBUTTON);
  EXPECT_EQ(view->GetDraggingMode(), DRAGGING_TILTROTATE);
  EXPECT_EQ(view->GetCursorShape(), morvane::kCursorTiltRotate);
  EXPECT_EQ(winlayer::CursorResource(GetCursor()), morvane::kCursorTiltRotate) << "shown, not only noted";
  Mouse(WM_MOUSEMOVE, client.Width(), client.Height(), MK_RBUTTON);
  Mouse(WM_RBUTTONUP, client.Width(), client.Height());
  EXPECT_EQ(view->GetDisplay().Rotate, 120);
  EXPECT_EQ(view->GetDisplay().Tilt, 90);
  // The next move without a button ends the drag mode.
  Mouse(WM_MOUSEMOVE, 10, 10);
  EXPECT_EQ(view->GetDraggingMode(), DRAGGING_NONE);
  // A shifted right double click starts and stops the continuous rotation.
  Mouse(WM_RBUTTONDBLCLK, 10, 10, MK_RBUTTON | MK_SHIFT);
  EXPECT_TRUE(view->RotatingForEver());
  Mouse(WM_RBUTTONDBLCLK, 10, 10, MK_RBUTTON | MK_SHIFT);
  EXPECT_FALSE(view->RotatingForEver());
}

TEST_F(Beam3DTest, AnEmptyWindowDrawsNothing) {
  // A restored child shrunk to its caption: no client area.
  view->MoveWindow(0, 0, 200, 20, true);
  view->Invalidate(false);
  view->UpdateWindow();
  DisplayStruct d = view->GetDisplay();
  d.Contour = true;
  d.CrossHatch = true;
  d.Cursors = 1;
  Show(d);
  view->MoveWindow(0, 0, 200, 0, true);
  view->UpdateWindow();
  SUCCEED();
}

// FNV-1a of the client rows of the surface.
std::uint64_t Checksum(TBeam3D* view) {
  const TRect client = view->GetClientRect();
  const unsigned char* bits = view->GetSurfaceBits();
  std::uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < client.Height(); ++y)
    for (int x = 0; x < client.Width(); ++x) {
      h ^= bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(view->GetBitmapWidth()) + x];
      h *= 1099511628211ull;
    }
  return h;
}

TEST(Beam3DGolden, AGaussianFrameDrawsTheSamePictureByteForByte) {
  beam_test::BeamHost host(64, 64, 12);
  host.Fill(1, [](int x, int y) {
    const double r2 = (x - 30.0) * (x - 30.0) + (y - 34.0) * (y - 34.0) * 1.5;
    return static_cast<int>(3500.0 * std::exp(-r2 / 150.0)) + 60;
  });
  TBeam3D* view = host.NewView3D();
  host.Relay(view);
  DisplayStruct d = WireDisplay(view->GetDisplay());
  d.Contour = false;
  d.Cursors = 1;
  d.Origin = 2;
  view->SetDisplay(d);
  view->NewScale();
  host.Store().MakeLUT();
  view->NewColors();
  view->Invalidate(false);
  view->UpdateWindow();
  const std::uint64_t wire = Checksum(view);
  const std::filesystem::path out = VIEWS_SCREENSHOTS;
  std::filesystem::create_directories(out);
  EXPECT_TRUE(gdi::WritePng(view->GetSurfaceDC(), out / "beam3d_golden_wire.png"));
  d.CrossHatch = true;
  d.Contour = true;
  d.Rotate = 200;
  d.Tilt = 50;
  view->SetDisplay(d);
  view->Invalidate(false);
  view->UpdateWindow();
  const std::uint64_t hatched = Checksum(view);
  EXPECT_TRUE(gdi::WritePng(view->GetSurfaceDC(), out / "beam3d_golden_hatched.png"));
  // Looked at (beam3d_golden_*.png) and kept: a change of these is a change
  // of the picture.
  EXPECT_EQ(wire, 10187601170655970572u);
  EXPECT_EQ(hatched, 6532040511943524562u);
}

TEST(TiltRotateWindow, ScrollingShowsAtOnceAndStoresWhenTheScrollEnds) {
  beam_test::BeamHost host(64, 64, 12);
  TBeam3D* view = host.NewView3D();
  DisplayStruct d = WireDisplay(view->GetDisplay());
  d.Rotate = 0;
  d.Tilt = 88;
  view->SetDisplay(d);
  auto* window = new TTiltRotate(host.Client(), &host.Config());
  window->Attr = window->GetSizeAndPosition();
  window->Create();
  EXPECT_EQ(window->GetRotation(), 0);
  EXPECT_EQ(window->GetTilt(), 88);
  char caption[32] = {};
  window->HandleMessage(WM_HSCROLL, MAKEWPARAM(0, 0), 0);  // line left
  EXPECT_EQ(window->GetRotation(), 359);
  GetWindowText(window->GetHandle(), caption, sizeof caption);
  EXPECT_STREQ(caption, "T:88 R:359");
  EXPECT_EQ(view->GetDisplay().Rotate, 0) << "not stored while scrolling";
  window->HandleMessage(WM_HSCROLL, MAKEWPARAM(5, 200), 0);  // thumb track
  EXPECT_EQ(window->GetRotation(), 200);
  EXPECT_EQ(view->GetDisplay().Rotate, 0);
  window->HandleMessage(WM_HSCROLL, MAKEWPARAM(8, 0), 0);  // end of scroll
  EXPECT_EQ(view->GetDisplay().Rotate, 200);
  window->HandleMessage(WM_VSCROLL, MAKEWPARAM(3, 0), 0);  // page down
  EXPECT_EQ(window->GetTilt(), 90);
  EXPECT_EQ(view->GetDisplay().Tilt, 88);
  window->HandleMessage(WM_VSCROLL, MAKEWPARAM(4, 90), 0);  // thumb position
  EXPECT_EQ(view->GetDisplay().Tilt, 90);
  // A change made elsewhere reaches the window through kDisplayChanged.
  d = view->GetDisplay();
  d.Rotate = 45;
  view->SetDisplay(d);
  window->CcUpdateConfig(morvane::kDisplayChanged, 0);
  EXPECT_EQ(window->GetRotation(), 45);
  // The continuous rotation steps 5 degrees per paint through the window.
  view->SetTiltRotateWindow(window);
  view->HandleMessage(WM_RBUTTONDBLCLK, MK_RBUTTON | MK_SHIFT, MAKELPARAM(5, 5));
  ASSERT_TRUE(view->RotatingForEver());
  view->Invalidate(false);
  view->UpdateWindow();
  EXPECT_EQ(view->GetDisplay().Rotate, 50);
  view->HandleMessage(WM_RBUTTONDBLCLK, MK_RBUTTON | MK_SHIFT, MAKELPARAM(5, 5));
  view->Invalidate(false);
  view->UpdateWindow();
  EXPECT_EQ(view->GetDisplay().Rotate, 50);
  // Placed left of the beam window's largest placement, at the bottom (held
  // inside the client).
  const TWindowAttr place = window->GetSizeAndPosition();
  EXPECT_EQ(place.X, std::max(view->GetMaxSizeAndPosition().X - place.W, 0));
  EXPECT_EQ(place.Y + place.H, host.Client().GetClientRect().bottom);
}

}  // namespace
