/*
 * Keeps the colour table of an 8-bit surface and translates between indices and RGB colours. Index
 * to colour is a plain table read; colour to index is a search for the closest entry, remembered
 * per colour in a cache. The cache is valid for the current table only, so SetColours empties it
 * whenever it changes entries.
 */
#include "platform/gdi/surface8.h"

#include <algorithm>

#include "platform/gdi/colour.h"

namespace gdi {

std::shared_ptr<Surface8> Surface8::Create(int width, int height, RowOrder order, int colour_count) {
  return std::shared_ptr<Surface8>(new Surface8(width, height, order, colour_count));
}

std::unique_ptr<Surface8> Surface8::Borrow(int width, int height, RowOrder order, const std::uint8_t* memory,
                                           int colour_count) {
  // Borrowed sources are only ever read.
  return std::unique_ptr<Surface8>(new Surface8(width, height, order, const_cast<std::uint8_t*>(memory), colour_count));
}

Surface8::Surface8(int width, int height, RowOrder order, int colour_count)
    : Surface(PixelFormat::kIndexed8, width, height, order), colour_count_(std::clamp(colour_count, 1, 256)) {}

Surface8::Surface8(int width, int height, RowOrder order, std::uint8_t* memory, int colour_count)
    : Surface(PixelFormat::kIndexed8, width, height, order, memory), colour_count_(std::clamp(colour_count, 1, 256)) {}

int Surface8::SetColours(int start, int count, const RGBQUAD* colours) {
  if (start < 0 || start >= colour_count_ || count <= 0) return 0;
  // Entries past the table's end are dropped: with 256 colours, start 250 and count 10 store 6,
  // and 6 is returned.
  const int n = std::min(count, colour_count_ - start);
  std::copy(colours, colours + n, table_.begin() + start);
  nearest_cache_.clear();
  return n;
}

std::uint8_t Surface8::NearestIndex(COLORREF rgb) const {
  // The top byte is cleared so that colours differing only there share one cache entry.
  rgb &= 0x00FFFFFF;
  if (auto it = nearest_cache_.find(rgb); it != nearest_cache_.end()) return it->second;
  const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  int best = 0;
  // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so entry 0 is taken as the
  // first candidate.
  int best_distance = 1 << 30;
  for (int i = 0; i < colour_count_; ++i) {
    const RGBQUAD& c = table_[static_cast<std::size_t>(i)];
    const int dr = c.rgbRed - r, dg = c.rgbGreen - g, db = c.rgbBlue - b;
    const int distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index when several entries are equally close,
    // duplicates included.
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
      if (distance == 0) break;
    }
  }
  // A surface sees few distinct colours (pens, text, blit sources); the cache
  // is bounded anyway so a photo-like 32-bit source cannot grow it without end.
  if (nearest_cache_.size() >= 65536) nearest_cache_.clear();
  // Added after the size check, so the newest answer is kept even when the cache has just been
  // emptied.
  nearest_cache_.emplace(rgb, static_cast<std::uint8_t>(best));
  return static_cast<std::uint8_t>(best);
}

COLORREF Surface8::ColourOfPixel(std::uint32_t pixel) const {
  const RGBQUAD& c = table_[pixel & 0xFF];
  return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

}  // namespace gdi
