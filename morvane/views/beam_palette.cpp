#include <algorithm>
#include <cmath>

#include "morvane/views/beam_palette.h"

namespace morvane::views {

namespace {

constexpr Rgb kLightGrey{192, 192, 192};

struct FixedEntry {
  int offset;
  Rgb colour;
};
// Above the palette base, beside the ramp (the first three as without grey
// scale; see FixedColours).
constexpr FixedEntry kFixed[] = {
    {128, {192, 192, 192}}, {129, {64, 64, 64}}, {130, {252, 253, 254}}, {131, {230, 0, 0}}, {132, {0, 115, 115}},
    {140, {192, 0, 0}},     {141, {128, 0, 0}},  {142, {0, 0, 192}},     {143, {0, 0, 128}}, {144, {254, 97, 0}},
    {145, {0, 97, 254}},    {146, {64, 0, 0}},   {147, {0, 0, 64}},
};
// What grey scale puts in the first three instead, so that they stand out
// from the grey ramp.
constexpr Rgb kGreyAbove{192, 192, 255};
constexpr Rgb kGreyBelow{64, 64, 255};
constexpr Rgb kGreySaturation{255, 64, 0};

PALETTEENTRY Entry(Rgb c, BYTE flags) { return PALETTEENTRY{c.r, c.g, c.b, flags}; }

// trunc((threshold - base) * 128 / span + 0.5), held to a range that keeps the
// comparison with the levels 0..127 as it is.
int RampLevel(double threshold, int base, int span) {
  double level = (threshold - base) * 128.0 / span + 0.5;
  if (!(level > -1000.0)) level = -1000.0;  // also NaN
  level = std::min(level, 1000.0);
  return static_cast<int>(std::trunc(level));
}

}  // namespace

RampWindow ThresholdWindow(const PaletteRequest& request) {
  const int span = std::max(1, request.max_pixel >> std::clamp(request.scale, 0, 30));
  return RampWindow{RampLevel(request.lower, request.scale_base, span),
                    RampLevel(request.upper, request.scale_base, span)};
}

void BuildBeamPalette(BeamColorTables& tables, const PaletteRequest& request, PALETTEENTRY* entries) {
  int scheme = request.scheme;
  if (scheme < beam_colors::kColorBands || scheme > beam_colors::kYellow) scheme = beam_colors::kGrayScale;
  // Keeps every index below inside the 256 entries.
  const int base = std::clamp(request.palette_base, 0, 20);
  const bool deep = request.pixel_bits > 8;
  ColorTable& continuous = deep ? tables.continuous_deep : tables.continuous8;

  for (int i = 0; i < 256; ++i) {
    entries[i] = request.system ? request.system[i] : PALETTEENTRY{0, 0, 0, 0};
    entries[i].peFlags = (i >= base && i <= base + 235) ? PC_NOCOLLAPSE : 0;
  }

  const bool light = request.scale == 0 && request.light_background && request.view_2d;
  if (scheme == beam_colors::kColorBands) {
    for (int k = 0; k < 4; ++k) tables.bands[k] = light ? kLightGrey : Rgb{128, 0, 128};
  } else if (scheme == beam_colors::kColorContinuous) {
    continuous[0] = light ? kLightGrey : (deep ? Rgb{40, 0, 60} : Rgb{128, 0, 128});
  } else if (scheme == beam_colors::kGrayScale) {
    tables.grey[0] = light ? kLightGrey : Rgb{0, 0, 0};
  }

  const RampWindow window = ThresholdWindow(request);
  for (int k = 0; k < kRampLevels; ++k) {
    const bool inside = window.lo <= k && k <= window.hi;
    Rgb colour{};
    switch (scheme) {
      case beam_colors::kColorBands:
        colour = inside ? tables.bands[k] : tables.grey[k];
        break;
      case beam_colors::kColorContinuous:
        colour = inside ? continuous[k] : tables.grey[k];
        break;
      case beam_colors::kGrayScale:
        colour = inside ? tables.grey[k] : continuous[k];
        break;
      case beam_colors::kGreen:
        colour = inside ? Rgb{0, 230, 115} : tables.grey[k];
        break;
      case beam_colors::kYellow:
        colour = inside ? Rgb{230, 230, 0} : tables.grey[k];
        break;
      default:  // kBlack: every level black
        entries[base + k] = Entry(Rgb{0, 0, 0}, 0);
        continue;
    }
    entries[base + k] = Entry(colour, PC_NOCOLLAPSE);
  }

  for (const FixedEntry& fixed : kFixed) entries[base + fixed.offset] = Entry(fixed.colour, PC_NOCOLLAPSE);
  if (scheme == beam_colors::kGrayScale) {
    entries[base + kAboveRange] = Entry(kGreyAbove, PC_NOCOLLAPSE);
    entries[base + kBelowRange] = Entry(kGreyBelow, PC_NOCOLLAPSE);
    entries[base + kSaturation] = Entry(kGreySaturation, PC_NOCOLLAPSE);
  }

  // An entry that shares a byte with one of the static colours is moved off it
  // by one step of blue.
  PALETTEENTRY statics[30];
  int count = 0;
  for (int i = 0; i < 10; ++i) statics[count++] = entries[i];
  for (int i = base + 236; i < 256; ++i) statics[count++] = entries[i];
  for (int j = base; j <= base + 235; ++j) {
    PALETTEENTRY& e = entries[j];
    const bool shares = std::any_of(statics, statics + count, [&](const PALETTEENTRY& s) {
      return e.peRed == s.peRed || e.peGreen == s.peGreen || e.peBlue == s.peBlue || e.peFlags == s.peFlags;
    });
    if (shares) e.peBlue = e.peBlue == 0 ? 1 : static_cast<BYTE>(e.peBlue - 1);
  }
}

void PaletteToColorTable(const PALETTEENTRY* entries, RGBQUAD* table) {
  for (int i = 0; i < 256; ++i)
    table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, entries[i].peFlags};
}

}  // namespace morvane::views
