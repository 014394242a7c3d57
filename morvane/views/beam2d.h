// TBeam2D: the 2-D false-colour beam window. Each paint stretches the shown
// part of the frame store's 8-bit picture over the window's own 8-bit surface
// (pixels repeated or dropped, never averaged, so palette indices stay), adds
// the grid and its scale text, the colour bar, the navigator and the overlays,
// and copies the surface to the screen in one blit. A frame that is not valid
// shows a sign for a missing frame instead of overlays.
//
// The mouse moves the cursor and the cross-hair, moves, resizes and turns the
// configured aperture by its handles and drags a zoomed picture; a press in
// What's-This mode asks for help on the window instead.
#pragma once

#include <memory>

#include "morvane/views/beam.h"
#include "morvane/views/cursor_pictures.h"
#include "morvane/views/beam_mouse.h"
#include "morvane/views/beam_overlays.h"

namespace morvane {
// The mouse cursor shapes of the 2-D view (resource ids); 0 is the arrow.
inline constexpr int kCursorHoverCursor = 12200;
inline constexpr int kCursorDragCursor = 12201;
inline constexpr int kCursorHoverCrosshair = 12202;
inline constexpr int kCursorDragCrosshair = 12203;
inline constexpr int kCursorHoverCenter = 12204;
inline constexpr int kCursorDragCenter = 12205;
inline constexpr int kCursorHoverMajor = 12206;
inline constexpr int kCursorDragMajor = 12207;
inline constexpr int kCursorHoverMinor = 12208;
inline constexpr int kCursorDragMinor = 12209;
inline constexpr int kCursorHoverRotation = 12210;
inline constexpr int kCursorDragRotation = 12211;
inline constexpr int kCursorPan = 12241;
}  // namespace morvane

class TBeam2D : public TBeam {
 public:
  TBeam2D(TMDIClient& parent, TConfig* config, TFrameBuffer* frameBuffer, BeamDataStruct* beamData);
  ~TBeam2D() override;

  // The overlays drawn into the surface; rebuilt with it. Every view starts
  // with the overlays room's objects (BeamOverlaySet); a test may put others.
  void SetOverlayObjects(std::unique_ptr<morvane::views::BeamOverlayObjects> objects);

  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LRESULT CcUpdateConfig(WPARAM msg, LPARAM lp);

  // --- Drawing into the surface.
  void CreateBWObjects();
  void DeleteBWObjects();
  void DrawFrameWing(HDC& surface);
  void DrawGrid(TDC& dc);
  void DrawObject(HDC surface, DRAGGING_MODE mode, bool save);
  void PaintAllBut(HDC surface, DRAGGING_MODE except);
  void RestoreBitmap(HDC surface, DRAGGING_MODE mode);

  // --- Mouse.
  DRAGGING_MODE ApertureDragCheck(TPoint point);
  void GetAperturePoints(TPoint* nine);
  void ProcessCapturedDrag(TPoint point);
  void JumpCursorToPixel(const TPoint pixel);
  void JumpCursorToBW(const TPoint client);
  DRAGGING_MODE GetDraggingMode() const { return DraggingMode; }
  bool IsDragging() const { return SavedFlag; }
  // The cursor shape the window shows now (0 for the arrow).
  int GetCursorShape() const { return CursorShape; }

 protected:
  void EvLButtonDown(UINT keys, TPoint& point);
  void EvMouseMove(UINT keys, TPoint& point);
  void EvLButtonUp(UINT keys, TPoint& point);
  void EvSize(UINT sizeType, TSize& size);

  // The client point of the centre of a frame pixel.
  TPoint PixelCentre(POINT pixel) const;
  // Shows the shape and records it (0: the arrow).
  void SetCursorShape(int shape) {
    CursorShape = shape;
    morvane::views::ShowViewCursor(shape);
  }

  bool SavedFlag = false;
  std::unique_ptr<morvane::views::BeamOverlayObjects> Overlays;
  int CursorShape = 0;

  DECLARE_RESPONSE_TABLE(TBeam2D);
};
