// TBeam2D: the mouse. Hovering picks what a press takes; a press snaps the
// pointer onto it and starts the drag; each move restores the pixels under the
// dragged object, applies the move and draws it again; the release repaints.
#include "morvane/records/messages.h"
#include "morvane/views/beam2d.h"
#include "morvane/views/beam_geometry.h"
#include "platform/gdi/blit.h"
#include "platform/win/cursor_position.h"
#include "platform/win/post.h"

namespace {

// DRAGGING_NONE and modes without a case give 0, the arrow, so leaving an object also clears the
// shape it had set.
int HoverShape(DRAGGING_MODE mode) {
  switch (mode) {
    case DRAGGING_CURSOR:
      return morvane::kCursorHoverCursor;
    case DRAGGING_CROSSHAIR:
      return morvane::kCursorHoverCrosshair;
    case DRAGGING_APERTURE_CENTER:
      return morvane::kCursorHoverCenter;
    case DRAGGING_APERTURE_MAJORAXIS:
      return morvane::kCursorHoverMajor;
    case DRAGGING_APERTURE_MINORAXIS:
      return morvane::kCursorHoverMinor;
    case DRAGGING_APERTURE_ROTATION:
      return morvane::kCursorHoverRotation;
    default:
      return 0;
  }
}

}  // namespace

// The caller's array must have room for kHandleCount points. The lambda lends AperturePoints this
// view's own frame-to-window mapping, so the results are client points that can be compared with a
// mouse position.
void TBeam2D::GetAperturePoints(TPoint* nine) {
  const auto points = morvane::views::AperturePoints(
      Config->GetAperture(),
      [this](double px, double py, double& bx, double& by) { ConvertPixeltoBW(px, py, bx, by); });
  for (int i = 0; i < morvane::views::kHandleCount; ++i) nine[i] = points[static_cast<std::size_t>(i)];
}

// The handles are worked out afresh for each test, so a changed aperture leaves no stored points
// to bring up to date.
DRAGGING_MODE TBeam2D::ApertureDragCheck(TPoint point) {
  std::array<POINT, morvane::views::kHandleCount> points{};
  TPoint nine[morvane::views::kHandleCount];
  GetAperturePoints(nine);
  for (int i = 0; i < morvane::views::kHandleCount; ++i) points[static_cast<std::size_t>(i)] = nine[i];
  return morvane::views::HandleUnder(points, morvane::views::HandleModes(Config->GetAperture()), point);
}

void TBeam2D::JumpCursorToPixel(const TPoint pixel) { JumpCursorToBW(PixelCentre(pixel)); }

// ClientToScreen converts in place and SetCursorPos wants screen coordinates, hence the copy.
void TBeam2D::JumpCursorToBW(const TPoint client) {
  TPoint screen = client;
  ClientToScreen(screen);
  SetCursorPos(screen.x, screen.y);
}

