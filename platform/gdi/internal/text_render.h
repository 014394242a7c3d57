// Drawing a run of text with the DC's font and text colour; shared by TextOut
// and DrawText.
#pragma once

#include <string_view>

#include "platform/gdi/internal/dc.h"
#include "platform/gdi/internal/font_engine.h"

namespace gdi::internal {

struct TextRun {
  std::string_view text;
  int tab_width = 0;      // > 0: tabs advance to the next multiple of it from the run's start
  int underline_at = -1;  // index of a character to underline on its own (the "&x" prefix)
};

// Width of the run in pixels.
int RunWidth(const FontFace& face, const TextRun& run);

// Draws the run with its left edge at x and its cell top at `top` (DC
// coordinates): the background box in OPAQUE mode, the glyphs in the text
// colour, then underline and strike-out lines as the font asks.
void RenderRun(DeviceContext& dc, int x, int top, const TextRun& run);

}  // namespace gdi::internal
