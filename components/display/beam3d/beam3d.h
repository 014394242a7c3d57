// TBeam3D: the display library's 3-D beam view. The zoomed part of the frame
// is drawn as a surface over the pixel grid (about 120 grid rows whatever the
// zoom), through the GL layer in colour-index mode into the panel's 8-bit
// canvas: solid and lit by two lights, or a wire frame in the display
// table's colours with the hidden parts covered. The right mouse button tilts
// and turns the view, the left one pans a view zoomed twice or more, and an
// axis cross shows the orientation. With a diagnostic log attached, every
// operation writes trace lines into it.
//
//   TBeam3D view(panel);
//   view.FBitmap = &bitmap;               // 8-bit
//   view.SetCanvas(&bitmap.Canvas());    // pixel format and context
//   view.FActive = true;
//   view.SetFrame(frame);
//   view.Paint();
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "components/display/beam/beam.h"
#include "components/display/beam3d/surface_grid.h"
#include "platform/gl/wgl.h"

namespace components::shared {
class TDebugLog;
}

namespace components::display {

// The grid's fields (FSkip, FPlotRect, FPlotCenter, FVertices, FNormals,
// FColorIndex) are the view's own.
class TBeam3D : public TBeam, public SurfaceGrid {
 public:
  explicit TBeam3D(vcl::TComponent* AOwner);
  ~TBeam3D() override;
  TBeam3D(const TBeam3D&) = delete;
  std::string ClassName() const override { return "TBeam3D"; }

  void SetCanvas(vcl::TCanvas* canvas) override;
  void SetPalette(HPALETTE palette) override;
  void SetTilt(int tilt) override;
  void SetRotate(int rotate) override;
  void SetSolid3D(bool solid) override;
  void SetFrame(TVCLFrame<int>* frame) override;
  void SetZoom(int level) override;
  void SetZoomRect(vcl::TRect rect) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseMove(vcl::TShiftState shift, int x, int y) override;
  void Paint() override;
  void Resize() override;
  TBeam& operator=(const TBeam& other) override;
  using TBeam::MouseDown;
  using TBeam::MouseMove;

  // Pixel format and a fresh context on the canvas, the lights or not, and
  // the surface rebuilt. EInvalidGraphic when the format is refused.
  void InitializeGL();
  void SetupPixelFormat();
  void CreateVertex();
  void CreateNormal();
  void CreateSolid();
  void CreateWireFrame();
  void SetBeamProjection();
  void PaintReference();
  long double PixelValue(int x, int y, int n);
  // The text to the log as it stands, when one is attached.
  void Log(const std::string& text);

  // Display-list names: the next three of the class-wide counter.
  static std::int32_t ListIndex;
  std::int32_t FWireList = 0;
  std::int32_t FHiddenList = 0;
  std::int32_t FSolidList = 0;
  HGLRC FContext = nullptr;
  std::int32_t FDragTilt = 0;
  std::int32_t FDragRotate = 0;
  std::array<std::int32_t, 4> FPanSign{1, -1, 1, 1};
  components::shared::TDebugLog* FDebugLog = nullptr;  // set by the owner

 private:
  // CreateSolid or CreateWireFrame, with a frame shown.
  void Rebuild();
  // The context current on the canvas; false without one.
  bool MakeCurrent();
  // Palette index nearest a colour: the view's palette, else the canvas's table.
  int NearestIndex(vcl::TColor colour) const;
  int PanelWidth() const;
  int PanelHeight() const;
};

}  // namespace components::display
