// TBeam: zoom and pan, the conversions between client coordinates and frame
// pixels, the intensity scroll bar and the window's placement.
#include <algorithm>

#include "morvane/records/messages.h"
#include "morvane/views/beam.h"
#include "morvane/views/beam_geometry.h"
#include "platform/ui/scroll_bar.h"
#include "platform/win/window_position.h"

RECT TBeam::GetSPZRect() const { return SPZ_Zoom != 0 ? SPZRect : TRect(0, 0, framewidth, frameheight); }

void TBeam::CheckZoomRect(TRect& r) const { morvane::views::CheckZoomRect(r, framewidth, frameheight); }

void TBeam::SetZoom(int level) {
  if (!FrameValid()) {
    SPZ_Zoom = level;
    return;
  }
  TRect r(0, 0, framewidth, frameheight);
  if (level > 0) {
    int cx = (SPZRect.left + SPZRect.right) / 2;
    int cy = (SPZRect.top + SPZRect.bottom) / 2;
    if (level > SPZ_Zoom && FZoomTo == ztCentroid && level == 1) {
      const ResultsStruct results = Config->GetResults(false);
      const double centroid_x = results.Quant.Centroid.x;
      if (centroid_x != 0.0) {
        cx = morvane::views::RoundHalfUp(centroid_x);
        cy = morvane::views::RoundHalfUp(results.Quant.Centroid.y);
      }
    }
    r = morvane::views::ZoomRect(level, cx, cy, framewidth, frameheight);
  }
  SPZUpdatePan(static_cast<WPARAM>(r.left), r.top);
  SPZUpdateRect(static_cast<WPARAM>(r.Width()), r.Height());
  SPZUpdateZoom(static_cast<WPARAM>(level), 0);
}

LRESULT TBeam::SPZUpdateRect(WPARAM width, LPARAM height) {
  SPZ_Pending_Size = TSize(static_cast<int>(width), static_cast<int>(height));
  return 0;
}

LRESULT TBeam::SPZUpdatePan(WPARAM x, LPARAM y) {
  SPZ_Pending_Pan = TPoint(static_cast<int>(x), static_cast<int>(y));
  return 0;
}

LRESULT TBeam::SPZUpdateZoom(WPARAM level, LPARAM) {
  SPZ_Zoom = static_cast<int>(level);
  if (SPZ_Pending_Size.cx == SPZRect.Width() && SPZ_Pending_Size.cy == SPZRect.Height()) {
    // A pure pan: the cursor keeps its place on the screen.
    BeamData.CursorPosition.x += SPZ_Pending_Pan.x - SPZRect.left;
    BeamData.CursorPosition.y += SPZ_Pending_Pan.y - SPZRect.top;
  }
  SPZRect = TRect(SPZ_Pending_Pan, SPZ_Pending_Size);
  PostToParent(morvane::kDisplayChanged, morvane::kDisplayChanged, 0);
  return 0;
}

void TBeam::EvLButtonDblClk(UINT keys, TPoint&) {
  if (Config->GetMisc().ConfigLockOut != morvane::config_lock::kUnlocked) return;
  int level = SPZ_Zoom;
  if ((keys & MK_LBUTTON) && SPZ_Zoom < FNumZooms) ++level;
  SetZoom(level);
  wasDblClick = true;
}

void TBeam::EvRButtonDblClk(UINT keys, TPoint&) {
  if (Config->GetMisc().ConfigLockOut != morvane::config_lock::kUnlocked) return;
  int level = SPZ_Zoom;
  if ((keys & MK_RBUTTON) && SPZ_Zoom > 0) --level;
  SetZoom(level);
  wasDblClick = true;
}

// A double click on the caption neither maximises nor restores.
void TBeam::EvNCLButtonDblClk(UINT, TPoint&) {}

void TBeam::ConvertBWtoPixel(double bx, double by, double& px, double& py) const {
  morvane::views::ClientToFrame(bx, by, ClientWidth(), ClientHeight(), GetSPZRect(), px, py);
}

void TBeam::ConvertBWtoPixel(int bx, int by, int& px, int& py) const {
  double x = 0.0;
  double y = 0.0;
  ConvertBWtoPixel(static_cast<double>(bx), static_cast<double>(by), x, y);
  px = static_cast<int>(x);
  py = static_cast<int>(y);
}

void TBeam::ConvertPixeltoBW(double px, double py, double& bx, double& by) const {
  morvane::views::FrameToClient(px, py, ClientWidth(), ClientHeight(), GetSPZRect(), bx, by);
}

