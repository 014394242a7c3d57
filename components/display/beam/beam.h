// TBeam: the base of the display library's beam views. It keeps a private
// work frame (2,048 x 2,048) into which it copies the frame it shows, the
// display table that turns pixels into palette indexes, the zoom state, the
// frame cursor and the overview inset with its drag. It draws into the
// canvas and 8-bit bitmap that the surface panel lends it.
//
//   view.SetCanvas(&bitmap.Canvas());
//   view.FBitmap = &bitmap;
//   view.SetFrame(frame);      // copied; 0x100 frames of 124 rows stretched to 175
//   view.SetZoom(1);           // half the frame each way, around the centroid
//
// The panel sets the F-members below directly, as the derived views read them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "components/display/frame/frame.h"
#include "platform/gdi/palette.h"
#include "platform/vcl/bitmap.h"
#include "platform/vcl/component.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"

namespace components::display {

class TResults;
class TSurfaceII;

enum TZoomTo { ztCursor = 0, ztCentroid = 1, ztMouse = 2 };

// A marked pixel; the list belongs to the caller.
struct PixPoint {
  PixPoint* Next = nullptr;
  int X = 0;
  int Y = 0;
};

// Mouse cursors a view asks for.
inline constexpr int kCursorNone = 0;
inline constexpr int kCursorDrag = -12;
inline constexpr int kCursorPan = 2;
inline constexpr int kCursorRotate = 3;
inline constexpr int kCursorTilt = 4;
inline constexpr int kCursorRotateTilt = 5;
inline constexpr int kCursorCross = -3;
inline constexpr int kCursorMove = -22;
inline constexpr int kCursorNorthSouth = -7;
inline constexpr int kCursorWestEast = -9;

// Display table entries.
inline constexpr std::uint8_t kBelowWindow = 10;
inline constexpr std::uint8_t kRampStart = 11;
inline constexpr std::uint8_t kRampEnd = 138;
inline constexpr std::uint8_t kSaturated = 139;
inline constexpr std::uint8_t kAboveWindow = 140;

inline constexpr int kWorkFrameSize = 2048;
inline constexpr int kIBPRows = 124;
inline constexpr int kIBPStretchedRows = 175;

// The bit depth a frame's pixels are shown with: |PixelBits|, and 8 for a
// header that names none.
int DisplayBits(const VCLHeader& header);
// v >> n, or v << -n for a negative count.
std::int64_t ShiftRight(std::int64_t v, int n);

// How the results component measures a frame; the results library installs
// it. Without it a stretched frame keeps the results its source carried.
using TResultsMeasure = void (*)(TResults* results, TVCLFrame<int>* frame);
void SetResultsMeasure(TResultsMeasure measure);

class TBeam : public vcl::TComponent {
 public:
  explicit TBeam(vcl::TComponent* AOwner);
  ~TBeam() override;
  TBeam(const TBeam&) = delete;
  std::string ClassName() const override { return "TBeam"; }

  virtual void SetCanvas(vcl::TCanvas* canvas) { FCanvas = canvas; }
  virtual void SetPalette(HPALETTE palette) { FPalette = palette; }
  virtual void SetShowCrosshair(bool show) { FShowCrosshair = show; }
  virtual void SetTilt(int) {}
  virtual void SetRotate(int) {}
  virtual void SetSolid3D(bool solid) { FSolid3D = solid; }
  virtual void SetFrame(TVCLFrame<int>* frame);
  virtual void SetZoom(int level);
  virtual void SetZoomTo(TZoomTo rule);
  virtual void SetZoomRect(vcl::TRect rect);
  virtual void SetFrameCursor(vcl::TPoint point);
  virtual void SetScaleBase(int base) { FScaleBase = base; }
  // Ignored above 7; else the magnification 2^n with the automatic window.
  virtual void SetDisplayScale(int n);
  virtual void SetPixPointList(PixPoint* list) { FPixPointList = list; }
  virtual void SetShowPixPoint(bool show) { FShowPixPoint = show; }
  virtual void DrawCrosshair() {}
  virtual void DrawCursor() {}
  virtual void CheckFrameCursor(vcl::TPoint& point);
  virtual void CheckZoomRect(vcl::TRect& rect);
  virtual vcl::TPoint BeamToScreen(double, double) { return {0, 0}; }
  virtual vcl::TPoint ScreenToBeam(double, double) { return {0, 0}; }
  virtual void DblClick();
  virtual void MouseDown(vcl::TMouseButton, vcl::TShiftState, int, int) {}
  virtual void MouseMove(vcl::TShiftState, int, int) {}
  virtual void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
  // The overview inset.
  virtual void Paint();
  // The highest zoom level and the image rectangle for the shown frame.
  virtual void Resize();
  virtual TBeam& operator=(const TBeam& other);

