// TBeam3D: the cursor lines laid onto the surface, and the mouse (tilt and
// rotate by a right drag, pan by a left drag, continuous rotation).
#include <algorithm>

#include "morvane/overlays/bw_object.h"
#include "morvane/views/beam2d.h"
#include "morvane/views/beam3d.h"
#include "platform/gdi/palette.h"
#include "platform/win/post.h"

// --- Cursor lines.

void TBeam3D::Draw_Cursor() {
  const TRect zoom = GetSPZRect();
  const TRect r3 = GetSPZRect3D();
  const POINT c = morvane::views::CursorIn3D(BeamData.CursorPosition, zoom, r3, Averaging, Display.CrossHatch);
  int angle = 0;
  if (Display.CursorAxis == morvane::cursor_axis::kBeamAxes) {
    const double rotation = Config->GetResults(true).Ellip.Rotation;
    // The rotation is negated for CalcCursor and clamped before the conversion to whole degrees;
    // without beam axes the lines stay at 0 and 90.
    angle = morvane::views::Projection::Trunc(std::clamp(-rotation, -1e6, 1e6));
  }
  for (const int a : {angle, morvane::views::SecondCursorAngle(angle)}) {
    POINT p1{};
    POINT p2{};
    BWObject::CalcCursor(r3, c, a, p1, p2);
    ClipAndDraw(p1, p2, r3);
  }
}

// Each side of the rectangle has its own bit: 1 below, 2 above, 4 right, 8 left, and 0 means
// inside. Right and bottom are exclusive, so with right at 100 a point at x = 99 is inside and one
// at 100 is not.
int TBeam3D::CompOutCode(TPoint p, TRect r) {
  int code = 0;
  if (p.y > r.bottom - 1) {
    code = 1;
  } else if (p.y < r.top) {
    code = 2;
  }
  if (p.x > r.right - 1) {
    code |= 4;
  } else if (p.x < r.left) {
    code |= 8;
  }
  return code;
}

// Cohen-Sutherland clipping: an end that lies outside is moved along the line to the edge it
// crosses and classified again, until both ends are inside and DrawCursor runs, or the line proves
// to miss the rectangle.
void TBeam3D::ClipAndDraw(TPoint p0, TPoint p1, TRect r) {
  int code0 = CompOutCode(p0, r);
  int code1 = CompOutCode(p1, r);
  // Each pass moves one end onto an edge; four edges end it.
  for (int pass = 0; pass < 8; ++pass) {
    if ((code0 | code1) == 0) {
      DrawCursor(p0, p1, r);
      return;
    }
    // A shared bit puts both ends beyond the same edge, so no part of the line can be visible.
    if ((code0 & code1) != 0) return;
    const int out = code0 != 0 ? code0 : code1;
    const double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
    TPoint moved;
    // The divisor cannot be zero: this end is beyond the edge and the other is not, or the
    // shared-bit test would have returned.
    if ((out & 3) != 0) {
      const double edge = (out & 1) != 0 ? r.bottom - 1 : r.top;
      moved = TPoint(morvane::views::Projection::Trunc(x0 + 0.5 + (x1 - x0) * (edge - y0) / (y1 - y0)),
                     static_cast<int>(edge));
    } else {
      // With left at 0, a line from (-50, 20) to (50, 60) gets its first end moved to (0, 40).
      const double edge = (out & 4) != 0 ? r.right - 1 : r.left;
      moved = TPoint(static_cast<int>(edge),
                     morvane::views::Projection::Trunc(y0 + 0.5 + (y1 - y0) * (edge - x0) / (x1 - x0)));
    }
    if (code0 != 0) {
      p0 = moved;
      // The moved end can still be outside on the other axis, so its code is computed afresh
      // instead of being cleared.
      code0 = CompOutCode(p0, r);
    } else {
      p1 = moved;
      code1 = CompOutCode(p1, r);
    }
  }
}

void TBeam3D::DrawCursor(TPoint p0, TPoint p1, TRect r) {
  if (DrawlistLen < 4 || !Fits(frameptr)) return;
  signed char* list = Drawlist.data();
  // The limit passed last lies two entries before DrawlistLen, matching the two end marks written
  // after the call.
  BWObject::CalcLine(p0, p1, list, Drawlist.data() + DrawlistLen - 2);
  list[0] = morvane::overlays::kEndStep;
  list[1] = morvane::overlays::kEndStep;
  // Yellow differs from every level of a grey scale; the other colour schemes use white.
  const COLORREF wanted =
      Display.BeamColors == morvane::beam_colors::kGrayScale ? RGB(255, 255, 0) : RGB(255, 255, 255);
  const auto colour = static_cast<unsigned char>(GetNearestPaletteIndex(GetPalette(), wanted));
  // The rectangle and frame base are set on Wire before DrawCursorPath, which gets only the start
  // point, the step list, the sampler and the colour.
  Wire.r3 = r;
  Wire.base = BaseOf(frameptr);
  Wire.DrawCursorPath(p0, Drawlist.data(), SamplerOf(frameptr), colour);
}

// --- Mouse.

bool TBeam3D::StartPress() {
  // In context-help mode a press asks the parent for the help topic and starts no drag; the false
  // result makes both button handlers stop.
  if (Config->GetContextHelp()) {
    if (ClientParent && ClientParent->GetHandle())
      ::PostMessage(ClientParent->GetHandle(), WM_COMMAND, morvane::kBeamHelpTopic, 0);
    return false;
  }
  if (!FrameValid()) return false;
  // A second button pressed during a drag is refused, so it cannot replace the start values of the
  // drag in progress.
  if (pCaptured) return false;
  SetCapture();
  pCaptured = true;
  return true;
}

