/*
 * Lays out and draws two gadget windows, one for messages and fields, one for tool buttons. The
 * status bar makes its message gadget on construction and finds it again by id for each text read
 * or written. Its layout takes the base class's bounds and opens gaps between them.
 */
#include "platform/owl/status_bar.h"

#include <algorithm>

#include "platform/owl/dc.h"

TStatusBar::TStatusBar(TWindow* parent, TGadget::TBorderStyle borderStyle, UINT, TFont* font, TModule* module)
    : TGadgetWindow(parent, Horizontal, font, module) {
  BorderStyle = borderStyle;
  Margins = TGadget::TMargins{2, 3, 2, 2};
  auto* message = new TTextGadget(IDG_MESSAGE, borderStyle, TTextGadget::Left, 10);
  message->WideAsPossible = true;
  Insert(*message);
}

// Null when no gadget has the id or it is not a text gadget, so callers test the result.
TTextGadget* TStatusBar::GetMessageGadget() const { return dynamic_cast<TTextGadget*>(GadgetWithId(IDG_MESSAGE)); }

void TStatusBar::SetText(const char* text) {
  if (TTextGadget* message = GetMessageGadget()) message->SetText(text);
}

void TStatusBar::SetHintText(const char* text) { SetText(text ? text : ""); }

const char* TStatusBar::GetText() const {
  const TTextGadget* message = GetMessageGadget();
  return message ? message->GetText() : "";
}

void TStatusBar::LayoutGadgets(TTileDirection direction, TLayoutInfo& layout) {
  TGadgetWindow::LayoutGadgets(direction, layout);
  // A little room between the fields, taken from the wide field.
  int shift = 0;
  // Each field moves right by the gaps before it. With three fields and Spacing 2 they move by 0,
  // 2 and 4, and shift ends at 4.
  for (std::size_t i = 0; i < layout.GadgetBounds.size(); ++i) {
    TRect& r = layout.GadgetBounds[i];
    if (r.IsEmpty()) continue;
    r.Offset(shift, 0);
    if (i + 1 < layout.GadgetBounds.size()) shift += Spacing;
  }
  for (std::size_t i = 0; i < gadgets_.size(); ++i) {
    if (!gadgets_[i]->WideAsPossible || shift == 0) continue;
    // The first wide field gives up the whole shift and those after it move back by it: in that
    // example by 4, so the last returns to its old place and the gaps stay 2. The maximum keeps a
    // narrow field from turning inside out.
    layout.GadgetBounds[i].right = std::max(layout.GadgetBounds[i].left, layout.GadgetBounds[i].right - shift);
    for (std::size_t j = i + 1; j < layout.GadgetBounds.size(); ++j) layout.GadgetBounds[j].Offset(-shift, 0);
    break;
  }
}

void TStatusBar::Paint(TDC& dc, bool erase, TRect& rect) {
  TGadgetWindow::Paint(dc, erase, rect);
  // A light line along the top parts the bar from the window above.
  TRect client = GetClientRect();
  TRect top(client.left, client.top, client.right, client.top + 2);
  dc.DrawEdge(top, EDGE_ETCHED, BF_TOP);
}

TControlBar::TControlBar(TWindow* parent, TTileDirection direction, TFont* font, TModule* module)
    : TGadgetWindow(parent, direction, font, module) {
  Margins = TGadget::TMargins{4, 3, 4, 3};
  HintMode = EnterHints;
}

void TControlBar::Paint(TDC& dc, bool erase, TRect& rect) {
  TGadgetWindow::Paint(dc, erase, rect);
  TRect client = GetClientRect();
  dc.DrawEdge(client, EDGE_ETCHED, BF_TOP | BF_BOTTOM);
}
