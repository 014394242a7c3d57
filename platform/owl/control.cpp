/*
 * Fills in the attributes a control's window is later made from or bound with, by place and size
 * or by resource id.
 */
#include "platform/owl/control.h"

TControl::TControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TModule* module) {
  // TWindow is a virtual base, so it is set up by this call, before Init writes to Attr.
  TWindow::Init(parent, title, module);
  Init(id, x, y, w, h);
}

TControl::TControl(TWindow* parent, int resourceId, TModule* module) {
  TWindow::Init(parent, nullptr, module);
  InitResource(resourceId);
}

void TControl::Init(int id, int x, int y, int w, int h) {
  Attr.Id = id;
  Attr.X = x;
  Attr.Y = y;
  Attr.W = w;
  Attr.H = h;
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP;
}

void TControl::InitResource(int resourceId) {
  Attr.Id = resourceId;
  // The dialog's template makes this window, so the parent must not create a second one.
  ClearFlag(wfAutoCreate);
  SetFlag(wfFromResource);
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TControl, TWindow)
  EV_WM_PAINT,
END_RESPONSE_TABLE;
// clang-format on

// The layer's control paints itself.
void TControl::EvPaint() { DefaultProcessing(); }
