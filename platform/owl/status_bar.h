// TStatusBar: the gadget window along a frame's bottom. Its first gadget is
// the message field (a text gadget of id IDG_MESSAGE that takes the width the
// other fields leave), which shows the menu's and gadgets' hints and what the
// program writes with SetText or SetHintText; fields appended after it
// stand at the right.
#pragma once

#include "platform/owl/gadget_window.h"
#include "platform/owl/text_gadget.h"

inline constexpr int IDG_MESSAGE = 30000;

class TStatusBar : public TGadgetWindow {
 public:
  TStatusBar(TWindow* parent = nullptr, TGadget::TBorderStyle borderStyle = TGadget::Recessed, UINT modeIndicators = 0,
             TFont* font = nullptr, TModule* module = nullptr);

  // The message field's text.
  void SetText(const char* text);
  // A hint in the message field; null clears it.
  void SetHintText(const char* text);
  const char* GetText() const;
  TTextGadget* GetMessageGadget() const;
  void SetSpacing(int spacing) { Spacing = spacing; }

  void LayoutGadgets(TTileDirection direction, TLayoutInfo& layout) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LPCSTR GetClassName() override { return "OwlStatusBar"; }

 protected:
  TGadget::TBorderStyle BorderStyle = TGadget::Recessed;
  int Spacing = 2;  // pixels between fields
};

class TControlBar : public TGadgetWindow {
 public:
  TControlBar(TWindow* parent = nullptr, TTileDirection direction = Horizontal, TFont* font = nullptr,
              TModule* module = nullptr);
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LPCSTR GetClassName() override { return "OwlControlBar"; }
};
