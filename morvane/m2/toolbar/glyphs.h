// The pictures of the M² control bar's buttons: 20 x 20 pixels in the 16
// colours of the standard palette, one per button id, drawn for this program
// (the table's moves as arrows toward a limit or along a scale, stop as a
// stop sign, the 2-D/3-D toggle as a cube, real time as a clock, live video
// as a camera, the exclusion as a fit point struck out, print as a printer
// and the configuration's save as a disk). Dark outlines keep them legible
// when the button is greyed.
//
//   morvane::m2_toolbar::RegisterGlyphs(nullptr);   // the program's module
//   HBITMAP picture = LoadBitmap(nullptr, MAKEINTRESOURCE(17522));
#pragma once

#include <array>
#include <span>

#include "platform/win/string_resource.h"
#include "platform/win/kernel/windef.h"

namespace morvane::m2_toolbar {

inline constexpr int kGlyphSize = 20;

// One picture: its button's id and 20 rows of 20 characters, one colour each
// (glyphs.cpp names them).
struct Glyph {
  int id;
  std::array<const char*, kGlyphSize> rows;
};

std::span<const Glyph> Glyphs();

// Registers every picture as the bitmap resource of its id in `module`.
void RegisterGlyphs(HINSTANCE module);

// The bar's hint texts ("status hint\ntooltip"), by control and command id,
// for the program's string table.
extern const std::span<const winlayer::StringResource> kToolbarStrings;

}  // namespace morvane::m2_toolbar
