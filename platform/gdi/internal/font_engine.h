// FreeType behind the fonts: maps a LOGFONT to a DejaVu file and pixel size,
// keeps one FontFace per (file, size) and caches its rendered glyphs. Text is
// code page 1252 bytes throughout; the byte becomes a Unicode code point only
// here, when the glyph is looked up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/text.h"

namespace gdi::internal {

// The font file a LOGFONT maps to (see text.h for the rule).
std::string FontFileFor(const LOGFONTA& font);

struct Glyph {
  int left = 0;  // pixels from the pen position to the bitmap's left edge
  int top = 0;   // pixels from the baseline up to the bitmap's top row
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> coverage;  // width x rows, 0..255 (0 or 255 when not anti-aliased)
};

class FontFace {
 public:
  // The face for a LOGFONT, shared with every font of the same file and size;
  // null when the file cannot be loaded.
  static std::shared_ptr<const FontFace> Open(const LOGFONTA& font);
  ~FontFace();

  // Metrics without the per-font flags (italic, underline, ... come from the
  // LOGFONT).
  const TEXTMETRICA& metrics() const { return metrics_; }
  int Advance(std::uint8_t byte) const { return advances_[byte]; }
  int TextWidth(std::string_view text) const;
  int underline_offset() const { return underline_offset_; }  // pixels below the baseline
  int line_thickness() const { return line_thickness_; }
  int strikeout_offset() const { return strikeout_offset_; }  // pixels above the baseline

  // The rendered glyph of a byte, made on first use and kept.
  const Glyph& GlyphOf(std::uint8_t byte, bool antialiased) const;

 private:
  struct Impl;
  explicit FontFace(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
  TEXTMETRICA metrics_{};
  std::array<int, 256> advances_{};
  int underline_offset_ = 1;
  int line_thickness_ = 1;
  int strikeout_offset_ = 3;
  mutable std::array<std::unique_ptr<Glyph>, 256> mono_;
  mutable std::array<std::unique_ptr<Glyph>, 256> grey_;
};

}  // namespace gdi::internal
