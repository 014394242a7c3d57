// Window DCs, painting, backing surfaces and frames.
#include "platform/gdi/window_dc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/surface32.h"
#include "platform/gdi/wingdi.h"
#include "testing/test_window.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/message_recorder.h"

namespace {

using testing_kit::MessageRecorder;
using testing_kit::RecordedMessage;
using testing_kit::Sent;
using win_test::TestWindow;
using win_test::WindowOptions;

// Drives window DCs, painting, frames and palette messages, then judges the results by reading
// pixels back from a window's backing surface or by the messages recorded. The usual path is to
// create a window, pump so that its first paint is over, flood the surface with a sentinel, draw
// or invalidate, and then measure with BoxOf and CountOf. The order matters: a first paint still
// pending would overwrite the sentinel. Children are read through their top-level window's
// surface, in coordinates that start at that window's outer corner, so expected values add the
// frame's offset and the child's position.
constexpr std::uint32_t kSentinel = 0x00123456;
// A COLORREF keeps red in its low byte, so RGB(255, 0, 0) is 0x000000FF, while a surface pixel
// keeps red in bits 16 to 23. The two forms must not be compared directly; system colours go
// through Surface32::Pack first.
constexpr std::uint32_t kRed = 0x00FF0000;  // as a 32-bit pixel

std::uint32_t Pixel(HWND hwnd, int x, int y) { return gdi::WindowSurface(hwnd)->PixelAt(x, y); }

// Writes straight into the surface's rows, past any DC, so neither clipping nor paint messages are
// involved. Rows are addressed one by one through Row(y), which makes no assumption about the
// distance between them.
void FillSurface(HWND hwnd, std::uint32_t value) {
  auto surface = gdi::WindowSurface(hwnd);
  for (int y = 0; y < surface->height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(surface->Row(y));
    for (int x = 0; x < surface->width(); ++x) row[x] = value;
  }
}

// The bounding box of the pixels equal to `value`.
RECT BoxOf(HWND hwnd, std::uint32_t value) {
  auto surface = gdi::WindowSurface(hwnd);
  // Starts inverted, with left and top at the far edges and right and bottom at 0, so the first
  // match sets all four sides.
  RECT box{surface->width(), surface->height(), 0, 0};
  for (int y = 0; y < surface->height(); ++y) {
    for (int x = 0; x < surface->width(); ++x) {
      if (surface->PixelAt(x, y) != value) continue;
      // Right and bottom are exclusive, as in other RECTs: a lone match at (5, 6) gives {5, 6, 6,
      // 7}.
      box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                 std::max<LONG>(box.bottom, y + 1)};
    }
  }
  // With no match right is still 0, so the result is the empty RECT{} and not the inverted start
  // value. A box says nothing about holes inside it, which is why tests often pair it with
  // CountOf.
  return box.right > box.left ? box : RECT{};
}

// The area is in surface coordinates and is not cut to the surface, so callers must pass a
// rectangle that lies within it.
int CountOf(HWND hwnd, std::uint32_t value, const RECT& area) {
  int count = 0;
  for (LONG y = area.top; y < area.bottom; ++y) {
    for (LONG x = area.left; x < area.right; ++x) count += Pixel(hwnd, x, y) == value;
  }
  return count;
}

// The rectangle runs far past the test windows on every side, also to negative coordinates, so
// what ends up coloured shows the DC's own clipping and not the shape that was asked for.
void FillEverything(HDC dc, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT huge{-5000, -5000, 5000, 5000};
  FillRect(dc, &huge, brush);
  DeleteObject(brush);
}

// A window class with a background brush, for erasing.
LPCSTR BrushedClass() {
  // The static initialiser runs the registration once per process, since registering the same
  // class name again would fail. A failed registration is not reported here; it shows up as a null
  // window in the caller's ASSERT_NE.
  static const bool registered = [] {
    WNDCLASS window_class{};
    window_class.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      return DefWindowProc(hwnd, message, wParam, lParam);
    };
    // A class background may be a system colour index plus one in place of a brush handle; the one
    // keeps colour index 0 apart from a null brush.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_APPWORKSPACE + 1));
    window_class.lpszClassName = "BrushedTestWindow";
    return RegisterClass(&window_class) != 0;
  }();
  (void)registered;
  return "BrushedTestWindow";
}

