// TBeam: the base of the beam image windows, an MDI child of the MDI client.
// It keeps what the 2-D and 3-D views share: the geometry of the frame shown,
// the cursor and cross-hair (frame pixels) and how they follow a new capture
// window, the zoom level and rectangle with the pan/zoom navigator, the
// vertical scroll bar that shifts the displayed intensity range, the window's
// own 8-bit drawing surface, the palette and the colour-bar labels, the
// caption, the display-done notification and the placement rules. A derived
// view draws the picture: its Paint calls TBeam::Paint first, draws into the
// surface hBigWinGDC (the picture, DrawColorBarWing, PaintPanZoom) and copies
// the surface to the window in one blit.
//
// It is the configuration's active beam window (BeamServices): it keeps its
// own display settings, answers the frame store's questions about the scale
// base and colours, and is told each frame by UpdateConfig. GUI thread only.
#pragma once

#include <memory>

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/records/messages.h"
#include "morvane/views/beam_types.h"
#include "platform/owl/dc.h"
#include "platform/owl/gdi_objects.h"
#include "platform/owl/mdi_child.h"

namespace morvane {
// The beam windows' help topic in What's-This mode.
inline constexpr UINT kBeamHelpTopic = 26000;
// The beam windows' icon.
inline constexpr int kBeamIcon = 22101;
}  // namespace morvane

class TBeam : public TMDIChild, public morvane::BeamServices {
 public:
  enum TZoomTo { ztCursor = 0, ztCentroid = 1, ztMouse = 2 };

  TBeam(TMDIClient& parent, TConfig* config, TFrameBuffer* frameBuffer, BeamDataStruct* beamData,
        const char* title = nullptr, TWindow* clientWnd = nullptr, bool shrinkToClient = false,
        TModule* module = nullptr);
  ~TBeam() override;

  // --- What the configuration object and the frame store ask.
  DisplayStruct GetDisplay() const override { return Display; }
  void SetDisplay(const DisplayStruct& display) override;
  // The lowest displayed pixel value: ScaleMax - ScaleBase.
  int GetScaleBase() const override { return BeamData.ScaleMax - BeamData.ScaleBase; }
  const RGBQUAD* GetColorTable() const override { return BigInfo.ColorTable; }
  bool IsIconic() const override { return TWindow::IsIconic(); }
  HWND GetHandle() const override { return TWindow::GetHandle(); }
  HPALETTE GetPalette() const override { return pPal ? static_cast<HPALETTE>(*pPal) : nullptr; }
  POINT GetCursorPosition() const override { return BeamData.CursorPosition; }
  RECT GetPlacement() const override { return RECT{Attr.X, Attr.Y, Attr.X + Attr.W, Attr.Y + Attr.H}; }

  // --- The frame shown.
  void UpdateConfig(int frame);
  // With `bitmapLoaded` the frame store's bitmap already holds the frame.
  void UpdateConfig(int frame, bool bitmapLoaded) override;
  void SetBeamData(TPoint captureLoc, TPoint captureSize, int resolution, bool lens, ZEVHeader* header);
  // The positions and scroll state a re-created window takes over.
  BeamDataStruct GetBeamData() const { return BeamData; }
  // A view switch: this window takes over the other view's display settings,
  // positions and scroll state, and zoom.
  void TakeOver(const TBeam& other);
  int GetFrameNumber() const { return framenumber; }

  // --- Zoom: level 0 shows the whole frame, level n 1/2^n of each side.
  void SetZoom(int level);
  RECT GetSPZRect() const override;
  int GetSPZ_Zoom() const override { return SPZ_Zoom; }
  int GetNumZooms() const { return FNumZooms; }
  void CheckZoomRect(TRect& r) const;
  LRESULT SPZUpdateRect(WPARAM width, LPARAM height);
  LRESULT SPZUpdatePan(WPARAM x, LPARAM y);
  LRESULT SPZUpdateZoom(WPARAM level, LPARAM);

  // --- Client coordinates and frame pixels.
  void ConvertBWtoPixel(double bx, double by, double& px, double& py) const;
  void ConvertBWtoPixel(int bx, int by, int& px, int& py) const;
  void ConvertPixeltoBW(double px, double py, double& bx, double& by) const override;
  // The display's origin point in frame pixels.
  TPoint CrossHairOrigin();
  // Takes the cursor position typed into the status bar.
  void UpdateXYValue() override;

