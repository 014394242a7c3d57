// The 2-D beam window headless, on a frame of the simulated bench's camera:
// zoom, pan, scale, caption and display-done, the surface and its picture,
// placement, the mouse's hit tests and What's-This.
#include <gtest/gtest.h>

#include "morvane/records/messages.h"
#include "morvane/views/beam2d.h"
#include "morvane/views/tests/beam_host.h"
#include "platform/gdi/bitmap.h"
#include "platform/ui/scroll_bar.h"
#include "platform/win/windows.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class Beam2DTest : public testing::Test {
 protected:
  Beam2DTest() : host(kWidth, kHeight, 12) {
    host.FillFromBench(1);
    host.computations.results.Quant.Centroid = TDblPoint(300.0, 260.0);
    view = host.NewView();
    host.Relay(view);
  }

  void Show(DisplayStruct display) {
    view->SetDisplay(display);
    view->NewScale();
    host.Store().MakeLUT();
    view->NewColors();
    view->Invalidate(false);
    view->UpdateWindow();
  }

  DisplayStruct Display() const { return view->GetDisplay(); }

  LRESULT Mouse(UINT msg, int x, int y, UINT keys = 0) { return view->HandleMessage(msg, keys, MAKELPARAM(x, y)); }

  // The message numbers posted to the client since the last look.
  std::vector<UINT> Posted() {
    std::vector<UINT> numbers;
    for (const MSG& m : host.Relay(view)) numbers.push_back(m.message);
    return numbers;
  }

  beam_test::BeamHost host;
  TBeam2D* view = nullptr;
};