TEST(WindowDc, BeginPaintReachesOnlyTheUpdateRegionAndEndPaintLeavesTheWindowValid) {
  PAINTSTRUCT seen{};
  int paints = 0;
  TestWindow window(
      [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT) return std::nullopt;
        ++paints;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        FillEverything(dc, RGB(255, 0, 0));
        // Copied out because paint is local to the handler, while the checks on rcPaint and fErase
        // come after the pump.
        seen = paint;
        EndPaint(hwnd, &paint);
        return 0;
      },
      WindowOptions{WS_POPUP | WS_VISIBLE, 0, nullptr, {0, 0, 100, 80}});
  testing_kit::PumpWaiting();
  ASSERT_EQ(paints, 1);
  // Wipes the red of the first, full paint, so any red found later comes from the second one.
  FillSurface(window, kSentinel);
  const RECT a{10, 20, 30, 25};
  InvalidateRect(window, &a, FALSE);
  testing_kit::PumpWaiting();
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(seen.rcPaint, a);
  EXPECT_FALSE(seen.fErase);
  EXPECT_EQ(BoxOf(window, kRed), a);  // a pop-up without border: client = window
  // The box alone would accept gaps; 20 columns by 5 rows, 100 red pixels, proves the update
  // rectangle is filled solid.
  EXPECT_EQ(CountOf(window, kRed, RECT{0, 0, 100, 80}), 20 * 5);
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
  testing_kit::PumpWaiting();
  EXPECT_EQ(paints, 2);  // nothing left to paint
}

TEST(WindowDc, EraseIsSentWithTheDcWhenAskedAndDefWindowProcUsesTheClassBrush) {
  HWND hwnd = CreateWindow(BrushedClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  testing_kit::PumpWaiting();  // the first paint erases everything
  FillSurface(hwnd, kSentinel);
  // Created after the first paint, so the recording holds just what the invalidation below brings.
  MessageRecorder recorder(MessageRecorder::Mode::kReceived);
  const RECT a{5, 5, 15, 10};
  InvalidateRect(hwnd, &a, TRUE);
  testing_kit::PumpWaiting();
  const std::vector<UINT> numbers = recorder.NumbersFor(hwnd);
  // WM_PAINT comes first because the erase is sent from within its handling, when DefWindowProc
  // begins the paint.
  EXPECT_EQ(numbers, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  const std::uint32_t workspace = gdi::Surface32::Pack(GetSysColor(COLOR_APPWORKSPACE));
  // The class brush covers the update rectangle and no more, so the erase is clipped like any
  // other drawing in that paint.
  EXPECT_EQ(BoxOf(hwnd, workspace), a);
  // Without erase, no WM_ERASEBKGND.
  recorder.Clear();
  InvalidateRect(hwnd, &a, FALSE);
  testing_kit::PumpWaiting();
  EXPECT_EQ(recorder.NumbersFor(hwnd), (std::vector<UINT>{WM_PAINT}));
  DestroyWindow(hwnd);
}

TEST(WindowDc, AChildDrawsAtItsOffsetInTheTopLevelSurfaceCutToItsClientArea) {
  TestWindow frame({}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {100, 50, 400, 250}});
  // Inside the frame's client area (which starts at 4, 23 in the window).
  TestWindow child({}, WindowOptions{WS_CHILD | WS_VISIBLE | WS_BORDER, 0, frame, {20, 30, 70, 70}});
  // Reaching past the frame's client area on the right (292 wide).
  TestWindow edge({}, WindowOptions{WS_CHILD | WS_VISIBLE, 0, frame, {282, 0, 332, 10}});
  // Lacks WS_VISIBLE: it still gets a DC that releases normally, but drawing through it must leave
  // no trace in the frame's surface.
  TestWindow hidden({}, WindowOptions{WS_CHILD, 0, frame, {0, 100, 50, 120}});
  testing_kit::PumpWaiting();
  FillSurface(frame, kSentinel);
  for (HWND hwnd : {child.hwnd(), edge.hwnd(), hidden.hwnd()}) {
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, nullptr);
    FillEverything(dc, RGB(255, 0, 0));
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
  }
  // The child's client area is inside its one-pixel border.
  EXPECT_EQ(CountOf(frame, kRed, RECT{4 + 21, 23 + 31, 4 + 69, 23 + 69}), 48 * 38);
  // The child spans 282 to 332, but the parent's client area ends at 292, so 10 of its 50 columns
  // remain.
  EXPECT_EQ(CountOf(frame, kRed, RECT{4 + 282, 23, 4 + 292, 23 + 10}), 10 * 10);
  // Counts over the whole 300 by 200 surface: 1824 pixels from the bordered child plus 100 from
  // the cut one leave no room for any from the hidden child.
  EXPECT_EQ(CountOf(frame, kRed, RECT{0, 0, 300, 200}), 48 * 38 + 10 * 10);

  // A window DC of the child reaches its border too.
  FillSurface(frame, kSentinel);
  HDC dc = GetWindowDC(child);
  FillEverything(dc, RGB(255, 0, 0));
  ReleaseDC(child, dc);
  // The origin is now the child's outer corner, so the one-pixel border is included: 50 by 40
  // pixels where the client DC reached 48 by 38.
  EXPECT_EQ(BoxOf(frame, kRed), (RECT{4 + 20, 23 + 30, 4 + 70, 23 + 70}));
}

