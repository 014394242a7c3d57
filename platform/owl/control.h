// TControl: the base of the control classes. A control is made either as a
// new child window (id, text, place and size given) or bound to a control of
// its parent dialog's template (only its resource id given). Its window is
// of the user-interface layer's class (GetClassName), subclassed, so the
// control paints and behaves as that layer's control does; the object adds
// the class library's calls, notifications (EV_NOTIFY_AT_CHILD) and its part
// of the transfer.
#pragma once

#include "platform/owl/window.h"

class TControl : virtual public TWindow {
 public:
  TControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TModule* module = nullptr);
  TControl(TWindow* parent, int resourceId, TModule* module = nullptr);

 protected:
  TControl() = default;
  void Init(int id, int x, int y, int w, int h);
  void InitResource(int resourceId);
  void EvPaint();

  DECLARE_RESPONSE_TABLE(TControl);
};