void TBeam3D::EvLButtonDown(UINT, TPoint& point) {
  if (!StartPress()) return;
  if (DraggingMode == DRAGGING_NONE) {
    // The pointer and zoom rectangle are recorded once per press. ProcessCapturedDrag measures
    // every move from them, so they must stay fixed until EndPress clears FMouseDown.
    if (!FMouseDown) {
      FMouseDown = true;
      wasMouse = TPoint(std::clamp<int>(point.x, 0, ClientWidth()), std::clamp<int>(point.y, 0, ClientHeight()));
      wasSPZRect = GetSPZRect();
    }
    if (SPZ_Zoom != 0) SetCursorShape(morvane::kCursorPan);
  }
  Invalidate(true);
}

void TBeam3D::EvRButtonDown(UINT, TPoint& point) {
  if (!StartPress()) return;
  if (DraggingMode == DRAGGING_NONE) DraggingMode = DRAGGING_TILTROTATE;
  if (DraggingMode == DRAGGING_TILTROTATE) {
    if (!FMouseDown) {
      FMouseDown = true;
      wasMouse = point;
      // Carries angles, not a position: x is the rotation and y the tilt at the press.
      wasRotateTilt = TPoint(Display.Rotate, Display.Tilt);
    }
    SetCursorShape(morvane::kCursorTiltRotate);
  }
  Invalidate(true);
}

// Ends a press of either button: clearing FMouseDown lets the next press record new start values,
// and clearing wasDblClick lets ProcessCapturedDrag react to moves again.
void TBeam3D::EndPress() {
  if (!FrameValid()) return;
  wasDblClick = false;
  pCaptured = false;
  FMouseDown = false;
  ReleaseCapture();
  Invalidate(true);
  RefreshStatusFields();
}

void TBeam3D::EvLButtonUp(UINT, TPoint&) { EndPress(); }

void TBeam3D::EvRButtonUp(UINT, TPoint&) { EndPress(); }

void TBeam3D::EvMouseMove(UINT, TPoint& point) {
  if (!FrameValid() || Config->GetLiveVideo()) return;
  if (!pCaptured) {
    // EndPress leaves DraggingMode as it was; the first move without capture resets it, after
    // which a left press pans again.
    DraggingMode = DRAGGING_NONE;
    SetCursorShape(0);
    return;
  }
  int px = 0;
  int py = 0;
  ConvertBWtoPixel(point.x, point.y, px, py);
  const TRect zoom = GetSPZRect();
  // The inner max keeps the upper bound from falling below the lower one for an empty zoom
  // rectangle, which std::clamp does not allow. The clamped pixel serves only the frame check
  // below; the drag itself uses the client point.
  px = std::clamp<int>(px, zoom.left, std::max<int>(zoom.left, zoom.right - 1));
  py = std::clamp<int>(py, zoom.top, std::max<int>(zoom.top, zoom.bottom - 1));
  if (px < 0 || py < 0 || px >= framewidth || py >= frameheight) return;
  ProcessCapturedDrag(point);
  Invalidate(true);
  RefreshStatusFields();
}

void TBeam3D::EvRButtonDblClk(UINT keys, TPoint& point) {
  // Shift with a right double-click switches the continuous rotation on or off and bypasses the
  // base class handler.
  if ((keys & MK_SHIFT) != 0) {
    Infinite_Rotate_Loop = !Infinite_Rotate_Loop;
    Invalidate(true);
    return;
  }
  TBeam::EvRButtonDblClk(keys, point);
}

void TBeam3D::ProcessCapturedDrag(TPoint point) {
  if (wasDblClick) return;
  if (DraggingMode == DRAGGING_NONE) {
    if (SPZ_Zoom == 0) return;
    const POINT shift =
        morvane::views::PanShift3D(Display.Rotate, point.x - wasMouse.x, point.y - wasMouse.y, ClientWidth(),
                                   ClientHeight(), framewidth, frameheight, GetSPZRect());
    // Starting from the rectangle saved at the press keeps truncation errors from adding up over
    // many moves, and bringing the pointer back restores the old view. A shift of (40, -10) takes
    // left 100, top 50 to 60, 60.
    TRect moved = wasSPZRect;
    moved.left -= shift.x;
    moved.right -= shift.x;
    moved.top -= shift.y;
    moved.bottom -= shift.y;
    // Pulled back into the frame before its corner is passed on as the new pan position.
    CheckZoomRect(moved);
    SPZUpdatePan(static_cast<WPARAM>(moved.left), moved.top);
    SPZUpdateZoom(static_cast<WPARAM>(GetSPZ_Zoom()), 0);
  } else if (DraggingMode == DRAGGING_TILTROTATE) {
    const POINT turned = morvane::views::TiltRotateDrag(wasRotateTilt.x, wasRotateTilt.y, point.x - wasMouse.x,
                                                        point.y - wasMouse.y, ClientWidth(), ClientHeight());
    // SetDisplay takes the whole record, so a copy of the current one carries the other display
    // settings along unchanged.
    DisplayStruct display = Display;
    display.Rotate = turned.x;
    display.Tilt = turned.y;
    Config->SetDisplay(display);
  }
}
