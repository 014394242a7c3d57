// TBeam2D: the false-colour 2-D beam view. Every pixel of the shown frame
// goes through the display table into a frame-sized 8-bit bitmap; the zoomed
// part of it is stretched into the image rectangle of the panel's canvas and
// the overlays are drawn on top: crosshair, aperture outline, region, cursor
// lines with their intensity profiles, the overview inset, marked pixels.
// The mouse moves the cursor, moves and resizes the region and pans.
//
//   TBeam2D view(panel);
//   view.FBitmap = &offscreen;  view.SetCanvas(&offscreen.Canvas());
//   view.SetPalette(map.GetAPalette());
//   view.FActive = true;
//   view.SetFrame(frame);
//   view.Paint();
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "components/display/beam/beam.h"
#include "platform/vcl/bitmap.h"

namespace components::display {

inline constexpr std::uint8_t kMarkedPixel = 147;

class TBeam2D : public TBeam {
 public:
  explicit TBeam2D(vcl::TComponent* AOwner);
  ~TBeam2D() override;
  std::string ClassName() const override { return "TBeam2D"; }
  using TBeam::operator=;
  using TBeam::MouseDown;
  using TBeam::MouseMove;

  void SetPalette(HPALETTE palette) override;
  void SetShowCrosshair(bool show) override;
  void SetFrame(TVCLFrame<int>* frame) override;
  void SetPixPointList(PixPoint* list) override;
  void SetShowPixPoint(bool show) override;
  void DrawCrosshair() override;
  void DrawCursor() override;
  vcl::TPoint BeamToScreen(double x, double y) override;
  vcl::TPoint ScreenToBeam(double x, double y) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseMove(vcl::TShiftState shift, int x, int y) override;
  void Paint() override;

  void SetFrameBitmap();
  void DrawProfile();
  void DrawAperture(const ApertureStruct& aperture);

  std::unique_ptr<vcl::TBitmap> FFrameBitmap;
  vcl::TPoint FDragCursor{};
  vcl::TRect FDragRegion{};
  int FEdgeX = 1;
  int FEdgeY = 1;
  std::vector<std::int8_t> FSteps;

 private:
  void Hover(int x, int y);
  void Drag(int x, int y);
  // A screen point of the image as a frame pixel, the point clamped into the image.
  vcl::TPoint FramePoint(int x, int y) const;
  void PushRegionInside();
  void DrawApertureOverlay();
  void DrawRegion();
};

}  // namespace components::display
