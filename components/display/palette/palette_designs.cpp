#include "components/display/palette/palette_designs.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace components::display {
namespace {

struct Rgb {
  double r, g, b;
};

enum class Ramp { kColour, kColour3D, kGrey, kYellow, kGreen };
enum class Use { k2D, k3DSolid, k3DWire };

// The colour at t (0..1) on straight lines through the stops.
template <std::size_t N>
Rgb Through(const std::array<Rgb, N>& stops, double t) {
  const double at = std::clamp(t, 0.0, 1.0) * (N - 1);
  const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(at), N - 2);
  const double f = at - i;
  return {stops[i].r + (stops[i + 1].r - stops[i].r) * f, stops[i].g + (stops[i + 1].g - stops[i].g) * f,
          stops[i].b + (stops[i + 1].b - stops[i].b) * f};
}

// Black through blue, cyan, green and yellow to red.
constexpr std::array<Rgb, 6> kColourStops{{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}};

// Black through blue, purple, red, orange and yellow to white. The solid 3-D
// surface is lit through the ramp (its shadows at the first entry, its lit
// parts higher up), so every stop is brighter than the one before; the wire
// frame still shows its heights in colours.
constexpr std::array<Rgb, 7> kColour3DStops{
    {{0, 0, 0}, {0, 0, 0.8}, {0.55, 0, 0.9}, {1, 0, 0.4}, {1, 0.5, 0}, {1, 1, 0}, {1, 1, 1}}};

Rgb RampAt(Ramp ramp, double t) {
  switch (ramp) {
    case Ramp::kColour:
      return Through(kColourStops, t);
    case Ramp::kColour3D:
      return Through(kColour3DStops, t);
    case Ramp::kGrey:
      return {t, t, t};
    case Ramp::kYellow:
      return {t, t, 0.3 * t * t};
    case Ramp::kGreen:
      return {0.25 * t * t, t, 0.25 * t * t};
  }
  return {t, t, t};
}

PALETTEENTRY Entry(int r, int g, int b) {
  return PALETTEENTRY{static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b), PC_NOCOLLAPSE};
}

LogPal Design(Ramp ramp, Use use) {
  LogPal p;
  p.palVersion = 0x300;
  p.palNumEntries = 256;
  for (auto& e : p.palPalEntry) e = Entry(0, 0, 0);
  for (int level = 0; level < kRampLevels; ++level) {
    const Rgb c = RampAt(ramp, level / (kRampLevels - 1.0));
    p.palPalEntry[kRampEntry + level] =
        Entry(static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
              static_cast<int>(std::lround(c.b * 255)));
  }
  // Saturation and the crosshair stand out from the ramp: white after the
  // 2-D colour ramp, cyan after the 3-D one (which ends in white), red after
  // a single-hue one.
  const PALETTEENTRY saturation = ramp == Ramp::kColour     ? Entry(255, 255, 255)
                                  : ramp == Ramp::kColour3D ? Entry(0, 255, 255)
                                                            : Entry(255, 0, 0);
  p.palPalEntry[kBelowScaleEntry] = Entry(0, 0, 0);
  p.palPalEntry[kSaturationEntry] = saturation;
  p.palPalEntry[kAboveScaleEntry] = ramp == Ramp::kColour || ramp == Ramp::kColour3D ? Entry(255, 0, 255) : saturation;
  p.palPalEntry[kBackground2DEntry] = Entry(0, 0, 0);
  p.palPalEntry[kTextColor2DEntry] = Entry(255, 255, 255);
  p.palPalEntry[kAperture2DEntry] = ramp == Ramp::kGreen ? Entry(255, 0, 255) : Entry(0, 255, 0);
  p.palPalEntry[kBackground3DEntry] = Entry(0, 0, 0);
  p.palPalEntry[kTextColor3DEntry] = Entry(255, 255, 255);
  p.palPalEntry[kFill3DEntry] = use == Use::k3DWire ? Entry(0, 0, 0) : Entry(48, 48, 48);
  p.palPalEntry[kSpecial2DEntry] = Entry(255, 0, 255);
  p.palPalEntry[kGridEntry] = Entry(96, 96, 96);
  p.palPalEntry[kGridTextEntry] = Entry(208, 208, 208);
  p.palPalEntry[kXSymbolEntry] = Entry(255, 64, 64);
  p.palPalEntry[kXCurveEntry] = Entry(255, 144, 144);
  p.palPalEntry[kYSymbolEntry] = Entry(64, 128, 255);
  p.palPalEntry[kYCurveEntry] = Entry(144, 184, 255);
  p.palPalEntry[kXCurrentEntry] = Entry(255, 255, 0);
  p.palPalEntry[kYCurrentEntry] = Entry(0, 255, 255);
  p.palPalEntry[kXExcludeEntry] = Entry(128, 64, 64);
  p.palPalEntry[kYExcludeEntry] = Entry(64, 64, 128);
  p.palPalEntry[255] = Entry(255, 255, 255);
  return p;
}

}  // namespace

std::vector<PaletteDesign> PaletteDesigns() {
  return {
      {"~Default.pal", Design(Ramp::kColour, Use::k2D)},
      {"Color 2D.pal", Design(Ramp::kColour, Use::k2D)},
      {"Grayscale 2D.pal", Design(Ramp::kGrey, Use::k2D)},
      {"Color 3D.pal", Design(Ramp::kColour3D, Use::k3DSolid)},
      {"Grayscale 3D Solid.pal", Design(Ramp::kGrey, Use::k3DSolid)},
      {"Grayscale 3D Wire.pal", Design(Ramp::kGrey, Use::k3DWire)},
      {"Yellow 3D Solid.pal", Design(Ramp::kYellow, Use::k3DSolid)},
      {"Yellow 3D Wire.pal", Design(Ramp::kYellow, Use::k3DWire)},
      {"Green 3D Solid.pal", Design(Ramp::kGreen, Use::k3DSolid)},
      {"Green 3D Wire.pal", Design(Ramp::kGreen, Use::k3DWire)},
  };
}

}  // namespace components::display
