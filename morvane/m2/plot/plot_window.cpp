/*
 * Plots beam widths against table position into an off-screen 8-bit bitmap, which Paint copies to
 * the window. NewBigWinG makes that bitmap to fit the client area and must run before any drawing;
 * without one the drawing steps do nothing. InitPlot gives an empty grid for a new run, while
 * PlotCurve refits the ranges and then lays down grid, curves and points in that order. Both leave
 * their ranges in Bounds, xScale and yScale, which PlotPoint and the mouse handling read, so a
 * scale must be recomputed whenever its bounds change. Mouse moves record the nearest frame in
 * inProximity, and a click makes it current.
 */
#include "morvane/m2/plot/plot_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "morvane/config/config.h"
#include "morvane/records/messages.h"
#include "platform/gdi/wingdi.h"
#include "platform/owl/application.h"
#include "platform/owl/dc.h"
#include "platform/win/windows.h"

namespace {

constexpr COLORREF kLightGrey = RGB(192, 192, 192);

// The fixed colours of the beam palette the plot draws with, for a plot that
// has no beam window to take its colours from: the display's static colours
// and the plot's reds and blues above the palette base.
void DefaultColors(RGBQUAD* table, int base) {
  // Zeroed first, so an entry the system call does not fill stays black.
  PALETTEENTRY system[256] = {};
  HDC screen = ::GetDC(nullptr);
  GetSystemPaletteEntries(screen, 0, 256, system);
  ::ReleaseDC(nullptr, screen);
  for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{system[i].peBlue, system[i].peGreen, system[i].peRed, 0};
  const auto set = [&](int entry, BYTE r, BYTE g, BYTE b) {
    // An entry that falls outside the table is dropped: base 100 puts entry 140 at 240, but base
    // 120 would give 260 and sets nothing.
    const int at = base + entry;
    if (at >= 0 && at < 256) table[at] = RGBQUAD{b, g, r, 0};
  };
  set(morvane::kPlotXPoints, 192, 0, 0);
  set(morvane::kPlotXCurve, 128, 0, 0);
  set(morvane::kPlotYPoints, 0, 0, 192);
  set(morvane::kPlotYCurve, 0, 0, 128);
}

}  // namespace

// Four configuration messages share the handler CcUpdateConfig. The close handler is empty, so
// WM_CLOSE is consumed here and does not destroy the window.
DEFINE_RESPONSE_TABLE1(M2PlotWindow, TMDIChild)
EV_MESSAGE(morvane::kExclusionToggled, CcUpdateConfig), EV_MESSAGE(morvane::kComputationsChanged, CcUpdateConfig),
    EV_MESSAGE(morvane::kM2Changed, CcUpdateConfig),
    EV_MESSAGE(morvane::kCurrentFrameChanged, CcUpdateConfig), EV_WM_LBUTTONDBLCLK, EV_WM_RBUTTONDOWN,
    EV_WM_LBUTTONDOWN, EV_WM_MOUSEMOVE, EV_WM_SIZE, EV_WM_CLOSE, END_RESPONSE_TABLE;

M2PlotWindow::M2PlotWindow(TMDIClient& parent, TConfig* config, morvane::FrameBufferServices* frameBuffer,
                           const char* title, TWindow* clientWnd, bool shrinkToClient, TModule* module)
    : TMDIChild(parent, title, clientWnd, shrinkToClient, module), Config(config), FrameBuffer(frameBuffer) {
  // These are copies: later changes to the settings reach the plot through SetM2 and
  // SetComputations. Config is used without a check and must not be null, whereas FrameBuffer may
  // be.
  M2 = Config->GetM2();
  Comp = Config->GetComputations();
  // The surface covers the whole client area: nothing is erased.
  SetBkgndColor(TColor::Transparent);
  // Replaces the title given to the constructor. The space after the escape matters, since a hex
  // digit there would be read as part of it.
  SetCaption("M\xB2 Plot");
}