TEST(WindowDc, ClipChildrenKeepsTheParentOffItsChildren) {
  TestWindow frame({}, WindowOptions{WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, nullptr, {0, 0, 100, 100}});
  TestWindow child({}, WindowOptions{WS_CHILD | WS_VISIBLE, 0, frame, {10, 10, 30, 30}});
  FillSurface(frame, kSentinel);
  HDC dc = GetDC(frame);
  FillEverything(dc, RGB(255, 0, 0));
  ReleaseDC(frame, dc);
  // The sentinel that survives is the child's 20 by 20 area, untouched although the parent's fill
  // covered it.
  EXPECT_EQ(CountOf(frame, kSentinel, RECT{0, 0, 100, 100}), 20 * 20);
  EXPECT_EQ(BoxOf(frame, kSentinel), (RECT{10, 10, 30, 30}));
}

// A child moved or hidden uncovers part of its parent, which repaints it.
TEST(WindowDc, TheParentRepaintsWhatAMovedOrHiddenChildUncovers) {
  HWND parent = CreateWindow(BrushedClass(), "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  TestWindow child(
      [](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT) return std::nullopt;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        FillEverything(dc, RGB(255, 0, 0));
        EndPaint(hwnd, &paint);
        return 0;
      },
      WindowOptions{WS_CHILD | WS_VISIBLE, 0, parent, {10, 10, 60, 60}});
  testing_kit::PumpWaiting();
  ASSERT_EQ(BoxOf(parent, kRed), (RECT{10, 10, 60, 60}));
  // MoveWindow takes a width and height, unlike the RECT used at creation, so this both moves the
  // child and shrinks it from 50 by 50 to 40 by 40. The old and new places overlap in {50, 50, 60,
  // 60}; the rest of the old place must be erased by the parent's brush.
  MoveWindow(child, 50, 50, 40, 40, TRUE);
  testing_kit::PumpWaiting();
  EXPECT_EQ(BoxOf(parent, kRed), (RECT{50, 50, 90, 90}));
  MoveWindow(child, 0, 0, 40, 40, TRUE);  // moved only: it paints itself at its new place
  testing_kit::PumpWaiting();
  EXPECT_EQ(BoxOf(parent, kRed), (RECT{0, 0, 40, 40}));
  EXPECT_EQ(CountOf(parent, kRed, RECT{0, 0, 100, 100}), 40 * 40);
  ShowWindow(child, SW_HIDE);
  testing_kit::PumpWaiting();
  EXPECT_EQ(BoxOf(parent, kRed), RECT{});
  // Destroying the parent destroys its child as well, so the child's window is gone before its
  // TestWindow leaves scope.
  DestroyWindow(parent);
}

