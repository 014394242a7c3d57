// M2PlotWindow: the MDI child "M² Plot" that shows the caustic of the current
// run: an X and a Y symbol per frame at its table position and measured
// widths, the two fitted hyperbolas of the last fit, a light-grey grid with
// labelled scales and the current frame inverted. It also re-evaluates a run:
// when the beam-width settings, the M2 settings or a frame's exclusion change
// it refits (and, for a new beam-width method, re-measures every frame) and
// redraws. A click near a point makes that frame the current frame.
//
// Everything is drawn into an 8-bit surface of palette indices whose colour
// table is the beam window's (a table of its own when there is none) and
// copied to the window in one blit.
//
//   auto* plot = new M2PlotWindow(client, config, frameBuffer);
//   plot->Attr = plot->GetMaxSizeAndPosition();
//   plot->Create();
//   plot->ShowWindow(SW_SHOWMAXIMIZED);   // becomes the standard square place
//   config->SetM2PlotWindow(plot);
#pragma once

#include "morvane/config/config_services.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/m2/plot/plot_geometry.h"
#include "morvane/records/messages.h"
#include "platform/owl/mdi_child.h"

class TConfig;

namespace morvane {

// Message kFrameExclusion: a frame's exclusion was toggled on the M2 control bar.
inline constexpr UINT kExclusionToggled = morvane::kFrameExclusion;
// Frame header flag: the frame's aperture was fitted by the re-measurement.
inline constexpr std::int32_t kApertureFitted = 0x10000;
// The post-process frame the automatic aperture measures in.
inline constexpr int kApertureWorkFrame = kPostProcessingFrame;
// The pointer over a frame's point.
inline constexpr int kPlotPointerCursor = 12230;
// The window's icon.
inline constexpr int kPlotIcon = 22106;

// The colour-table entries of the plot, above the palette base.
inline constexpr int kPlotXPoints = 140, kPlotXCurve = 141, kPlotYPoints = 142, kPlotYCurve = 143;

}  // namespace morvane

class M2PlotWindow : public TMDIChild, public morvane::M2PlotWindowServices {
 public:
  M2PlotWindow(TMDIClient& parent, TConfig* config, morvane::FrameBufferServices* frameBuffer,
               const char* title = nullptr, TWindow* clientWnd = nullptr, bool shrinkToClient = false,
               TModule* module = nullptr);
  ~M2PlotWindow() override;

  LPCSTR GetClassName() override { return "M2Plot"; }
  void GetWindowClass(WNDCLASS& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  void SetupWindow() override;

  // The creation attributes of the standard place: a square as high as the
  // MDI client's client area at its right edge (x a multiple of 4), y = 1.
  TWindowAttr GetMaxSizeAndPosition();
  // Clears the plot for a new run: the imager's height and the table's travel.
  void InitPlot() override;
  // Redraws grid, curves and points; `fromFrames` spans the positions of the
  // first and last frame, otherwise the run's Z start to Z stop.
  void PlotCurve(bool fromFrames) override;
  void PlotPoint(int frame, bool rescale, bool hilite, bool exclude);
  void PlotAPoint(int x, int y, const int* symbol, int symbolwidth, int symbolheight, bool hilite,
                  unsigned char colour);
  void PlotScale();
  void NewBigWinG();
  // Takes the beam window's colour table; a null beam changes nothing.
  void NewColors(morvane::BeamServices* beam) override;
  void SetComputations(const ComputationsStruct& computations) override { Comp = computations; }
  void SetM2(const M2Struct& m2) override { M2 = m2; }
  void UpdateWindow() override { TWindow::UpdateWindow(); }
  HWND GetHandle() const override { return TWindow::GetHandle(); }
  int ZoneCheck(double z);
  // Fits an aperture to frame `frame` and stores it in the settings.
  void DrawAperture(int frame);
  // Copies frame1's pixels into frame2 less `sub`, negatives as 0.
  bool DoProcessAperture(int frame1, int frame2, int sub);

  LRESULT CcUpdateConfig(WPARAM msg, LPARAM);
  void EvLButtonDblClk(UINT, TPoint&) {}
  void EvRButtonDown(UINT, TPoint&) {}
  void EvLButtonDown(UINT modKeys, TPoint& point);
  void EvMouseMove(UINT modKeys, TPoint& point);
  void EvSize(UINT sizeType, TSize& size);
  // The user cannot close the plot; it goes with the MDI client.
  void EvClose() {}

  // For tests and the outside-client interface.
  const morvane::plot::PlotBounds& GetBounds() const { return Bounds; }
  double GetXScale() const { return xScale; }
  double GetYScale() const { return yScale; }
  int GetProximity() const { return inProximity; }
  const WinGInfo& GetBigInfo() const { return BigInfo; }
  // The client width the surface was made for, not rounded.
  int GetBitmapWidth() const { return BitmapWidth; }
  const unsigned char* GetSurfaceBits() const { return pBigSurfaceBits; }
  const M2Struct& GetM2Copy() const { return M2; }
  const ComputationsStruct& GetComputationsCopy() const { return Comp; }

 protected:
  void DeleteBigWinG();
  morvane::plot::Surface8 Surface() const;
  // Fills the surface with the window colour.
  void ClearSurface();
  // Position (mm) and widths (pixel unit) of a frame; false without a header.
  bool FramePoint(int frame, double& z, double& wx, double& wy);
  unsigned char PlotColour(int entry) const;
  // Posts results stage kStageComplete to the MDI client, as a refit's announcement.
  void PostResults();
  void Refit(bool removeOutliers);
  void Remeasure(int frames);
  void PumpMessages();
  HWND ClientHandle() const;

  HDC hBigWinGDC = nullptr;
  WinGInfo BigInfo{};
  int BitmapWidth = 0;
  HBITMAP hBigBitmap = nullptr;
  unsigned char* pBigSurfaceBits = nullptr;
  void* pPal = nullptr;  // not used
  HBITMAP hOldBitmap = nullptr;
  TConfig* Config;
  morvane::FrameBufferServices* FrameBuffer;
  M2Struct M2{};
  ComputationsStruct Comp{};
  morvane::plot::PlotBounds Bounds;
  double xScale = 0.0;
  double yScale = 0.0;
  int inProximity = 0;

 private:
  bool sizing_ = false;  // a maximise moves the window, which sizes it again

  DECLARE_RESPONSE_TABLE(M2PlotWindow);
};
