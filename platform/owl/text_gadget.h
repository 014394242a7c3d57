// TTextGadget: a gadget showing a text (a status bar's message or a field),
// left-aligned, centred or right-aligned, as wide as `numChars` average
// characters of the window's font unless it is WideAsPossible.
#pragma once

#include <string>

#include "platform/owl/gadget.h"

class TFont;

class TTextGadget : public TGadget {
 public:
  enum TAlign { Left, Center, Right };

  TTextGadget(int id = 0, TBorderStyle borderStyle = Recessed, TAlign align = Left, UINT numChars = 10,
              const char* text = nullptr, TFont* font = nullptr);

  const char* GetText() const { return Text.c_str(); }
  void SetText(const char* text);
  TAlign GetAlign() const { return Align; }

  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;

 protected:
  std::string Text;
  TAlign Align;
  UINT NumChars;
  TFont* Font;  // not owned; null: the window's
};
