/*
 * Keeps a string, works out the gadget's size from font metrics and draws the string on one line.
 * SetText only stores the text and invalidates; the new text shows at the next Paint.
 */
#include "platform/owl/text_gadget.h"

#include "platform/owl/dc.h"
#include "platform/owl/gadget_window.h"

TTextGadget::TTextGadget(int id, TBorderStyle borderStyle, TAlign align, UINT numChars, const char* text, TFont* font)
    : TGadget(id, borderStyle), Text(text ? text : ""), Align(align), NumChars(numChars), Font(font) {
  Margins = TMargins{2, 1, 2, 1};
}

void TTextGadget::SetText(const char* text) {
  // Null counts as empty text, and an unchanged text causes no repaint.
  const std::string next = text ? text : "";
  if (next == Text) return;
  Text = next;
  Invalidate();
}

void TTextGadget::GetDesiredSize(TSize& size) {
  TGadget::GetDesiredSize(size);
  TScreenDC dc;
  if (Font) {
    dc.SelectObject(*Font);
  } else if (Window) {
    dc.SelectObject(Window->GetFont());
  }
  TEXTMETRIC tm{};
  dc.GetTextMetrics(tm);
  // Adds to the size the base has filled in. The width depends on the character count, not on the
  // text: 10 characters averaging 7 pixels add 70.
  size.cx += static_cast<LONG>(NumChars) * tm.tmAveCharWidth;
  size.cy += tm.tmHeight + 2;
}

void TTextGadget::Paint(TDC& dc) {
  PaintBorder(dc);
  TRect inner = GetInnerRect();
  if (Font) dc.SelectObject(*Font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(Enabled ? TColor::SysBtnText : TColor::SysGrayText);
  const UINT align = Align == Center ? DT_CENTER : Align == Right ? DT_RIGHT : DT_LEFT;
  dc.DrawText(Text.c_str(), static_cast<int>(Text.size()), inner, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The DC belongs to the caller, so the window's font is selected again for whatever is drawn
  // next.
  if (Font && Window) dc.SelectObject(Window->GetFont());
}