TEST(WindowDc, ReleaseDcRefusesOtherDcsAndReportsDamage) {
  TestWindow window({}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {0, 0, 200, 100}});
  std::vector<std::pair<HWND, RECT>> damage;
  // The listener holds a reference to the local damage vector, so it has to be removed before this
  // test returns.
  gdi::SetWindowDamageListener([&](HWND top, const RECT& area) { damage.emplace_back(top, area); });
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(ReleaseDC(window, memory), 0);
  DeleteDC(memory);
  HDC dc = GetDC(window);
  EXPECT_EQ(WindowFromDC(dc), window.hwnd());
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  EXPECT_EQ(ReleaseDC(window, dc), 0);  // already released
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), 20);
  EXPECT_EQ(ReleaseDC(window, screen), 0);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  // Removed ahead of the ASSERT below, which returns from the test on failure and would otherwise
  // leave a listener pointing at a dead vector.
  gdi::SetWindowDamageListener(nullptr);
  // One report for five ReleaseDC calls: the memory DC, the repeated release and both screen DC
  // releases add none.
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].first, window.hwnd());
  // Nothing was drawn, yet the full client area is reported. It is the 200 by 100 window less 4 on
  // the left and right, 23 on top and 4 at the bottom.
  EXPECT_EQ(damage[0].second, (RECT{4, 23, 196, 96}));
}

TEST(WindowDc, TheSurfaceFollowsTheWindowSizeKeepingWhatFits) {
  TestWindow window({}, WindowOptions{WS_POPUP, 0, nullptr, {0, 0, 40, 30}});
  auto surface = gdi::WindowSurface(window);
  ASSERT_EQ(surface->width(), 40);
  ASSERT_EQ(surface->height(), 30);
  HDC dc = GetDC(window);
  // The window is not visible, but a top-level window's surface takes drawing all the same, unlike
  // the hidden child in the earlier test.
  SetPixel(dc, 5, 6, RGB(0, 0, 255));
  ReleaseDC(window, dc);
  MoveWindow(window, 10, 10, 64, 20, FALSE);
  // Fetched again after the resize, so the test does not depend on the earlier pointer following
  // the new size. Pixel (5, 6) lies inside both 40 by 30 and 64 by 20 and must survive.
  surface = gdi::WindowSurface(window);
  EXPECT_EQ(surface->width(), 64);
  EXPECT_EQ(surface->height(), 20);
  EXPECT_EQ(surface->PixelAt(5, 6), 0x000000FFu);
}