  // The work frame when it holds a complete frame, else null.
  TVCLFrame<int>* GetFFrame() const;
  // The frame cursor with its row in result coordinates.
  vcl::TPoint GetFrameCursor() const;
  void MakeLUT(TVCLFrame<int>* frame);
  // The display table's entry for an index (clamped into the table).
  std::uint8_t LUT(std::int64_t index) const;
  // The overview inset's mouse logic; true when it took the event.
  bool MouseDown(vcl::TMouseButton button, int x, int y);
  bool MouseMove(int x, int y);

  std::unique_ptr<TVCLFrame<int>> FFrame;
  std::vector<std::uint8_t> FLUT;
  int FLowLevel = 0;
  int FHighLevel = 0;
  int FFrameWidth = 0;
  int FFrameHeight = 0;
  double FAspect = 1.0;
  vcl::TPoint FMouseDown{};
  vcl::TRect FDragZoomRect{};
  vcl::TMouseButton FButton = vcl::mbLeft;
  vcl::TRect FOverviewRect{};
  vcl::TRect FOverviewBox{};
  TSurfaceII* FSurface = nullptr;
  vcl::TCanvas* FCanvas = nullptr;
  vcl::TBitmap* FBitmap = nullptr;
  HPALETTE FPalette = nullptr;
  vcl::TColor FBackColor = 0;
  vcl::TColor FColor146 = 0;
  vcl::TColor FApertureColor = 0;
  vcl::TColor FColor145 = 0;
  bool FActive = false;
  bool FShowCrosshair = false;
  bool FShowAperture = false;
  bool FShowCursor = false;
  int FTilt = 0;
  int FRotate = 0;
  bool FSolid3D = false;
  vcl::TRect FImageRect{};
  int FZoom = 0;
  TZoomTo FZoomTo = ztCentroid;
  int FMaxZoom = 0;
  vcl::TRect FZoomRect{};
  vcl::TPoint FFrameCursor{};
  std::uint8_t FCursorMode = 0;
  bool FAzimuthAxes = false;
  int FDisplayScale = 0;
  int FScaleBase = 0;
  PixPoint* FPixPointList = nullptr;
  bool FShowPixPoint = false;
  bool FShowRegion = false;
  vcl::TRect FRegion{};
  vcl::TColor FLineColor = vcl::clWhite;
  vcl::TNotifyEvent FOnRegionChange;
  int FCursor = kCursorNone;
  bool FDragging = false;
  TResults* FResults = nullptr;

 protected:
  // At run time: the program's cursors "ZCURSOR_PAN", "ZCURSOR_ROTATE",
  // "ZCURSOR_TILT" and "ZCURSOR_ROTATETILT" into the screen's table as 2-5.
  void Loaded() override;
  // Entry 0 of the display table: pixel index 0.
  static constexpr std::int64_t kLUTCenter = 65536;

 private:
  void ShowStretched(const TVCLFrame<int>& frame);
};

}  // namespace components::display
