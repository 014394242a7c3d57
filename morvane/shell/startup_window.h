// TStartup: the splash window shown while the start sequence builds the
// measurement objects: a bordered pop-up of 800 x 196 pixels in the middle of
// the screen showing the splash picture (bitmap 21900), of the window class a
// second start looks for ("ZEVPCStartup").
#pragma once

#include "platform/owl/window.h"

class TStartup : public TWindow {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 196;

  explicit TStartup(TWindow* parent = nullptr, const char* title = nullptr, TModule* module = nullptr);

  LPCSTR GetClassName() override;
  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  bool EvEraseBkgnd(HDC dc);

  DECLARE_RESPONSE_TABLE(TStartup);
};
