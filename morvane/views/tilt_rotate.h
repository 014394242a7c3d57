// TTiltRotate: the small fixed MDI child that sets the 3-D view's direction.
// Its horizontal scroll bar turns the surface (rotation, 0..359 degrees), its
// vertical one tilts it (0..90 degrees); the caption shows both ("T:%d R:%d")
// and the client area an axis triad turned like the surface. The values live
// in the display settings: a scroll action that ends stores them through the
// configuration object (kDisplayChanged), and the window follows changes made
// elsewhere through the same notification. GUI thread only.
#pragma once

#include "morvane/config/config.h"
#include "platform/owl/dc.h"
#include "platform/owl/gdi_objects.h"
#include "platform/owl/mdi_child.h"

namespace morvane {
// The window's help topic in What's-This mode, and its icon.
inline constexpr UINT kTiltRotateHelpTopic = 26003;
inline constexpr int kTiltRotateIcon = 22104;
}  // namespace morvane

namespace morvane::views {

// A rotation after scroll code `code` (line/page left/right, thumb track to
// `position`), wrapped into 0..359.
int ScrollRotation(int rotation, unsigned code, int position, int line, int page);
// A tilt after scroll code `code`, held to 0..90.
int ScrollTilt(int tilt, unsigned code, int position, int line, int page);

}  // namespace morvane::views

class TTiltRotate : public TMDIChild {
 public:
  TTiltRotate(TMDIClient& parent, TConfig* config, const char* title = nullptr, TWindow* clientWnd = nullptr,
              bool shrinkToClient = false, TModule* module = nullptr);
  ~TTiltRotate() override;

  LPCSTR GetClassName() override { return "TiltRotate"; }
  void SetupWindow() override;
  void GetWindowClass(WNDCLASS& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  // Placement: a client area of 132 x 146 just left of the beam window's
  // largest placement, at the bottom of the MDI client.
  TWindowAttr GetSizeAndPosition();

  LRESULT CcUpdateConfig(WPARAM, LPARAM);
  // Refreshes the window; scroll codes 4 (thumb position) and 8 (end of
  // scroll) store the values in the display settings.
  void SetTiltRotate(int tilt, int rotation, UINT code);
  void Update();

  int GetTilt() const { return Tilt; }
  int GetRotation() const { return Rotation; }

 protected:
  void EvHScroll(UINT code, UINT position, HWND);
  void EvVScroll(UINT code, UINT position, HWND);
  void EvLButtonDown(UINT, TPoint&);
  void EvClose();

  TConfig* Config;
  int Tilt = -1;
  int Rotation = -1;
  int Line = 1;
  int Page = 5;
  TPen redpen{TColor::LtRed, 2, PS_SOLID};
  TPen greenpen{TColor::LtGreen, 2, PS_SOLID};
  TPen bluepen{TColor::LtBlue, 2, PS_SOLID};

  DECLARE_RESPONSE_TABLE(TTiltRotate);
};
