// What the display library's picture programs share: a frame of the bench's
// camera and a palette handle made from a palette map.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "components/display/frame/frame.h"
#include "components/display/palette/palette_map.h"
#include "sim/beam_model.h"
#include "sim/frame_render.h"

namespace components::display::bench_pictures {

constexpr int kWidth = 640, kHeight = 480;

// The bench's default beam, centred at 330, 250, at `z_mm` on its table, on a
// 640 x 480 camera of 12 bits with 9.9 um pixels, some 3600 counts at the
// peak over a pedestal of 40 with read noise: the frame (the counts in the
// top bits of each value) and the spot it shows.
struct BenchFrame {
  std::unique_ptr<TVCLFrame<int>> frame;
  sim::Spot spot;
};

inline BenchFrame RenderBenchFrame(double z_mm = 500.0) {
  sim::BeamSettings beam;
  beam.centre_x = 330;
  beam.centre_y = 250;
  sim::Exposure exposure;
  exposure.spot = sim::SpotAt(beam, 9.9, z_mm);
  exposure.scale = exposure.spot.peak > 0 ? 3600 / exposure.spot.peak : 1;
  exposure.pedestal = 40;
  exposure.read_noise = 6;
  exposure.max_value = 4095;
  sim::CaptureGeometry geometry{kWidth, kHeight, 0, 0, 0, true};
  std::vector<std::byte> buffer(2 * kWidth * kHeight);
  sim::RenderCapture(geometry, kWidth, kHeight, exposure, buffer.data());

  auto frame = std::make_unique<TVCLFrame<int>>(kHeight, kWidth);
  VCLHeader& h = *frame->GetHeader();
  h.Flags = kFlagComplete;
  h.PixelBits = 12;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t at = 2 * (static_cast<std::size_t>(y) * kWidth + x);
      frame->GetRow(y)[x] = (std::to_integer<int>(buffer[at]) | std::to_integer<int>(buffer[at + 1]) << 8) * 128;
    }
  }
  return {std::move(frame), exposure.spot};
}

// A palette handle of the map's 256 entries.
inline HPALETTE PaletteOf(TPaletteMap& map) {
  const LogPal& record = *map.GetLogPalette();
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 256;
  std::copy(record.palPalEntry.begin(), record.palPalEntry.end(), logical->palPalEntry);
  return CreatePalette(logical);
}

}  // namespace components::display::bench_pictures