M2PlotWindow::~M2PlotWindow() {
  // The window goes while this object is still whole, so messages sent during its destruction
  // still find the handlers and members of this class.
  Destroy(0);
  DeleteBigWinG();
}

void M2PlotWindow::GetWindowClass(WNDCLASS& windowClass) {
  TMDIChild::GetWindowClass(windowClass);
  // Added to the style the base class filled in, so this must follow the base call.
  windowClass.style |= CS_NOCLOSE;
  windowClass.hCursor = nullptr;  // the pointer's shape is set on each move
}

void M2PlotWindow::SetupWindow() {
  TMDIChild::SetupWindow();
  SetIcon(GetModule(), morvane::kPlotIcon);
  SetIconSm(GetModule(), morvane::kPlotIcon);
  // These header fields stay fixed for the window's life; NewBigWinG fills in width and height for
  // each surface.
  BigInfo.Header.biSize = sizeof(BITMAPINFOHEADER);
  BigInfo.Header.biPlanes = 1;
  BigInfo.Header.biBitCount = 8;
  BigInfo.Header.biCompression = BI_RGB;
  // Must come before NewBigWinG, which overwrites these colours only when the beam window has a
  // table. InitPlot comes last because it draws into the new surface.
  DefaultColors(BigInfo.ColorTable, Config->GetPaletteBase());
  NewBigWinG();
  InitPlot();
}

TWindowAttr M2PlotWindow::GetMaxSizeAndPosition() {
  TWindowAttr attr = Attr;
  RECT client{};
  if (GetMDIClient() != nullptr && GetMDIClient()->GetHandle() != nullptr)
    ::GetClientRect(GetMDIClient()->GetHandle(), &client);
  // The side of the square is the client's height, and x is rounded to a multiple of 4: in a
  // client of 1083 by 600, 483 / 4 * 4 gives x = 480. Without an MDI client the rectangle stays
  // zero and so does the size.
  const int size = client.bottom - client.top;
  attr.W = attr.H = size;
  attr.X = (client.right - size) / 4 * 4;
  attr.Y = 1;
  return attr;
}

HWND M2PlotWindow::ClientHandle() const {
  const morvane::MDIClientServices* client = Config->GetClient();
  return client != nullptr ? client->ClientHandle() : nullptr;
}

void M2PlotWindow::PostResults() {
  // Posted rather than sent, so the caller carries on before the client reacts. The handle is
  // tested because posting to a null window would put the message in this thread's own queue.
  if (HWND client = ClientHandle())
    ::PostMessage(client, morvane::kResultsReady, morvane::kResultsReady, morvane::kStageComplete);
}