// Every pixel outside the client area is painted, none inside it, for each
// kind of frame.
TEST(WindowDc, FramesPaintTheNonClientAreaAndNeverTheClientArea) {
  const struct {
    const char* name;
    DWORD style;
    DWORD ex_style;
  } kCases[] = {
      {"overlapped", WS_OVERLAPPEDWINDOW, 0},
      {"dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME},
      {"bordered pop-up", WS_POPUP | WS_BORDER, 0},
      {"scroll bars", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0},
      {"client edge", WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE},
      {"tool window", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TestWindow window({}, WindowOptions{c.style, c.ex_style, nullptr, {0, 0, 160, 120}, "Beam \xB5m"});
    // The window is created hidden and there is no pump in this loop, so no queued WM_PAINT can
    // touch the client area before the counts are taken.
    FillSurface(window, kSentinel);
    ShowWindow(window, SW_SHOW);
    gdi::PaintFrames(window);
    winlayer::NonClientLayout layout;
    ASSERT_TRUE(winlayer::LayOutNonClient(window, layout));
    const RECT& client = layout.client;
    const int client_pixels = (client.right - client.left) * (client.bottom - client.top);
    EXPECT_EQ(CountOf(window, kSentinel, client), client_pixels);
    // The same number over the whole window as over the client area means no sentinel is left in
    // the frame: every non-client pixel was painted.
    EXPECT_EQ(CountOf(window, kSentinel, layout.window), client_pixels);
    // A frame without a caption, such as the bordered pop-up, has an empty caption rectangle and
    // nothing further to check.
    if (layout.caption.bottom > layout.caption.top) {
      const std::uint32_t caption = gdi::Surface32::Pack(GetSysColor(COLOR_ACTIVECAPTION));
      // Between the title and the boxes the caption shows its own colour.
      const LONG x = (c.style & WS_SYSMENU) ? layout.close_box.left - 4 : layout.caption.right - 2;
      EXPECT_EQ(Pixel(window, x, layout.caption.top + 1), caption);
      // The title is drawn in the caption text colour.
      const std::uint32_t text = gdi::Surface32::Pack(GetSysColor(COLOR_CAPTIONTEXT));
      // A loose lower bound, because glyphs are anti-aliased on 32-bit surfaces and their blended
      // edge pixels do not equal the text colour.
      EXPECT_GT(CountOf(window, text, layout.caption), 20);
    }
  }
}

// A window with a minimise box but no maximise box (a fixed-size window)
// shows its maximise box greyed, as it shows a greyed minimise box beside a
// maximise box alone.
TEST(WindowDc, ACaptionBoxTheStyleLacksIsGreyed) {
  const std::uint32_t ink = gdi::Surface32::Pack(GetSysColor(COLOR_BTNTEXT));
  const std::uint32_t grey = gdi::Surface32::Pack(GetSysColor(COLOR_GRAYTEXT));
  const struct {
    DWORD boxes;
    bool minimize_live, maximize_live;
  } kCases[] = {
      {WS_MINIMIZEBOX | WS_MAXIMIZEBOX, true, true},
      {WS_MINIMIZEBOX, true, false},
      {WS_MAXIMIZEBOX, false, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.boxes);
    TestWindow window({},
                      WindowOptions{WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | c.boxes, 0, nullptr, {0, 0, 200, 120}});
    ShowWindow(window, SW_SHOW);
    gdi::PaintFrames(window);
    winlayer::NonClientLayout layout;
    ASSERT_TRUE(winlayer::LayOutNonClient(window, layout));
    // The glyphs, inside the boxes' raised edges.
    auto inside = [](const RECT& r) { return RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}; };
    // Ink and grey are checked as opposites: a live box must show ink and no grey, a greyed one
    // grey and no ink. With WS_MINIMIZEBOX alone, the maximise box must have zero ink pixels.
    EXPECT_EQ(CountOf(window, ink, inside(layout.maximize_box)) > 0, c.maximize_live);
    EXPECT_EQ(CountOf(window, grey, inside(layout.maximize_box)) > 0, !c.maximize_live);
    EXPECT_EQ(CountOf(window, ink, inside(layout.minimize_box)) > 0, c.minimize_live);
    EXPECT_EQ(CountOf(window, grey, inside(layout.minimize_box)) > 0, !c.minimize_live);
  }
}

// A child window with a caption (an MDI child) shows it inactive when told;
// a top-level window's caption keeps its colour.
TEST(WindowDc, NcActivateGreysAChildsCaptionOnly) {
  TestWindow frame({}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {0, 0, 300, 200}});
  TestWindow child(
      {}, WindowOptions{WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, frame, {20, 30, 180, 130}, "Chart"});
  testing_kit::PumpWaiting();
  winlayer::NonClientLayout frame_layout, child_layout;
  ASSERT_TRUE(winlayer::LayOutNonClient(frame, frame_layout));
  ASSERT_TRUE(winlayer::LayOutNonClient(child, child_layout));
  // Between the title and the boxes, in the frame's surface.
  const POINT in_child{4 + 20 + child_layout.close_box.left - 4, 23 + 30 + child_layout.caption.top + 1};
  const POINT in_frame{frame_layout.close_box.left - 4, frame_layout.caption.top + 1};
  const std::uint32_t active = gdi::Surface32::Pack(GetSysColor(COLOR_ACTIVECAPTION));
  const std::uint32_t inactive = gdi::Surface32::Pack(GetSysColor(COLOR_INACTIVECAPTION));
  // If the two colours were equal, the comparisons below would pass without showing anything.
  ASSERT_NE(active, inactive);
  EXPECT_EQ(Pixel(frame, in_child.x, in_child.y), active);

  EXPECT_EQ(DefWindowProc(child, WM_NCACTIVATE, FALSE, 0), TRUE);
  // Read with no pump or PaintFrames in between, so DefWindowProc must have redrawn the caption
  // before returning.
  EXPECT_EQ(Pixel(frame, in_child.x, in_child.y), inactive);
  const std::uint32_t inactive_text = gdi::Surface32::Pack(GetSysColor(COLOR_INACTIVECAPTIONTEXT));
  const RECT child_caption{4 + 20 + child_layout.caption.left, 23 + 30 + child_layout.caption.top,
                           4 + 20 + child_layout.caption.right, 23 + 30 + child_layout.caption.bottom};
  EXPECT_GT(CountOf(frame, inactive_text, child_caption), 10) << "the title in the inactive text colour";
  DefWindowProc(child, WM_NCACTIVATE, TRUE, 0);
  EXPECT_EQ(Pixel(frame, in_child.x, in_child.y), active);

  DefWindowProc(frame, WM_NCACTIVATE, FALSE, 0);
  // Gives a pending frame repaint its chance to run, so an unchanged colour is not just a repaint
  // still waiting.
  gdi::PaintFrames(frame);
  EXPECT_EQ(Pixel(frame, in_frame.x, in_frame.y), active);
}

