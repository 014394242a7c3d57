// Bitmap resources: pictures a Windows program compiles into its executable
// (tool-bar glyphs, a splash picture), registered here per module at start-up
// and loaded by number or name.
//
//   ui::RegisterBitmap(nullptr, 17509, ui::BitmapTemplate{20, 20, 8, colours, pixels});
//   HBITMAP glyph = LoadBitmap(nullptr, MAKEINTRESOURCE(17509));   // DeleteObject when done
#pragma once

#include <span>

#include "platform/gdi/bitmap.h"
#include "platform/ui/resources.h"

namespace ui {

// A picture of 8 bits per pixel (indices into `colours`) or 32 bits (0x00RRGGBB),
// rows top first, `width` pixels each without padding. The tables must live
// as long as the module.
struct BitmapTemplate {
  int width;
  int height;
  int bits_per_pixel;                // 8 or 32
  std::span<const RGBQUAD> colours;  // 8 bits: the colour table
  const void* pixels;
};

void RegisterBitmap(HINSTANCE module, LPCSTR name, const BitmapTemplate& bitmap);
inline void RegisterBitmap(HINSTANCE module, WORD id, const BitmapTemplate& bitmap) {
  RegisterBitmap(module, MAKEINTRESOURCE(id), bitmap);
}

}  // namespace ui

// A new DIB section holding the module's bitmap `name`; null with
// ERROR_RESOURCE_NAME_NOT_FOUND when there is none.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