// Handles what is waiting and returns without blocking. Handlers of this window can run inside the
// call, so members may have changed when it returns.
void M2PlotWindow::PumpMessages() {
  if (TApplication* app = GetApplication()) {
    app->PumpWaitingMessages();
    return;
  }
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

// --- The surface.

void M2PlotWindow::DeleteBigWinG() {
  // A null DC stands for "no surface", which makes a repeated call harmless.
  if (hBigWinGDC == nullptr) return;
  // Completes batched GDI drawing before the pixel memory it writes to is released.
  GdiFlush();
  // Selecting the old bitmap back returns the surface's bitmap, which can be deleted once no DC
  // holds it. That also frees the memory behind pBigSurfaceBits.
  DeleteObject(SelectObject(hBigWinGDC, hOldBitmap));
  DeleteDC(hBigWinGDC);
  hBigWinGDC = nullptr;
  hBigBitmap = hOldBitmap = nullptr;
  pBigSurfaceBits = nullptr;
}

void M2PlotWindow::NewBigWinG() {
  DeleteBigWinG();
  if (TWindow::GetHandle() == nullptr) return;
  const TRect area = GetClientRect();
  BitmapWidth = area.Width();
  // Rounded up to a multiple of 4 because DIB rows are padded to four bytes; at 8 bits per pixel
  // the width is then also the stride. A client 601 wide gets a surface 604 wide.
  BigInfo.Header.biWidth = (std::max(area.Width(), 1) + 3) / 4 * 4;
  // A negative height makes the bitmap top-down, so row 0 is the top one. Code that needs the
  // height negates this field. The minimum of 1 keeps the bitmap valid when the client area is
  // empty.
  BigInfo.Header.biHeight = -std::max(area.Height(), 1);
  HDC screen = ::GetDC(nullptr);
  hBigWinGDC = CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  if (hBigWinGDC == nullptr) return;
  SetStretchBltMode(hBigWinGDC, COLORONCOLOR);
  // Without a beam table the colours already in BigInfo are kept.
  if (morvane::BeamServices* beam = Config->GetBeam(); beam != nullptr && beam->GetColorTable() != nullptr)
    std::memcpy(BigInfo.ColorTable, beam->GetColorTable(), sizeof BigInfo.ColorTable);
  void* bits = nullptr;
  hBigBitmap = CreateDIBSection(hBigWinGDC, reinterpret_cast<BITMAPINFO*>(&BigInfo), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (hBigBitmap == nullptr) {
    DeleteDC(hBigWinGDC);
    // Back to the "no surface" state, which the drawing methods test for.
    hBigWinGDC = nullptr;
    return;
  }
  pBigSurfaceBits = static_cast<unsigned char*>(bits);
  hOldBitmap = static_cast<HBITMAP>(SelectObject(hBigWinGDC, hBigBitmap));
  SetDIBColorTable(hBigWinGDC, 0, 256, BigInfo.ColorTable);
}

void M2PlotWindow::NewColors(morvane::BeamServices* beam) {
  if (beam == nullptr || beam->GetColorTable() == nullptr) return;
  std::memcpy(BigInfo.ColorTable, beam->GetColorTable(), sizeof BigInfo.ColorTable);
  // Pixels are indices, so a new table recolours what is already drawn at the next blit, without
  // redrawing. The copy in BigInfo serves the next surface.
  if (hBigWinGDC != nullptr) SetDIBColorTable(hBigWinGDC, 0, 256, BigInfo.ColorTable);
}

// The view borrows the pixel memory, so it must not be kept across NewBigWinG or DeleteBigWinG.
// Without a surface it is empty, and callers that write pixels test its bits.
morvane::plot::Surface8 M2PlotWindow::Surface() const {
  if (pBigSurfaceBits == nullptr) return {};
  return morvane::plot::Surface8{pBigSurfaceBits, static_cast<int>(BigInfo.Header.biWidth),
                                 static_cast<int>(-BigInfo.Header.biHeight), static_cast<int>(BigInfo.Header.biWidth)};
}

void M2PlotWindow::ClearSurface() {
  if (hBigWinGDC == nullptr) return;
  const RECT all{0, 0, static_cast<LONG>(BigInfo.Header.biWidth), static_cast<LONG>(-BigInfo.Header.biHeight)};
  // The brush belongs to the system and must not be deleted.
  FillRect(hBigWinGDC, &all, GetSysColorBrush(COLOR_WINDOW));
}

unsigned char M2PlotWindow::PlotColour(int entry) const {
  // Wraps within the 256 entries: base 120 and entry 140 give 260, hence index 4.
  return static_cast<unsigned char>((Config->GetPaletteBase() + entry) & 0xFF);
}

void M2PlotWindow::Paint(TDC& dc, bool, TRect&) {
  if (hBigWinGDC == nullptr) return;
  const TRect area = GetClientRect();
  // Copies the whole client area one to one, whatever rectangle was asked for; the up to three
  // padding columns at the right are not shown.
  BitBlt(dc.GetHDC(), 0, 0, area.Width(), area.Height(), hBigWinGDC, 0, 0, SRCCOPY);
  ::ValidateRect(TWindow::GetHandle(), nullptr);
}

// --- Drawing.

bool M2PlotWindow::FramePoint(int frame, double& z, double& wx, double& wy) {
  // On false the outputs are left untouched, so callers must supply their own values or skip the
  // frame.
  const ZEVHeader* header = FrameBuffer != nullptr ? FrameBuffer->GetInfo(frame) : nullptr;
  if (header == nullptr) return false;
  // A step count of zero is replaced by 1 to avoid dividing by zero.
  const double steps = M2.StepsMM != 0 ? M2.StepsMM : 1;
  z = header->Quant.ZLocation / steps;
  // The capture resolution is used as a power of two: 2 means a factor of 4. The unary plus
  // promotes the field to int, to match the type of the limits.
  const double binning = std::ldexp(1.0, std::clamp(+header->Capture.CaptureResolution, 0, 15));
  // Scales the measured pixels to the plot's unit: 100 pixels at a scale of 5 with a factor of 2
  // become 1000.
  wx = header->Quant.BeamWidth.x * Config->GetPixelHScale() * binning;
  wy = header->Quant.BeamWidth.y * Config->GetPixelVScale() * binning;
  return true;
}

void M2PlotWindow::InitPlot() {
  if (IsIconic()) return;
  ClearSurface();
  const CaptureStruct capture = Config->GetCapture();
  const double steps = M2.StepsMM != 0 ? M2.StepsMM : 1;
  const TRect area = GetClientRect();
  Bounds.top = 0;
  // The captured height times the capture factor gives the height in full-resolution pixels, so
  // the range does not depend on the resolution in use.
  const double imager = capture.CaptureSize.y * std::ldexp(1.0, std::clamp(+capture.CaptureResolution, 0, 15));
  Bounds.bottom = static_cast<int>(Config->GetPixelVScale() * imager);
  yScale = morvane::plot::Scale(area.Height(), Bounds.Height());
  // Multiples of 50 mm with a margin at both ends: a ZMin of 120 mm gives 2 - 1 = 1, so 50, and a
  // ZCal of 430 mm gives 8 + 1 = 9, so 450.
  Bounds.left = (static_cast<int>(0.02 * M2.ZMin / steps) - 1) * 50;
  Bounds.right = (static_cast<int>(0.02 * M2.ZCal / steps) + 1) * 50;
  xScale = morvane::plot::Scale(area.Width(), Bounds.Width());
  NewColors(Config->GetBeam());
  // Draws with the bounds and scales set above, so it has to follow them.
  PlotScale();
  Invalidate(false);
}

void M2PlotWindow::PlotScale() {
  if (hBigWinGDC == nullptr) return;
  const int height = static_cast<int>(-BigInfo.Header.biHeight);
  const TRect area = GetClientRect();
  HPEN pen = CreatePen(PS_SOLID, 1, kLightGrey);
  HGDIOBJ old_pen = SelectObject(hBigWinGDC, pen);
  HFONT font = CreateFontA(-13, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old_font = SelectObject(hBigWinGDC, font);
  SetTextColor(hBigWinGDC, kLightGrey);
  SetBkColor(hBigWinGDC, GetSysColor(COLOR_WINDOW));
  // Opaque text blanks the grid line behind a label, which keeps the label readable.
  SetBkMode(hBigWinGDC, OPAQUE);
  SIZE label{};
  // Just the height is used, to centre the row labels on their lines.
  GetTextExtentPoint32A(hBigWinGDC, "XXXXXX", 6, &label);

  const char* unit = "";
  if (morvane::UnitsServices* units = Config->GetUnits()) unit = units->GetPixelUnits(Config->GetCamera().PixelUnits);
  char text[48];
  // The width grid, across; every second line labelled at its left end.
  for (const morvane::plot::GridLine& line : morvane::plot::GridLines(Bounds.top, Bounds.bottom, false)) {
    const int row = morvane::plot::RowOf(line.value, Bounds.top, yScale, height);
    MoveToEx(hBigWinGDC, 0, row, nullptr);
    // LineTo leaves out its end point, so ending at the width still fills the last visible column.
    LineTo(hBigWinGDC, area.Width(), row);
    if (!line.labelled) continue;
    std::snprintf(text, sizeof text, "%4d%s", line.value, unit);
    TextOutA(hBigWinGDC, 2, row - label.cy / 2, text, static_cast<int>(std::strlen(text)));
  }
  // The position grid, down; every second line labelled on the bottom edge.
  for (const morvane::plot::GridLine& line : morvane::plot::GridLines(Bounds.left, Bounds.right, true)) {
    const int column = static_cast<int>((line.value - Bounds.left) * xScale + 0.5);
    MoveToEx(hBigWinGDC, column, 0, nullptr);
    LineTo(hBigWinGDC, column, height - 1);
    if (!line.labelled) continue;
    std::snprintf(text, sizeof text, "%4dmm", line.value);
    SIZE size{};
    GetTextExtentPoint32A(hBigWinGDC, text, static_cast<int>(std::strlen(text)), &size);
    // Centred under its line, kept inside the window at either end.
    const int x = std::clamp(column - size.cx / 2, 0, std::max(area.Width() - size.cx, 0));
    TextOutA(hBigWinGDC, x, height - size.cy, text, static_cast<int>(std::strlen(text)));
  }
  // The border.
  SelectObject(hBigWinGDC, GetStockObject(NULL_BRUSH));
  // With the null brush selected this draws an outline; a filled rectangle would cover the grid.
  Rectangle(hBigWinGDC, 0, 0, area.Width(), area.Height());
  // Font and pen must be out of the DC before they are deleted.
  SelectObject(hBigWinGDC, old_font);
  DeleteObject(font);
  SelectObject(hBigWinGDC, old_pen);
  DeleteObject(pen);
}

void M2PlotWindow::PlotCurve(bool fromFrames) {
  if (IsIconic() || TWindow::GetHandle() == nullptr) return;
  ClearSurface();
  const M2ResultsStruct results = Config->GetM2Results();
  const int frames = Config->GetMaxNumberFrames();
  const double steps = M2.StepsMM != 0 ? M2.StepsMM : 1;
  const TRect area = GetClientRect();

  double zL, zR;
  if (fromFrames) {
    double w1, w2;
    // A missing first frame falls back to the run's start, and a missing last frame to the first
    // position.
    if (!FramePoint(1, zL, w1, w2)) zL = M2.ZStart / steps;
    if (!FramePoint(frames, zR, w1, w2)) zR = zL;
  } else {
    zL = M2.ZStart / steps;
    zR = M2.ZStop / steps;
  }
  // The table may have travelled downwards; the code below needs zL to be the smaller.
  if (zR < zL) std::swap(zL, zR);
  morvane::plot::PositionBounds(zL, zR, Bounds);
  xScale = morvane::plot::Scale(area.Width(), Bounds.Width());

  // The width range: the fit's, widened by every measured width.
  double lower = Bounds.top, upper = Bounds.bottom;
  if (morvane::plot::HasFit(results)) {
    // A hyperbola is widest at one end of an interval, so the two ends of both axes suffice.
    upper = std::max({morvane::plot::FittedWidth(results, false, zL), morvane::plot::FittedWidth(results, false, zR),
                      morvane::plot::FittedWidth(results, true, zL), morvane::plot::FittedWidth(results, true, zR)});
    // The waist is the narrowest width of the fit, so it bounds the curve from below even when it
    // lies outside the plotted positions.
    lower = std::min(+results.Artificial.WaistWidth.x, +results.Artificial.WaistWidth.y);
    morvane::plot::WidthBounds(lower, upper, Bounds);
    yScale = morvane::plot::Scale(area.Height(), Bounds.Height());
  }
  bool widened = false;
  // Frames count from 1. Without a fit the comparison starts from the bounds already in place, so
  // the range can grow but not shrink.
  for (int i = 1; i <= frames; ++i) {
    double z, wx, wy;
    if (!FramePoint(i, z, wx, wy)) continue;
    for (double w : {wx, wy}) {
      if (w < lower) {
        lower = w;
        widened = true;
      }
      if (w > upper) {
        upper = w;
        widened = true;
      }
    }
  }
  if (widened) {
    // New bounds need a new yScale, or points and grid would disagree.
    morvane::plot::WidthBounds(lower, upper, Bounds);
    yScale = morvane::plot::Scale(area.Height(), Bounds.Height());
  }

  // Waits until both scales are final, and precedes the curves so that they lie on top of the
  // grid.
  PlotScale();

  // The fitted curves, one pixel per column.
  const morvane::plot::Surface8 surface = Surface();
  if (surface.bits != nullptr && morvane::plot::HasFit(results)) {
    // Clipped to the surface, because the pixels are written directly without GDI's clipping.
    const int first = std::max(morvane::plot::ColumnOf(zL, Bounds.left, xScale), 0);
    const int last = std::min(morvane::plot::ColumnOf(zR, Bounds.left, xScale), surface.width - 1);
    const unsigned char colours[2] = {PlotColour(morvane::kPlotXCurve), PlotColour(morvane::kPlotYCurve)};
    for (int c = first; c <= last; ++c) {
      // Turns a column back into a position: column 150 at 1.5 pixels per mm with a left bound of
      // 50 is 150 mm.
      const double z = c / xScale + Bounds.left;
      for (int axis = 0; axis < 2; ++axis) {
        const double w = morvane::plot::FittedWidth(results, axis == 1, z);
        // Written as a negation so that a width that is not a number is skipped as well.
        if (!(w > Bounds.top && w < Bounds.bottom)) continue;
        const int row = morvane::plot::RowOf(w, Bounds.top, yScale, surface.height);
        if (row >= 0 && row < surface.height) surface.bits[static_cast<long>(row) * surface.stride + c] = colours[axis];
      }
    }
  }

  const int current = Config->GetCurrentFrame();
  for (int i = 1; i <= frames; ++i) {
    const ZEVHeader* header = FrameBuffer != nullptr ? FrameBuffer->GetInfo(i) : nullptr;
    PlotPoint(i, false, i == current, header != nullptr && header->Exclude);
  }
  Invalidate(false);
}

void M2PlotWindow::PlotPoint(int frame, bool, bool hilite, bool exclude) {
  double z, wx, wy;
  if (!FramePoint(frame, z, wx, wy)) return;
  // One width outside the range drops both symbols of the frame.
  if (wx < Bounds.top || wx > Bounds.bottom || wy < Bounds.top || wy > Bounds.bottom) return;
  if (z < Bounds.left || z > Bounds.right) return;
  const int column = morvane::plot::ColumnOf(z, Bounds.left, xScale);
  // Counts rows from the lower width bound, rounded: a bound of 100, a scale of 0.5 and a width of
  // 301 give 101.
  const auto row = [&](double w) { return static_cast<int>((w - Bounds.top) * yScale + 0.5); };
  using morvane::plot::kSymbolSize;
  // An excluded frame changes the shape of both symbols, but the colours passed still tell the
  // axes apart.
  PlotAPoint(column, row(wy), exclude ? morvane::plot::kExcludedSymbol : morvane::plot::kYSymbol, kSymbolSize,
             kSymbolSize, hilite, PlotColour(morvane::kPlotYPoints));
  PlotAPoint(column, row(wx), exclude ? morvane::plot::kExcludedSymbol : morvane::plot::kXSymbol, kSymbolSize,
             kSymbolSize, hilite, PlotColour(morvane::kPlotXPoints));
}

void M2PlotWindow::PlotAPoint(int x, int y, const int* symbol, int symbolwidth, int symbolheight, bool hilite,
                              unsigned char colour) {
  morvane::plot::PaintSymbol(Surface(), x, y, symbol, symbolwidth, symbolheight, hilite, colour);
  if (TWindow::GetHandle() != nullptr) Invalidate(false);
}

int M2PlotWindow::ZoneCheck(double z) { return morvane::plot::ZoneCheck(Config->GetM2Results(), z); }

// --- Mouse and size.

namespace {

// The program's cursor 12230 (a frame's point under the pointer): an arrow
// with a ring at its tip, registered on first use.
HCURSOR PlotPointer() {
  // The initialiser runs once, on the first call. The cursor has to be registered before it can be
  // loaded by its number.
  static const HCURSOR cursor = [] {
    winlayer::RegisterCursor(nullptr, reinterpret_cast<LPCSTR>(std::uintptr_t{morvane::kPlotPointerCursor}),
                             winlayer::DrawnCursor(
                                 {
                                     "..XXXXX.........",
                                     ".XoooooX........",
                                     "XooXXXooX.......",
                                     "XoX...XoX.......",
                                     "XoX.X.XoX.......",
                                     "XoX...XoX.......",
                                     "XooXXXooX.......",
                                     ".XoooooXXX......",
                                     "..XXXXXooX......",
                                     ".......XooX.....",
                                     "........XooX....",
                                     ".........XooX...",
                                     "..........XooX..",
                                     "...........XoX..",
                                     "............X...",
                                     "................",
                                 },
                                 4, 4));
    return LoadCursor(nullptr, reinterpret_cast<LPCSTR>(std::uintptr_t{morvane::kPlotPointerCursor}));
  }();
  return cursor;
}

}  // namespace

void M2PlotWindow::EvMouseMove(UINT, TPoint& point) {
  // Cleared before the early return, so no frame from an earlier move remains selectable.
  inProximity = 0;
  if (Config->GetRunning() || pBigSurfaceBits == nullptr) return;
  const int height = static_cast<int>(-BigInfo.Header.biHeight);
  // Window rows count downwards but widths grow upwards, so the row is flipped: y = 100 in a
  // height of 300 becomes 199.
  const int pointer = height - point.y - 1;
  // A point counts when it is less than 10 pixels away in both directions. Among those the
  // vertical distance alone decides, and on a tie the lower frame number stays.
  int best = 10;
  const int frames = Config->GetMaxNumberFrames();
  for (int i = 1; i <= frames; ++i) {
    double z, wx, wy;
    if (!FramePoint(i, z, wx, wy)) continue;
    if (std::abs(morvane::plot::ColumnOf(z, Bounds.left, xScale) - point.x) >= 10) continue;
    for (double w : {wx, wy}) {
      // With a lower bound of 100 and a scale of 0.5, a width of 300 has its target at 105, so
      // pointer rows 96 to 114 hit it.
      const int target = static_cast<int>((w - Bounds.top) * yScale) + 5;
      const int distance = std::abs(target - pointer);
      if (distance < best) {
        best = distance;
        inProximity = i;
      }
    }
  }
  SetCursor(inProximity != 0 ? PlotPointer() : LoadCursor(nullptr, IDC_ARROW));
}

void M2PlotWindow::EvLButtonDown(UINT, TPoint&) {
  // Uses the frame found by the last mouse move, not the click's own position. The run is tested
  // again because one may have started since that move.
  if (!Config->GetRunning() && inProximity != 0) Config->SetCurrentFrame(inProximity);
}

void M2PlotWindow::EvSize(UINT sizeType, TSize& size) {
  // MoveWindow sends its size message before it returns, which re-enters this handler. The flag
  // makes the nested call stop after the base class, so the surface is rebuilt and the run
  // refitted once.
  if (sizeType == SIZE_MAXIMIZED && !sizing_) {
    sizing_ = true;
    const TWindowAttr place = GetMaxSizeAndPosition();
    MoveWindow(place.X, place.Y, place.W, place.H, true);
    sizing_ = false;
  } else {
    TMDIChild::EvSize(sizeType, size);
    if (sizing_) return;  // the move's own sizing: the maximise below redraws
  }
  // The surface must match the new client area before InitPlot draws the grid into it.
  NewBigWinG();
  InitPlot();
  const int frames = Config->GetMaxNumberFrames();
  // With fewer than two frames the empty grid is the final picture.
  if (frames > 1) {
    if (morvane::ComputationsServices* compute = Config->GetCompute()) compute->M2Process(frames, false);
    PostResults();
    // During a run the plot spans the planned Z start to stop; otherwise it spans the first to the
    // last frame.
    PlotCurve(!Config->GetRunning());
  }
  Invalidate(false);
}