TEST(WindowDc, FramesAreRepaintedOnlyAfterAChange) {
  TestWindow window({}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {0, 0, 160, 120}});
  testing_kit::PumpWaiting();  // the first paint brings the first WM_NCPAINT
  MessageRecorder recorder(MessageRecorder::Mode::kReceived);
  gdi::PaintFrames(window);
  // A frame already painted and unchanged must cause no message at all, so calling PaintFrames
  // repeatedly costs the window procedure nothing.
  EXPECT_TRUE(recorder.NumbersFor(window).empty());
  SetWindowText(window, "Results");
  gdi::PaintFrames(window);
  EXPECT_EQ(recorder.NumbersFor(window), (std::vector<UINT>{WM_SETTEXT, WM_NCPAINT}));
}

TEST(WindowDc, RealisingAPaletteTellsEveryTopLevelWindowWhoChangedIt) {
  TestWindow beam({}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE});
  TestWindow other({}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE});
  testing_kit::PumpWaiting();
  // LOGPALETTE already contains one entry, so 256 colours need room for 255 more.
  std::vector<std::uint8_t> memory(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(memory.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<BYTE>(i);
    // The 256 entries are all different, from (0, 255, 0) to (255, 0, 255). PC_NOCOLLAPSE asks for
    // them not to be matched to colours already in the system palette, so realising them changes
    // it.
    logical->palPalEntry[i] = PALETTEENTRY{v, static_cast<BYTE>(255 - v), v, PC_NOCOLLAPSE};
  }
  HPALETTE palette = CreatePalette(logical);
  MessageRecorder recorder(MessageRecorder::Mode::kReceived);
  HDC dc = GetDC(beam);
  HPALETTE old = SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
  // The old palette goes back in before the DC is released, so that the new one is no longer
  // selected when it is deleted.
  SelectPalette(dc, old, FALSE);
  ReleaseDC(beam, dc);
  const auto changer = reinterpret_cast<WPARAM>(beam.hwnd());
  EXPECT_EQ(recorder.For(other), (std::vector<RecordedMessage>{Sent(other, WM_PALETTECHANGED, changer, 0)}));
  // The window that realised the palette gets the message too, with its own handle in wParam; a
  // handler that realises again on this message must compare the two to avoid a loop.
  EXPECT_EQ(recorder.For(beam), (std::vector<RecordedMessage>{Sent(beam, WM_PALETTECHANGED, changer, 0)}));
  DeleteObject(palette);
  // The system palette outlives this test's windows, so it is reset to keep these colours out of
  // later tests.
  gdi::ResetSystemPalette();
}

TEST(WindowDc, SystemColoursAndTheirStockBrushes) {
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_APPWORKSPACE), RGB(128, 128, 128));
  EXPECT_EQ(GetSysColor(99), 0u);
  // An index out of range gives colour 0, which is also black, so the null brush is what tells a
  // bad index from a real colour.
  EXPECT_EQ(GetSysColorBrush(99), nullptr);
  HBRUSH brush = GetSysColorBrush(COLOR_BTNFACE);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), brush);
  DeleteObject(brush);  // a stock object stays
  EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
}

}  // namespace