// Without capture a move only chooses DraggingMode and the pointer shape, which the next press
// relies on; with capture it carries the drag on. During live video or without a valid frame both
// keep their last values.
void TBeam2D::EvMouseMove(UINT, TPoint& point) {
  if (!FrameValid() || Config->GetLiveVideo()) return;
  int px = 0;
  int py = 0;
  ConvertBWtoPixel(point.x, point.y, px, py);
  const TRect zoom = GetSPZRect();
  // The right and bottom edges are exclusive: a zoom from 100 to 200 allows 100 to 199. The inner
  // max keeps the upper bound from falling below the lower one for an empty rectangle, which
  // std::clamp does not allow.
  px = std::clamp(px, static_cast<int>(zoom.left), std::max<int>(zoom.left, zoom.right - 1));
  py = std::clamp(py, static_cast<int>(zoom.top), std::max<int>(zoom.top, zoom.bottom - 1));

  if (!pCaptured) {
    // The tests run from weakest to strongest and each overwrites the last, so where objects
    // overlap the cursor wins over the cross-hair, and the cross-hair over an aperture handle.
    DraggingMode = DRAGGING_NONE;
    if (Config->GetAperture().DrawShape != morvane::draw_shape::kNone) DraggingMode = ApertureDragCheck(point);
    if ((Display.Crosshair == morvane::crosshair_mode::kManual ||
         Display.Crosshair == morvane::crosshair_mode::kOrigin) &&
        morvane::views::Near(point, PixelCentre(BeamData.CrossHairPosition), morvane::views::kLineHitHalf))
      DraggingMode = DRAGGING_CROSSHAIR;
    const bool running = Config->GetRunning();
    // While running, only a manual cursor can be taken; once stopped, a cursor in any mode but off
    // can.
    const bool cursor_movable = (Display.Cursors == morvane::cursor_mode::kManual && running) ||
                                (Display.Cursors != morvane::cursor_mode::kOff && !running);
    if (cursor_movable &&
        morvane::views::Near(point, PixelCentre(BeamData.CursorPosition), morvane::views::kLineHitHalf))
      DraggingMode = DRAGGING_CURSOR;
    SetCursorShape(HoverShape(DraggingMode));
    return;
  }

  if (px < 0 || py < 0 || px >= framewidth || py >= frameheight) return;
  TPoint clamped(std::clamp(static_cast<int>(point.x), 0, ClientWidth()),
                 std::clamp(static_cast<int>(point.y), 0, ClientHeight()));
  // The order matters: the restore has to use the object's old position, so it comes before the
  // drag changes it, and the draw then saves the pixels at the new position for the next move.
  RestoreBitmap(hBigWinGDC, DraggingMode);
  ProcessCapturedDrag(clamped);
  DrawObject(hBigWinGDC, DraggingMode, true);
  if (hBigWinGDC && pClientDC) BitBlt(*pClientDC, 0, 0, ClientWidth(), ClientHeight(), hBigWinGDC, 0, 0, SRCCOPY);
  RefreshStatusFields();
}

// The press does no hit test of its own; it takes the DraggingMode left by the last uncaptured
// move.
void TBeam2D::EvLButtonDown(UINT, TPoint& point) {
  if (Config->GetContextHelp()) {
    if (ClientParent && ClientParent->GetHandle())
      ::PostMessage(ClientParent->GetHandle(), WM_COMMAND, morvane::kBeamHelpTopic, 0);
    return;
  }
  if (!FrameValid()) return;
  // A press during a running drag must not start again, or the saved start values would be
  // replaced halfway.
  if (pCaptured) {
    pCaptured = true;
    return;
  }
  SetCapture();
  pCaptured = true;
  switch (DraggingMode) {
    case DRAGGING_NONE:
      if (SPZ_Zoom != 0) SetCursorShape(morvane::kCursorPan);
      // The start point and rectangle are recorded once per press, because every later pan step is
      // measured from them.
      if (!FMouseDown) {
        FMouseDown = true;
        wasMouse = point;
        wasSPZRect = GetSPZRect();
      }
      break;
    case DRAGGING_CROSSHAIR:
      SetCursorShape(morvane::kCursorDragCrosshair);
      // A press may land up to kLineHitHalf beside the line, so the pointer is moved to the
      // pixel's centre; otherwise the first move would shift the object by that offset.
      JumpCursorToPixel(BeamData.CrossHairPosition);
      break;
    case DRAGGING_CURSOR:
      SetCursorShape(morvane::kCursorDragCursor);
      JumpCursorToPixel(BeamData.CursorPosition);
      break;
    case DRAGGING_APERTURE_CENTER:
      SetCursorShape(morvane::kCursorDragCenter);
      break;
    case DRAGGING_APERTURE_MAJORAXIS:
      SetCursorShape(morvane::kCursorDragMajor);
      break;
    case DRAGGING_APERTURE_MINORAXIS:
      SetCursorShape(morvane::kCursorDragMinor);
      break;
    case DRAGGING_APERTURE_ROTATION:
      SetCursorShape(morvane::kCursorDragRotation);
      // Rotation is relative: the press point and the angle at that moment are kept, and the
      // pointer is not snapped to a handle as it is for the centre and the axes.
      ApertureSavedPoint = point;
      ApertureSavedRotation = Config->GetAperture().Rotation;
      break;
    default:
      break;
  }
  if (DraggingMode == DRAGGING_APERTURE_CENTER || DraggingMode == DRAGGING_APERTURE_MAJORAXIS ||
      DraggingMode == DRAGGING_APERTURE_MINORAXIS) {
    std::array<POINT, morvane::views::kHandleCount> points{};
    TPoint nine[morvane::views::kHandleCount];
    GetAperturePoints(nine);
    for (int i = 0; i < morvane::views::kHandleCount; ++i) points[static_cast<std::size_t>(i)] = nine[i];
    JumpCursorToBW(points[static_cast<std::size_t>(morvane::views::NearestHandle(points, point))]);
  }
  SavedFlag = true;
  // The other objects go into the surface first, so that the pixels saved under the dragged one
  // already contain them.
  PaintAllBut(hBigWinGDC, DraggingMode);
  DrawObject(hBigWinGDC, DraggingMode, true);
}

