// TStatic: a text (or frame) control. It does not transfer unless asked
// (EnableTransfer), then as char[textLimit].
#pragma once

#include <string>

#include "platform/owl/control.h"

class TStatic : public TControl {
 public:
  TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h, UINT textLimit = 0,
          TModule* module = nullptr);
  TStatic(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);

  void SetText(const char* text);
  std::string GetText() const { return GetWindowText(); }
  int GetText(char* text, int maxChars) const { return GetWindowText(text, maxChars); }
  void Clear() { SetText(""); }
  UINT GetTextLimit() const { return TextLimit; }

  UINT Transfer(void* buffer, TTransferDirection direction) override;
  LPCSTR GetClassName() override;

 protected:
  UINT TextLimit;
};
