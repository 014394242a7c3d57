// TButton (a push button) and TGroupBox (a captioned frame around other
// controls). Neither transfers. A button's click reaches its parent as
// BN_CLICKED, which an EV_COMMAND entry of the button's id answers.
#pragma once

#include "platform/owl/control.h"

class TButton : public TControl {
 public:
  TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, bool isDefault = false,
          TModule* module = nullptr);
  TButton(TWindow* parent, int resourceId, TModule* module = nullptr);

  void SetIsDefPB(bool isDefault);
  bool GetIsDefPB() const { return IsDefPB; }
  void Click();
  LPCSTR GetClassName() override;

 protected:
  bool IsDefPB = false;
};

class TGroupBox : public TControl {
 public:
  TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module = nullptr);
  TGroupBox(TWindow* parent, int resourceId, TModule* module = nullptr);
  LPCSTR GetClassName() override;
};