bool Contains(const std::vector<UINT>& list, UINT value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

TEST_F(Beam2DTest, DoubleClicksZoomByHalvesAroundTheCentroidAndPanMovesTheCursor) {
  EXPECT_EQ(view->GetNumZooms(), 4);
  Mouse(WM_LBUTTONDBLCLK, 10, 10, MK_LBUTTON);
  EXPECT_EQ(view->GetSPZ_Zoom(), 1);
  TRect zoom = view->GetSPZRect();
  EXPECT_EQ(zoom, TRect(140, 140, 460, 380));  // 320 x 240 around the centroid
  EXPECT_TRUE(Contains(Posted(), morvane::kDisplayChanged));
  for (int i = 0; i < 5; ++i) Mouse(WM_LBUTTONDBLCLK, 10, 10, MK_LBUTTON);
  EXPECT_EQ(view->GetSPZ_Zoom(), 4);  // no further than the highest level
  zoom = view->GetSPZRect();
  EXPECT_EQ(zoom.Width(), 40);
  EXPECT_EQ(zoom.Height(), 30);
  Mouse(WM_RBUTTONDBLCLK, 10, 10, MK_RBUTTON);
  EXPECT_EQ(view->GetSPZ_Zoom(), 3);

  // A pure pan through the messages moves the cursor by the same offset; a
  // zoom step does not.
  const TRect before = view->GetSPZRect();
  const POINT cursor = view->GetBeamData().CursorPosition;
  view->HandleMessage(morvane::kZoomPan, static_cast<WPARAM>(before.left + 7), before.top - 3);
  view->HandleMessage(morvane::kZoomLevel, 3, 0);
  EXPECT_EQ(view->GetBeamData().CursorPosition.x, cursor.x + 7);
  EXPECT_EQ(view->GetBeamData().CursorPosition.y, cursor.y - 3);
  view->SetZoom(2);
  EXPECT_EQ(view->GetBeamData().CursorPosition.x, cursor.x + 7);

  // With the configuration locked double clicks do nothing.
  MiscStruct misc = host.Config().GetMisc();
  misc.ConfigLockOut = 1;
  host.Config().Misc = misc;
  Mouse(WM_LBUTTONDBLCLK, 10, 10, MK_LBUTTON);
  EXPECT_EQ(view->GetSPZ_Zoom(), 2);
}

TEST_F(Beam2DTest, ScaleCaptionAndDisplayDone) {
  DisplayStruct display = Display();
  display.Scale = 2;
  view->SetDisplay(display);
  view->NewScale();
  EXPECT_EQ(view->GetBeamData().ScaleMax, 3072);
  EXPECT_EQ(view->GetScaleBase(), 0);
  view->HandleMessage(WM_VSCROLL, SB_PAGEUP, 0);  // the thumb up raises the lowest value
  EXPECT_EQ(view->GetScaleBase(), 512);
  EXPECT_TRUE(Contains(Posted(), morvane::kColorScaleChanged));

  view->Invalidate(false);
  view->UpdateWindow();
  EXPECT_EQ(view->GetWindowText(), "<Frame 1>");
  const auto posted = host.Relay(view);
  const bool done = std::any_of(posted.begin(), posted.end(),
                                [](const MSG& m) { return m.message == morvane::kDisplayDone && m.lParam == 1; });
  EXPECT_TRUE(done);

  const struct {
    int frame;
    const char* caption;
  } kCases[] = {
      {-2, "Calibration Frame - INVALID"},
      {-3, "Live Frame"},  // never invalid
      {-5, "<Frame -5>"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.frame);
    view->UpdateConfig(c.frame);  // frames without a size: nothing divides by zero
    view->UpdateWindow();
    EXPECT_EQ(view->GetWindowText(), c.caption);
  }
}

TEST_F(Beam2DTest, PictureIsTheStretchedFrameInRampColours) {
  DisplayStruct display = Display();
  display.BeamColors = 1;
  display.Scale = 0;
  display.LowerThreshold = 0;
  display.UpperThreshold = 4095;
  Show(display);
  const int base = host.Config().GetPaletteBase();
  const unsigned char* bits = view->GetSurfaceBits();
  ASSERT_NE(bits, nullptr);
  const long stride = view->GetBitmapWidth();
  const TRect client = view->GetClientRect();
  // The beam's centre (45 %, 55 % of the frame) is bright, a corner dark.
  const int cx = client.Width() * 45 / 100;
  const int cy = client.Height() * 55 / 100;
  const int centre = bits[cy * stride + cx];
  const int corner = bits[2 * stride + 2];
  EXPECT_GE(centre, base + 96);
  EXPECT_LE(centre, base + 127);
  EXPECT_GE(corner, base);
  EXPECT_LE(corner, base + 8);
  // Its colour is the palette's.
  RGBQUAD colours[256];
  ASSERT_EQ(GetDIBColorTable(view->GetSurfaceDC(), 0, 256, colours), 256u);
  EXPECT_EQ(colours[centre].rgbRed, view->GetColorTable()[centre].rgbRed);
}

TEST_F(Beam2DTest, RestoredWindowKeepsTheFrameAspectAndRowsArePadded) {
  // Every resize in a row keeps the shape, also one that already has it, and
  // the window stays where it was put.
  struct Size {
    int width, height, want_height;
  };
  const Size sizes[] = {{401, 300, 301}, {320, 240, 240}, {200, 100, 150}, {160, 400, 120}, {401, 300, 301}};
  for (const Size& size : sizes) {
    RECT r{0, 0, size.width, size.height};
    AdjustWindowRectEx(&r, view->GetStyle(), FALSE, view->GetExStyle());
    view->MoveWindow(7, 9, r.right - r.left, r.bottom - r.top, true);
    const TRect client = view->GetClientRect();
    EXPECT_EQ(client.Width(), size.width);
    EXPECT_EQ(client.Height(), size.want_height) << size.width << " x " << size.height;  // 480 / 640 x width, rounded
    RECT outer{};
    ::GetWindowRect(view->GetHandle(), &outer);
    POINT corner{outer.left, outer.top};
    ::ScreenToClient(::GetParent(view->GetHandle()), &corner);
    EXPECT_EQ(corner.x, 7);
    EXPECT_EQ(corner.y, 9);
  }
  view->Invalidate(false);
  view->UpdateWindow();
  EXPECT_EQ(view->GetBitmapWidth(), 404);
}

TEST_F(Beam2DTest, HoverTakesTheCursorWithinTwentyFourPixels) {
  DisplayStruct display = Display();
  display.Cursors = 1;
  display.Crosshair = 0;
  view->SetDisplay(display);
  ApertureStruct aperture = host.Config().GetAperture();
  aperture.DrawShape = 0;
  host.Config().Aperture = aperture;
  const POINT cursor = view->GetBeamData().CursorPosition;
  double bx = 0;
  double by = 0;
  view->ConvertPixeltoBW(cursor.x + 0.5, cursor.y + 0.5, bx, by);
  const int x = static_cast<int>(bx + 0.5);
  const int y = static_cast<int>(by + 0.5);
  const struct {
    int dx, dy;
    DRAGGING_MODE mode;
  } kCases[] = {
      {24, 24, DRAGGING_CURSOR},
      {-24, 0, DRAGGING_CURSOR},
      {25, 0, DRAGGING_NONE},
      {0, 25, DRAGGING_NONE},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    Mouse(WM_MOUSEMOVE, x + c.dx, y + c.dy);
    EXPECT_EQ(view->GetDraggingMode(), c.mode);
  }
  // Pressed on it, the cursor follows the pointer until the release.
  Mouse(WM_MOUSEMOVE, x + 10, y);
  Mouse(WM_LBUTTONDOWN, x + 10, y, MK_LBUTTON);
  EXPECT_TRUE(view->IsDragging());
  Mouse(WM_MOUSEMOVE, x + 100, y, MK_LBUTTON);
  EXPECT_GT(view->GetBeamData().CursorPosition.x, cursor.x + 50);
  Mouse(WM_LBUTTONUP, x + 100, y);
  EXPECT_FALSE(view->IsDragging());
}

// The shape the layer shows, by resource number (the arrow is 32512).
int ShownCursor() { return winlayer::CursorResource(GetCursor()); }

TEST_F(Beam2DTest, HoverAndDragShapesOverTheCursorAndTheCrossHair) {
  struct Case {
    const char* what;
    int cursors, crosshair, hover, drag;
  };
  const Case cases[] = {
      {"cross-hair", 0, 1, morvane::kCursorHoverCrosshair, morvane::kCursorDragCrosshair},
      {"cursor", 1, 0, morvane::kCursorHoverCursor, morvane::kCursorDragCursor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DisplayStruct display = Display();
    display.Cursors = c.cursors;
    display.Crosshair = c.crosshair;
    view->SetDisplay(display);
    ApertureStruct aperture = host.Config().GetAperture();
    aperture.DrawShape = 0;
    host.Config().Aperture = aperture;
    const POINT pixel = c.cursors ? view->GetBeamData().CursorPosition : view->GetBeamData().CrossHairPosition;
    double bx = 0, by = 0;
    view->ConvertPixeltoBW(pixel.x + 0.5, pixel.y + 0.5, bx, by);
    const int x = static_cast<int>(bx + 0.5), y = static_cast<int>(by + 0.5);

    Mouse(WM_MOUSEMOVE, x + 5, y + 5);
    EXPECT_EQ(ShownCursor(), c.hover);
    Mouse(WM_LBUTTONDOWN, x + 5, y + 5, MK_LBUTTON);
    EXPECT_EQ(ShownCursor(), c.drag);
    Mouse(WM_MOUSEMOVE, x + 40, y, MK_LBUTTON);
    EXPECT_EQ(ShownCursor(), c.drag) << "the drag keeps its shape";
    Mouse(WM_LBUTTONUP, x + 40, y);
    Mouse(WM_MOUSEMOVE, x + 200, y + 150);
    EXPECT_EQ(ShownCursor(), 32512) << "over nothing: the arrow";
  }
  // The window's class has no cursor of its own: the layer's pointer
  // handling leaves the shape the view chose.
  EXPECT_EQ(GetClassLongPtr(view->GetHandle(), GCLP_HCURSOR), 0u);
}

TEST_F(Beam2DTest, WhatsThisClickAsksForHelpAndStartsNoDrag) {
  host.Config().SetContextHelp(true);
  Posted();
  Mouse(WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
  EXPECT_FALSE(view->IsDragging());
  const auto posted = host.Relay(view);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(posted[0].wParam, morvane::kBeamHelpTopic);
  EXPECT_EQ(posted[0].lParam, 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
