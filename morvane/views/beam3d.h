// TBeam3D: the 3-D beam window. Each paint lays one frame of the frame store
// (or the reference, or their sum or difference) out as a wire frame seen from
// the display settings' rotation and tilt, with hidden lines removed against
// a floating horizon, optional cross-hatching and contour lines, an axis
// triad, and the two cursor lines following the surface; all of it drawn into
// the beam window's 8-bit surface (the lines byte by byte, see WireFrame),
// which is then copied to the window in one blit.
//
// A right drag turns and tilts the surface, a left drag pans a zoomed view, a
// shifted right double click starts or stops a continuous rotation that steps
// 5 degrees per paint through the tilt/rotate window. GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "morvane/views/beam.h"
#include "morvane/views/cursor_pictures.h"
#include "morvane/views/wire_frame.h"

class BWObject;
class TTiltRotate;

namespace morvane {
// The mouse cursor of a tilt/rotate drag (resource id).
inline constexpr int kCursorTiltRotate = 12250;
}  // namespace morvane

class TBeam3D : public TBeam {
 public:
  TBeam3D(TMDIClient& parent, TConfig* config, TFrameBuffer* frameBuffer, BeamDataStruct* beamData);
  ~TBeam3D() override;

  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  // The tilt/rotate window that steps the continuous rotation.
  void SetTiltRotateWindow(TTiltRotate* window) { TiltRotateWindow = window; }

  // --- The picture.
  void DrawWireFrame(HDC surface);
  void DrawWire();
  // The steps of DrawWireFrame: the crossed circle when nothing is drawn;
  // the wire frames and the contour of the display choice; the axis triad at
  // a corner of the shown area.
  void DrawNoPictureSign(TDC& dc);
  void DrawSurfaces(const TRect& r3);
  void DrawAxisTriad(TDC& dc, const TRect& r3);
  void HiddenLine(int x1, int y1, int x2, int y2, int val1, int val2, unsigned char update);
  void PlotContour(TFrame<short>* frame, int shift, long, TRect area);
  // The shown rectangle, reduced by the decimation with cross-hatching; sets
  // Display.Slice and the averaging.
  TRect GetSPZRect3D();
  // Block average at a point of the reduced rectangle, in display units.
  int Average(int x, int y);
  // Sum or difference of the current and the reference frame into `target`.
  void CurrMinusPlusRef(int target);
  // The reference (frame 0) was taken with the current frame's capture window.
  bool ReferenceCompatible();
  // What the draw test decides for the display choice.
  bool PictureDrawn();

  // --- Projection.
  void Transform(Point3D& p, int rotation, int tilt) const;
  void FastTransform(int& x, int& y, int z) const { Wire.proj.FastTransform(x, y, z); }
  void MoveTo(TDC& dc, const Point3D& p) const;
  void LineTo(TDC& dc, const Point3D& p) const;
  static double cosd(int degrees) { return Point3D::cosd(degrees); }
  static double sind(int degrees) { return Point3D::sind(degrees); }

  // --- Cursor lines.
  void Draw_Cursor();
  void ClipAndDraw(TPoint p0, TPoint p1, TRect r);
  static int CompOutCode(TPoint p, TRect r);
  void DrawCursor(TPoint p0, TPoint p1, TRect r);

  // --- Mouse.
  void ProcessCapturedDrag(TPoint point);
  int GetCursorShape() const { return CursorShape; }
  bool RotatingForEver() const { return Infinite_Rotate_Loop; }

  // --- What a test reads.
  const morvane::views::WireFrame& GetWire() const { return Wire; }
  int GetAveraging() const { return Averaging; }
  DRAGGING_MODE GetDraggingMode() const { return DraggingMode; }

 protected:
  void EvLButtonDown(UINT keys, TPoint& point);
  void EvLButtonUp(UINT keys, TPoint& point);
  void EvMouseMove(UINT keys, TPoint& point);
  void EvRButtonDown(UINT keys, TPoint& point);
  void EvRButtonUp(UINT keys, TPoint& point);
  void EvRButtonDblClk(UINT keys, TPoint& point);

  // A press of either button: help, or the start of a drag; false when the
  // press starts nothing.
  bool StartPress();
  void EndPress();
  morvane::views::SurfaceSampler SamplerOf(TFrame<short>* frame) const;
  // The display value of the scale base for the drawn frame's pixel depth.
  int BaseOf(TFrame<short>* frame) const;
  // The frame fits the shown rectangle (and its blocks).
  bool Fits(TFrame<short>* frame) const;

  TFrame<short>* frameptr = nullptr;
  int ShiftDisplay = 7;
  bool Infinite_Rotate_Loop = false;
  std::vector<unsigned char> BaseLUT;
  unsigned char* LUT = nullptr;
  std::vector<signed char> Drawlist;
  long DrawlistLen = 0;
  TPoint wasRotateTilt;
  TRect ClientRect;
  int Averaging = 1;
  int Averaging_Shift = 0;
  TPen redpen{TColor::LtRed, 1, PS_SOLID};
  TPen greenpen{TColor::LtGreen, 1, PS_SOLID};
  TPen bluepen{TColor::LtBlue, 1, PS_SOLID};
  morvane::views::WireFrame Wire;
  TTiltRotate* TiltRotateWindow = nullptr;
  // Shows the shape and records it (0: the arrow).
  void SetCursorShape(int shape) {
    CursorShape = shape;
    morvane::views::ShowViewCursor(shape);
  }
  int CursorShape = 0;

  DECLARE_RESPONSE_TABLE(TBeam3D);
};
