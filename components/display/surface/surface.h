// TSurfaceII: the display library's surface panel. A paint box that composes
// on one 8-bit off-screen bitmap the beam view (2-D or 3-D), the width plot
// of a run, the text panels (beam results, blooming, cursor value, monitor
// results, right-hand lines) and the colour-bar legend, and copies the
// bitmap to the screen. Every change repaints at once.
//
//   auto* panel = new TSurfaceII(form);
//   panel->SetParent(form);
//   panel->SetBounds(0, 0, 640, 480);
//   panel->SetResults(results);
//   form->FinishLoading();              // Loaded: palette map, scroll bar, bitmap
//   panel->SetShow(2, true);            // the beam image
//   panel->FBeam->SetFrame(frame);
//   panel->PaintSurface();
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/display/beam/beam.h"
#include "components/display/beam2d/beam2d.h"
#include "components/display/beam3d/beam3d.h"
#include "components/display/palette/palette_map.h"
#include "components/display/plot/plot.h"
#include "components/display/results/results.h"
#include "platform/vcl/bars.h"
#include "platform/vcl/bitmap.h"
#include "platform/vcl/panels.h"
#include "platform/vcl/string_list.h"

namespace components::display {

// Line numbers 0 .. 16 of the beam-results panel.
using ShowWhichBeamResultsSet = std::bitset<17>;
ShowWhichBeamResultsSet BeamResultLines(std::initializer_list<int> lines);

// 0 keeps the palette file, 1 .. 6 the built-in palettes.
using TShowColor = std::uint8_t;

inline constexpr UINT kWMRButtonDblClk = 0x0206;

// The first line's y of the right-hand block: 1 at the top, ending at half
// the height in the middle, ending at the bottom.
int RightBlockTop(int placement, int client_height, int lines, int line_height);

// The texts of TEnergyUnits 0 .. 11; empty outside.
std::string EnergyUnitName(int units);

class TSurfaceII : public vcl::TPaintBox {
 public:
  explicit TSurfaceII(vcl::TComponent* owner);
  ~TSurfaceII() override;
  std::string ClassName() const override { return "TSurfaceII"; }

  // The panel's own painting, composed and shown.
  void PaintSurface();
  void Repaint() { PaintSurface(); }
  void ResultsScrollBarChange(vcl::TObject* sender);
  void CreateBitmap();
  void OnSurfaceResize(vcl::TObject* sender);

  bool GetShow(int index);
  void SetShow(int index, bool on);
  void SetShowWhichBeamResults(ShowWhichBeamResultsSet lines);
  void SetCurrentFrame(int number);
  void SetPALFile(const std::string& name);
  void SetSelectColor(TShowColor c);
  void SetShowColor(bool colour);
  void SetDarkBackground(bool dark);
  void SetShow3D(bool on);
  bool Show3D() const { return FShow3D; }
  bool GetSolid3D() const;
  void SetResults(TResults* r);
  virtual void SetZoomRect(vcl::TRect r);
  void SetCalibratedEnergy(double energy);
  void SetCalibratedEnergyUnits(TEnergyUnits units);

  vcl::TColor PassFailColor(int verdict) const;
  TVCLFrame<int>* GetDisplayFrame() const;
  vcl::TPoint GetFrameCursor() const;

  void DisplayBeamResults();
  void DisplayBloom();
  void DisplayCursorValue();
  void DisplayM2Results();
  void DisplayMonitorResults();
  void DisplayRight();
  void DisplayColorBar();

  void Dispatch(vcl::TMessage& message) override;
  void WMRButtonDblClk(vcl::TMessage& message);
  void OnPlotClick(vcl::TObject* sender, int frame);

  TResults* Results = nullptr;

  TBeam* FBeam = nullptr;
  TBeam2D* FBeam2D = nullptr;  // owned by the panel as a component
  TBeam3D* FBeam3D = nullptr;
  TPlot* FPlot = nullptr;
  vcl::TScrollBar* FResultsScrollBar = nullptr;
  int FResultsPageSize = 0;         // lines the beam-results panel shows at once
  vcl::TCanvas* FCanvas = nullptr;  // the bitmap's
  std::unique_ptr<vcl::TBitmap> FBitmap;
  TPaletteMap* FPaletteMap = nullptr;
  HPALETTE FPalette = nullptr;  // the palette map's

  vcl::TStringList FBeamCaptions, FBeamValues;
  vcl::TStringList FM2Labels, FM2Values, FM2StatLabels, FM2StatValues;
  vcl::TStringList MonitorLabels, MonitorValues;
  vcl::TStringList RightLines;

  ShowWhichBeamResultsSet FShowWhichBeamResults;
  std::string FPaletteDir;
  std::string FPALFile;
  TShowColor FSelectColor = 0;
  bool FShowColor = false;
  bool FDarkBackground = true;
  bool FBeamMouse = true;
  bool FShow3D = false;

  bool FShowTexts = false;        // 4
  bool FShowBeamResults = false;  // 5
  bool FLargeText = false;        // 7
  bool FShowColorBar = false;     // 12
  bool FPassFailColors = false;   // 13
  bool FShowM2 = false;           // 14
  bool FShowCursorValue = false;  // 15
  bool FShowBloom = false;        // 16
  // Set by the host directly.
  bool MonitorMode = false;
  bool ShowRight = false;
  std::uint8_t RightPlacement = 0;  // 0 top, 1 middle, 2 bottom

  bool FShowRealTime = false;
  bool FShowRunStatistics = false;
  bool FHideM2Results = false;
  M2StatisticsStruct FRunStatistics;  // filled by the owner

  vcl::TColor FBackColor = 0;
  vcl::TColor FColor146 = 0;
  vcl::TColor FApertureColor = 0;
  vcl::TColor FTextColor = 0;

  int CurrentFrame = 0;
  double CalibratedEnergy = 0;
  double CalibratedTotal = 0;
  double EnergyConv = 1.0;
  double DensityConv = 1.0;
  TEnergyUnits CalibratedEnergyUnits = 1;
  std::string EnergyUnitText;

 protected:
  void Loaded() override;
  void Paint() override;
  void Click() override;
  void DblClick() override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseMove(vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

 protected:
  // Every text of the panels goes through here, in the canvas's font.
  virtual void PanelTextOut(int x, int y, const std::string& text);

 private:
  vcl::TColor PaletteColour(int entry) const;
  void PaintBeamResults();
  // DisplayM2Results' parts: a text when texts are shown, the real-time
  // figures, and the fit's rows.
  void M2TextOut(int x, int y, const std::string& text);
  void DisplayM2RealTime(int value_x, int h);
  void DisplayM2Rows(int y, int value_x, int unit, int h);
  void FillBackground(const vcl::TRect& r);
};

namespace surface {
// Design-time registration of TSurfaceII on the palette page "Falcory".
void Register();
}  // namespace surface

}  // namespace components::display