void TBeam::NewScale() {
  const int max_pixel = Config->GetMaxPixel(Header());
  const morvane::views::IntensityScale scale = morvane::views::MakeIntensityScale(max_pixel, Display.Scale);
  BeamData.ScaleMax = scale.max;
  BeamData.ScaleBase = scale.max;
  ScaleLine = scale.line;
  ScalePage = scale.page;
  if (GetHandle()) {
    SetScrollRange(SB_VERT, 0, scale.max);
    EnableScrollBar(SB_VERT, Display.Scale == 0 ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
    SetScrollPos(SB_VERT, BeamData.ScaleBase);
  }
  EvVScroll(SB_THUMBPOSITION, static_cast<UINT>(BeamData.ScaleBase), nullptr);
}

void TBeam::EvVScroll(UINT scrollCode, UINT thumbPos, HWND) {
  int base = BeamData.ScaleBase;
  switch (scrollCode) {
    case SB_LINEUP:
      base -= ScaleLine;
      break;
    case SB_LINEDOWN:
      base += ScaleLine;
      break;
    case SB_PAGEUP:
      base -= ScalePage;
      break;
    case SB_PAGEDOWN:
      base += ScalePage;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      base = static_cast<int>(thumbPos);
      break;
    default:
      break;
  }
  BeamData.ScaleBase = std::clamp(base, 0, std::max(BeamData.ScaleMax, 0));
  if (!GetHandle()) return;
  SetScrollPos(SB_VERT, BeamData.ScaleBase);
  if (IsFlagSet(wfFullyCreated)) NewColors();
  PostToParent(morvane::kColorScaleChanged, morvane::kColorScaleChanged, 0);
  Invalidate(true);
}

void TBeam::EvSize(UINT sizeType, TSize& size) {
  if (sizeType == SIZE_MINIMIZED) {
    TMDIChild::EvSize(sizeType, size);
    // A minimised window must not hold the capture back.
    PostToParent(morvane::kDisplayDone, morvane::kDisplayDone, framenumber);
  } else if (sizeType == SIZE_MAXIMIZED) {
    const TWindowAttr place = GetMaxSizeAndPosition();
    MoveWindow(place.X, place.Y, place.W, place.H, true);
  } else {
    // The client keeps the frame's shape: one move to the height that goes
    // with the width, whose own size event passes through. Only a height that
    // differs is moved to (flipping a flag on every event lost step once a
    // move changed nothing and sent no event), and the window stays where it
    // stands (the creation place is stale once the user has moved it).
    const int height = morvane::views::RestoredClientHeight(size.cx, framewidth, frameheight);
    if (height >= 0 && height != size.cy && !ResizeFlag) {
      RECT r{0, 0, size.cx, height};
      AdjustWindowRectEx(&r, GetStyle(), FALSE, GetExStyle());
      Attr.W = r.right - r.left;
      Attr.H = r.bottom - r.top;
      RECT outer{};
      ::GetWindowRect(GetHandle(), &outer);
      POINT corner{outer.left, outer.top};
      if (HWND parent = ::GetParent(GetHandle())) ::ScreenToClient(parent, &corner);
      Attr.X = corner.x;
      Attr.Y = corner.y;
      ResizeFlag = true;
      MoveWindow(Attr.X, Attr.Y, Attr.W, Attr.H, true);
      ResizeFlag = false;
    } else {
      TMDIChild::EvSize(sizeType, size);
    }
  }
  NewBigWing();
  NewColors();
  Invalidate(true);
}

namespace {

// The frame and caption around the window's client. Before the window exists
// its attributes lack what the MDI client adds to every child (a caption and a
// sizing frame): a beam window placed from them ran past the client's bottom.
TSize Decoration(const TWindow& window) {
  const bool made = window.GetHandle() != nullptr;
  const DWORD style = made ? window.GetStyle() : window.Attr.Style | WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  const DWORD ex_style = made ? window.GetExStyle() : window.Attr.ExStyle | WS_EX_MDICHILD;
  RECT r{0, 0, 100, 100};
  AdjustWindowRectEx(&r, style, FALSE, ex_style);
  return TSize(r.right - r.left - 100, r.bottom - r.top - 100);
}

}  // namespace

TWindowAttr TBeam::GetMaxSizeAndPosition() {
  TWindowAttr attr = Attr;
  const TRect area = ClientParent->GetClientRect();
  const TSize decoration = Decoration(*this);
  const CaptureStruct capture = Config->GetCapture();
  const int client_h = area.Height() - decoration.cy;
  const int client_w =
      capture.MaxVertical > 0
          ? morvane::views::RoundHalfUp(static_cast<double>(client_h) * capture.MaxHorizontal / capture.MaxVertical)
          : client_h;
  attr.W = client_w + decoration.cx;
  attr.H = client_h + decoration.cy;
  attr.X = (area.right - attr.W) / 4 * 4;
  attr.Y = 1;
  return attr;
}

TWindowAttr TBeam::GetSizeAndPosition() {
  const TRect area = ClientParent->GetClientRect();
  // The M2 plot window stands right of the beam window; without it the
  // whole width is free.
  int plot_width = 0;
  if (morvane::M2PlotWindowServices* plot = Config->GetM2PlotWindow(); plot && plot->GetHandle()) {
    RECT outer{};
    ::GetWindowRect(plot->GetHandle(), &outer);
    plot_width = outer.right - outer.left;
  }
  const int free_width = area.Width() - plot_width;
  if (free_width > area.Height()) {
    TWindowAttr attr = GetMaxSizeAndPosition();
    attr.X = area.Width() - plot_width - attr.W - 4;
    return attr;
  }
  TWindowAttr attr = Attr;
  const TSize decoration = Decoration(*this);
  const CaptureStruct capture = Config->GetCapture();
  const int client_w = free_width - 4 - decoration.cx;
  const int client_h =
      capture.MaxHorizontal > 0
          ? morvane::views::RoundHalfUp(static_cast<double>(client_w) * capture.MaxVertical / capture.MaxHorizontal)
          : client_w;
  attr.W = client_w + decoration.cx;
  attr.H = client_h + decoration.cy;
  attr.X = 1;
  attr.Y = area.bottom - attr.H;
  return attr;
}
