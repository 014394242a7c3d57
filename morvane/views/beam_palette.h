// The beam windows' 256-entry palette: 128 ramp colours of the displayed
// intensity range in one of the colour schemes, the colours above, below and at
// saturation of that range, and fixed colours for overlays and plots, on top of
// the display's system colours.
//
// The four colour tables are shared by every beam window, and a build rewrites
// the background entry of the table its scheme uses; that entry keeps its value
// until the next build of the same scheme (a light grey scale background stays
// in the grey values that other schemes show outside their threshold window).
//
//   morvane::views::PaletteRequest request{...};
//   PALETTEENTRY entries[256];
//   morvane::views::BuildBeamPalette(morvane::views::SharedBeamColorTables(), request, entries);
#pragma once

#include <array>

#include "morvane/records/settings_analysis.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/palette.h"

namespace morvane::views {

// Offsets above the palette base.
inline constexpr int kRampLevels = 128;
inline constexpr int kAboveRange = 128;
inline constexpr int kBelowRange = 129;
inline constexpr int kSaturation = 130;  // also the overlays' drawing colour

struct Rgb {
  unsigned char r, g, b;
};
using ColorTable = std::array<Rgb, kRampLevels>;

struct BeamColorTables {
  // The tables as they are before any build.
  BeamColorTables();
  ColorTable bands;
  ColorTable grey;
  ColorTable continuous8;      // pixels of 8 bits or fewer
  ColorTable continuous_deep;  // pixels of more than 8 bits
};

// The tables of this process.
BeamColorTables& SharedBeamColorTables();

struct PaletteRequest {
  int scheme = 0;       // Display.BeamColors: 0 bands, 1 continuous, 2 grey, 3 black, 4 green, 5 yellow
  int pixel_bits = 8;   // |Camera.PixelBits| of the shown frame
  int max_pixel = 256;  // 2^pixel bits
  int scale = 0;        // Display.Scale: magnification 2^scale
  double lower = 0.0;   // Display.LowerThreshold, pixel value
  double upper = 0.0;   // Display.UpperThreshold
  int scale_base = 0;   // the lowest displayed pixel value
  bool light_background = false;
  bool view_2d = true;                   // Display.BeamView2D
  int palette_base = 10;                 // first ramp entry
  const PALETTEENTRY* system = nullptr;  // the display's 256 system entries
};

// The ramp window [lo, hi] of levels shown in the scheme's own colours.
struct RampWindow {
  int lo, hi;
};
RampWindow ThresholdWindow(const PaletteRequest& request);

// Builds the 256 entries; updates the background entry of the scheme's table.
void BuildBeamPalette(BeamColorTables& tables, const PaletteRequest& request, PALETTEENTRY* entries);

// The entries as a colour table, the flags byte in rgbReserved.
void PaletteToColorTable(const PALETTEENTRY* entries, RGBQUAD* table);

}  // namespace morvane::views
