/*
 * Sets up push buttons and group boxes, which share the system's button window class and differ in
 * their style bits. The buttons' later changes and clicks go to the control as messages.
 */
#include "platform/owl/button.h"

#include "platform/ui/button.h"

TButton::TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, bool isDefault, TModule* module)
    : TControl(parent, id, text, x, y, w, h, module), IsDefPB(isDefault) {
  Attr.Style |= isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

TButton::TButton(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {}

LPCSTR TButton::GetClassName() { return WC_BUTTON; }

void TButton::SetIsDefPB(bool isDefault) {
  IsDefPB = isDefault;
  // The TRUE makes the control redraw itself with the new style.
  if (HWindow) SendMessage(BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() { SendMessage(BM_CLICK); }

TGroupBox::TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, text, x, y, w, h, module) {
  // A group box is only a frame, so the Tab key must not stop at it.
  Attr.Style = (Attr.Style | BS_GROUPBOX) & ~WS_TABSTOP;
}

TGroupBox::TGroupBox(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {}

LPCSTR TGroupBox::GetClassName() { return WC_BUTTON; }
