#include "morvane/views/beam_palette.h"

#include <gtest/gtest.h>

namespace morvane::views {
namespace {

// A system palette whose bytes collide with nothing the beam palette writes,
// so that entries come out as written (the distinctness pass is tested apart).
struct QuietSystem {
  QuietSystem() {
    for (auto& e : entries) e = PALETTEENTRY{7, 7, 7, 0};
  }
  PALETTEENTRY entries[256];
};

// The static colours of a real display: black at 0, white at 255.
struct StaticSystem {
  StaticSystem() {
    for (auto& e : entries) e = PALETTEENTRY{100, 100, 100, 0};
    entries[0] = PALETTEENTRY{0, 0, 0, 0};
    entries[255] = PALETTEENTRY{255, 255, 255, 0};
  }
  PALETTEENTRY entries[256];
};

PaletteRequest Request12Bit(int scheme, const PALETTEENTRY* system) {
  PaletteRequest r;
  r.scheme = scheme;
  r.pixel_bits = 12;
  r.max_pixel = 4096;
  r.scale = 0;
  r.lower = 1024;
  r.upper = 3072;
  r.scale_base = 0;
  r.system = system;
  return r;
}

void ExpectRgb(const PALETTEENTRY& e, int r, int g, int b) {
  EXPECT_EQ(e.peRed, r);
  EXPECT_EQ(e.peGreen, g);
  EXPECT_EQ(e.peBlue, b);
}

TEST(BeamPalette, ThresholdWindowPicksTheSchemesColours) {
  QuietSystem system;
  BeamColorTables tables;
  const BeamColorTables pristine;
  PALETTEENTRY e[256];
  const PaletteRequest request = Request12Bit(0, system.entries);
  const RampWindow window = ThresholdWindow(request);
  EXPECT_EQ(window.lo, 32);
  EXPECT_EQ(window.hi, 96);

  BuildBeamPalette(tables, request, e);
  for (int k = 0; k < kRampLevels; ++k) {
    SCOPED_TRACE(k);
    const Rgb want = (k >= 32 && k <= 96) ? pristine.bands[k] : pristine.grey[k];
    ExpectRgb(e[10 + k], want.r, want.g, want.b);
    EXPECT_EQ(e[10 + k].peFlags, PC_NOCOLLAPSE);
  }
  // Thresholds at or beyond the ends put every level inside.
  PaletteRequest wide = request;
  wide.lower = -5;
  wide.upper = 4095;
  EXPECT_EQ(ThresholdWindow(wide).lo, 0);
  EXPECT_GE(ThresholdWindow(wide).hi, 127);
}

TEST(BeamPalette, FixedEntriesAndFlagsPerScheme) {
  QuietSystem system;
  const struct {
    int offset;
    Rgb colour;
    Rgb grey;  // with grey scale
  } kFixed[] = {
      {128, {192, 192, 192}, {192, 192, 255}}, {129, {64, 64, 64}, {64, 64, 255}},
      {130, {252, 253, 254}, {255, 64, 0}},    {131, {230, 0, 0}, {230, 0, 0}},
      {132, {0, 115, 115}, {0, 115, 115}},     {140, {192, 0, 0}, {192, 0, 0}},
      {141, {128, 0, 0}, {128, 0, 0}},         {142, {0, 0, 192}, {0, 0, 192}},
      {143, {0, 0, 128}, {0, 0, 128}},         {144, {254, 97, 0}, {254, 97, 0}},
      {145, {0, 97, 254}, {0, 97, 254}},       {146, {64, 0, 0}, {64, 0, 0}},
      {147, {0, 0, 64}, {0, 0, 64}},
  };
  for (int scheme = 0; scheme <= 5; ++scheme) {
    BeamColorTables tables;
    PALETTEENTRY e[256];
    BuildBeamPalette(tables, Request12Bit(scheme, system.entries), e);
    for (const auto& f : kFixed) {
      SCOPED_TRACE(testing::Message() << "scheme " << scheme << " entry base+" << f.offset);
      const Rgb want = scheme == 2 ? f.grey : f.colour;
      ExpectRgb(e[10 + f.offset], want.r, want.g, want.b);
      EXPECT_EQ(e[10 + f.offset].peFlags, PC_NOCOLLAPSE);
    }
    // System entries below the base and at the top keep flags 0; those in
    // between are held apart.
    EXPECT_EQ(e[9].peFlags, 0);
    EXPECT_EQ(e[10 + 133].peFlags, PC_NOCOLLAPSE);
    EXPECT_EQ(e[10 + 235].peFlags, PC_NOCOLLAPSE);
    EXPECT_EQ(e[10 + 236].peFlags, 0);
  }

  // Scheme 3 leaves the ramp black with flags 0, the flags of the static
  // colours, so the distinctness pass lifts its blue to 1. An unknown scheme
  // is grey scale.
  BeamColorTables tables;
  PALETTEENTRY e[256];
  BuildBeamPalette(tables, Request12Bit(3, system.entries), e);
  ExpectRgb(e[10 + 60], 0, 0, 1);
  EXPECT_EQ(e[10 + 60].peFlags, 0);
  PALETTEENTRY grey[256];
  BuildBeamPalette(tables, Request12Bit(2, system.entries), grey);
  BuildBeamPalette(tables, Request12Bit(9, system.entries), e);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(e[i].peBlue, grey[i].peBlue) << i;
}

TEST(BeamPalette, BackgroundEntryFollowsTheLightSettingAndStaysInTheSharedTable) {
  QuietSystem system;
  BeamColorTables tables;
  PALETTEENTRY e[256];
  PaletteRequest request = Request12Bit(2, system.entries);
  request.lower = 0;
  request.light_background = true;
  BuildBeamPalette(tables, request, e);
  ExpectRgb(e[10], 192, 192, 192);

  // Bands afterwards show the grey table outside their window: level 0 stays
  // light grey although this build is dark.
  request.scheme = 0;
  request.lower = 2048;
  request.light_background = false;
  BuildBeamPalette(tables, request, e);
  ExpectRgb(e[10], 192, 192, 192);

  // Light background only with Scale 0 and the 2-D view.
  BeamColorTables fresh;
  PaletteRequest bands = Request12Bit(0, system.entries);
  bands.lower = 0;
  bands.light_background = true;
  bands.scale = 1;
  BuildBeamPalette(fresh, bands, e);
  ExpectRgb(e[10], 128, 0, 128);
  bands.scale = 0;
  bands.view_2d = false;
  BuildBeamPalette(fresh, bands, e);
  ExpectRgb(e[10], 128, 0, 128);
  bands.view_2d = true;
  BuildBeamPalette(fresh, bands, e);
  ExpectRgb(e[10], 192, 192, 192);
  ExpectRgb(e[13], 192, 192, 192);  // the band table's background is four entries

  // The continuous background depends on the pixel depth.
  PaletteRequest continuous = Request12Bit(1, system.entries);
  continuous.lower = 0;
  BuildBeamPalette(fresh, continuous, e);
  ExpectRgb(e[10], 40, 0, 60);
  continuous.pixel_bits = 8;
  continuous.max_pixel = 256;
  BuildBeamPalette(fresh, continuous, e);
  ExpectRgb(e[10], 128, 0, 128);
}

TEST(BeamPalette, EntriesSharingAByteWithAStaticColourLoseOneBlue) {
  StaticSystem system;
  BeamColorTables tables;
  PALETTEENTRY e[256];
  BuildBeamPalette(tables, Request12Bit(0, system.entries), e);
  ExpectRgb(e[10 + 131], 230, 0, 1);      // green 0 like black's: blue 0 becomes 1
  ExpectRgb(e[10 + 130], 252, 253, 254);  // shares no byte: kept
  ExpectRgb(e[10 + 144], 254, 97, 1);
  // The static colours themselves are left alone.
  ExpectRgb(e[0], 0, 0, 0);
  ExpectRgb(e[255], 255, 255, 255);

  RGBQUAD table[256];
  PaletteToColorTable(e, table);
  EXPECT_EQ(table[10 + 144].rgbRed, 254);
  EXPECT_EQ(table[10 + 144].rgbBlue, 1);
  EXPECT_EQ(table[10 + 144].rgbReserved, PC_NOCOLLAPSE);
}

}  // namespace
}  // namespace morvane::views