// This step only updates the settings and positions; EvMouseMove does the restoring and redrawing
// around it.
void TBeam2D::ProcessCapturedDrag(TPoint point) {
  int px = 0;
  int py = 0;
  ConvertBWtoPixel(point.x, point.y, px, py);
  switch (DraggingMode) {
    case DRAGGING_NONE: {
      if (SPZ_Zoom == 0 || wasDblClick) break;
      const POINT shift = morvane::views::PanShift(GetSPZRect(), point, wasMouse, ClientWidth(), ClientHeight());
      // The shift is added to the rectangle saved at the press, not to the current one, so moves
      // do not add up: from a left edge of 100, shifts of 5 and then 8 give 105 and 108, not 113.
      TRect moved = wasSPZRect;
      moved.left += shift.x;
      moved.right += shift.x;
      moved.top += shift.y;
      moved.bottom += shift.y;
      CheckZoomRect(moved);
      SPZUpdatePan(static_cast<WPARAM>(moved.left), moved.top);
      SPZUpdateZoom(static_cast<WPARAM>(SPZ_Zoom), 0);
      break;
    }
    case DRAGGING_CROSSHAIR:
      BeamData.CrossHairPosition = TPoint(px, py);
      if (Display.Crosshair == morvane::crosshair_mode::kOrigin) {
        // FrameXYtoPhysicalXY converts in place, so it works on copies and the cross-hair position
        // stays in frame pixels.
        int x = px;
        int y = py;
        Config->FrameXYtoPhysicalXY(x, y);
        Config->SetManualOrigin(POINT{x, y});
      }
      break;
    case DRAGGING_CURSOR:
      BeamData.CursorPosition = TPoint(px, py);
      break;
    case DRAGGING_APERTURE_CENTER: {
      ApertureStruct aperture = Config->GetAperture();
      aperture.CenterXLoc = px;
      aperture.CenterYLoc = py;
      Config->SetAperture(aperture);
      break;
    }
    case DRAGGING_APERTURE_MAJORAXIS: {
      ApertureStruct aperture = Config->GetAperture();
      morvane::views::DragMajorAxis(aperture, px, py);
      Config->SetAperture(aperture);
      break;
    }
    case DRAGGING_APERTURE_MINORAXIS: {
      ApertureStruct aperture = Config->GetAperture();
      morvane::views::DragMinorAxis(aperture, px, py);
      Config->SetAperture(aperture);
      break;
    }
    case DRAGGING_APERTURE_ROTATION: {
      ApertureStruct aperture = Config->GetAperture();
      int sx = 0;
      int sy = 0;
      // The press point was saved in window coordinates; it is converted here so that both points
      // given to DragRotation are frame pixels.
      ConvertBWtoPixel(ApertureSavedPoint.x, ApertureSavedPoint.y, sx, sy);
      aperture.Rotation = morvane::views::DragRotation(aperture, POINT{sx, sy}, px, py, ApertureSavedRotation);
      Config->SetAperture(aperture);
      break;
    }
    default:
      break;
  }
}

// DraggingMode is left as it is; the next move without capture chooses it anew.
void TBeam2D::EvLButtonUp(UINT, TPoint&) {
  if (!FrameValid()) return;
  wasDblClick = false;
  pCaptured = false;
  FMouseDown = false;
  SavedFlag = false;
  ReleaseCapture();
  Invalidate(true);
  RefreshStatusFields();
}