  // --- Intensity scale, placement, surface and colours.
  void NewScale();
  TWindowAttr GetSizeAndPosition();
  TWindowAttr GetMaxSizeAndPosition();
  void NewBigWing();
  void NewColors();
  void ChoosePalette(RGBQUAD* table);
  void DrawColorBarWing(HDC& surface);
  HDC GetSurfaceDC() const { return hBigWinGDC; }
  unsigned char* GetSurfaceBits() const { return static_cast<unsigned char*>(pBigSurfaceBits); }
  long GetBitmapWidth() const { return BitmapWidth; }
  // The surface's header (width rounded up to 4, rows top-down) and colours.
  const WinGInfo& GetBigInfo() const { return BigInfo; }

  // --- Notifications (return 0).
  LRESULT CcResults(WPARAM, LPARAM stage);
  LRESULT CcUpdateConfig(WPARAM msg, LPARAM);

  void Paint(TDC& dc, bool erase, TRect& rect) override;
  virtual void PaintPanZoom(HDC surface);
  void SetupWindow() override;
  // A class of its own without a close command: the user cannot close a beam window.
  LPCSTR GetClassName() override { return "Beam"; }
  void GetWindowClass(WNDCLASS& windowClass) override;

 protected:
  void EvLButtonDblClk(UINT keys, TPoint& point);
  void EvRButtonDblClk(UINT keys, TPoint& point);
  void EvNCLButtonDblClk(UINT hitTest, TPoint& point);
  void EvPaletteChanged(HWND changer);
  void EvSize(UINT sizeType, TSize& size);
  void EvVScroll(UINT scrollCode, UINT thumbPos, HWND ctl);
  void EvSetFocus(HWND lost);
  void EvClose();

  // The frame store's header of the frame shown.
  ZEVHeader* Header() const;
  bool FrameValid() const;
  int ClientWidth() const;
  int ClientHeight() const;
  // The status bar's cursor and value fields.
  void RefreshStatusFields();
  void PostToParent(UINT msg, WPARAM wp, LPARAM lp) const;
  void FreeBigWing();

  int ScaleLine = 0;
  int ScalePage = 0;
  long BitmapWidth = 0;
  int framenumber = 1;
  int framewidth = 0;
  int frameheight = 0;
  TPoint captureloc;
  TPoint capturesize;
  int captureresolution = 0;
  bool lens = false;
  std::unique_ptr<TClientDC> pClientDC;
  std::unique_ptr<TPalette> pPal;
  bool pCaptured = false;
  DRAGGING_MODE DraggingMode = DRAGGING_NONE;
  BeamDataStruct BeamData;
  TSize SPZ_Pending_Size;
  TPoint SPZ_Pending_Pan;
  int SPZ_Zoom = 0;
  int FNumZooms = 0;
  TRect SPZRect;
  TZoomTo FZoomTo = ztCentroid;
  TRect wasSPZRect;
  TPoint wasMouse;
  bool FMouseDown = false;
  bool wasDblClick = false;
  TPoint ApertureSavedPoint;
  int ApertureSavedRotation = 0;
  TMDIClient* ClientParent;
  TConfig* Config;
  TFrameBuffer* Framebuffer;
  bool ResizeFlag = false;
  bool BitmapFlag = false;
  DisplayStruct Display{};
  TPen whitepen{TColor(255, 255, 255), 1, PS_SOLID};
  TBrush BackgroundBrush{TColor(255, 255, 255)};
  TBrush CircleBrush{TColor(0, 0, 0)};
  TPen CirclePen{TColor(255, 255, 255), 8, PS_SOLID};
  std::unique_ptr<unsigned char[]> logpal;  // LOGPALETTE of 256 entries
  HDC hBigWinGDC = nullptr;
  void* pBigSurfaceBits = nullptr;
  HBITMAP hBigBitmap = nullptr;
  HGDIOBJ ghBitmapMonochrome = nullptr;
  WinGInfo BigInfo{};

  DECLARE_RESPONSE_TABLE(TBeam);
};

// p scaled from one frame size to another, inside the target.
TPoint MapRelative(TPoint p, TPoint from, TPoint to);
