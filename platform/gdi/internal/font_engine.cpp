/*
 * Turns a LOGFONT into a loaded FreeType face with GDI-style metrics and serves rendered glyphs
 * from it. Open picks a file through FontFileFor, fixes the pixel size, and fills metrics,
 * advances and glyph indices before the face enters the engine's map; after that only the glyph
 * caches change. GlyphOf fills those caches on demand. Open and GlyphOf share the engine mutex,
 * while TextWidth reads finished data without a lock. The map holds strong references and is not
 * trimmed, so an opened face stays loaded.
 */
#include "platform/gdi/internal/font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <strings.h>
#include <utility>

#include "platform/gdi/cp1252.h"

namespace gdi::internal {
namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr int kDefaultCharHeight = 11;  // pixels, for a LOGFONT height of 0

// One FreeType library for the process; FreeType objects are not thread-safe,
// so every FreeType call runs under this lock.
struct Engine {
  std::mutex mutex;
  FT_Library library = nullptr;
  std::map<std::pair<std::string, int>, std::shared_ptr<const FontFace>> faces;
};

Engine& TheEngine() {
  static Engine* engine = [] {
    auto* e = new Engine;  // lives until exit: fonts may be used during static teardown
    // A failed init leaves the library null, which Open answers with a null face.
    if (FT_Init_FreeType(&e->library) != 0) e->library = nullptr;
    return e;
  }();
  return *engine;
}

bool NameIn(const char* name, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return strcasecmp(name, n) == 0; });
}

// Rounds to the nearest pixel: 1000 units at 13 pixels per em of 2000 units is 6.5, giving 7.
int ScaleFontUnits(int font_units, int ppem, int units_per_em) {
  return static_cast<int>(std::lround(static_cast<double>(font_units) * ppem / units_per_em));
}

}  // namespace

struct FontFace::Impl {
  FT_Face face = nullptr;
  // Filled by Open for each code page 1252 byte, so GlyphOf needs no character lookup.
  std::array<FT_UInt, 256> glyph_index{};
  ~Impl() {
    if (face != nullptr) FT_Done_Face(face);
  }
};

std::string FontFileFor(const LOGFONTA& font) {
  // The extra byte keeps the name terminated even when lfFaceName fills its whole array.
  char name[LF_FACESIZE + 1] = {};
  std::copy_n(font.lfFaceName, LF_FACESIZE, name);
  const bool mono = (font.lfPitchAndFamily & 0x03) == FIXED_PITCH ||
                    NameIn(name, {"Courier New", "Courier", "Lucida Console", "Fixedsys", "Terminal", "Consolas",
                                  "DejaVu Sans Mono"});
  // The family bits count only when no name is given; an unlisted name without fixed pitch ends up
  // as sans.
  const bool serif = !mono && (NameIn(name, {"Times New Roman", "Times", "MS Serif", "Georgia", "DejaVu Serif"}) ||
                               (name[0] == '\0' && (font.lfPitchAndFamily & 0xF0) == FF_ROMAN));
  const bool bold = font.lfWeight >= 600;
  const bool italic = font.lfItalic != 0;
  const std::string family = mono ? "DejaVuSansMono" : serif ? "DejaVuSerif" : "DejaVuSans";
  const std::string slant = serif ? "Italic" : "Oblique";
  // Only the upright files are sure to be installed; fall back to them.
  std::vector<std::string> candidates;
  // Best match first, with slant preferred to weight: a bold italic serif font tries
  // DejaVuSerif-BoldItalic, -Italic, -Bold, then DejaVuSerif.
  if (bold && italic) candidates.push_back(family + "-Bold" + slant);
  if (italic) candidates.push_back(family + "-" + slant);
  if (bold) candidates.push_back(family + "-Bold");
  candidates.push_back(family);
  for (const std::string& c : candidates) {
    std::string path = kFontDir + c + ".ttf";
    std::error_code error;
    if (std::filesystem::exists(path, error)) return path;
  }
  // Nothing was found, so Open will fail on this path and name it in its message.
  return kFontDir + family + ".ttf";
}

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
FontFace::~FontFace() = default;

std::shared_ptr<const FontFace> FontFace::Open(const LOGFONTA& font) {
  const std::string path = FontFileFor(font);
  // Height 0 becomes -11, an em size, and so shares the cache entry of an explicit -11.
  const int height = font.lfHeight == 0 ? -kDefaultCharHeight : font.lfHeight;
  Engine& engine = TheEngine();
  std::lock_guard lock(engine.mutex);
  if (auto it = engine.faces.find({path, height}); it != engine.faces.end()) return it->second;
  if (engine.library == nullptr) return nullptr;

  auto impl = std::make_unique<Impl>();
  if (FT_New_Face(engine.library, path.c_str(), 0, &impl->face) != 0) {
    // Keeps the Impl destructor from closing a face that was not opened.
    impl->face = nullptr;
    std::fprintf(stderr, "gdi: cannot load font file %s\n", path.c_str());
    return nullptr;
  }
  FT_Face face = impl->face;
  const int upem = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const int win_ascent = os2 != nullptr ? os2->usWinAscent : face->ascender;
  // FreeType's descender is negative below the baseline, while usWinDescent is a positive
  // distance.
  const int win_descent = os2 != nullptr ? os2->usWinDescent : -face->descender;
  // A negative height is the em size; a positive one is the whole cell.
  const int ppem =
      height < 0
          ? -height
          : std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * upem / (win_ascent + win_descent))));
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));

  // make_shared cannot reach the private constructor.
  std::shared_ptr<FontFace> result(new FontFace(std::move(impl)));
  TEXTMETRICA& tm = result->metrics_;
  tm.tmAscent = ScaleFontUnits(win_ascent, ppem, upem);
  // For a cell height the descent takes the remainder, so rounding cannot change the total. With
  // ascent 1900, descent 500 and an em of 2000, height 16 gives 13 pixels per em and ascent 12;
  // scaling the descent would give 3 and a cell of 15, the remainder gives 4.
  tm.tmDescent = height > 0 ? height - tm.tmAscent : ScaleFontUnits(win_descent, ppem, upem);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = tm.tmHeight - ppem;
  tm.tmExternalLeading = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;

  int max_advance = 0;
  for (int b = 0; b < 256; ++b) {
    const FT_UInt index = FT_Get_Char_Index(face, UnicodeOfCp1252(static_cast<std::uint8_t>(b)));
    result->impl_->glyph_index[static_cast<std::size_t>(b)] = index;
    int advance = 0;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
      // Unhinted advances, rounded once, so widths do not depend on how the
      // glyphs are rendered.
      advance = static_cast<int>((face->glyph->linearHoriAdvance + 0x8000) >> 16);
    }
    result->advances_[static_cast<std::size_t>(b)] = advance;
    if (b >= 0x20) max_advance = std::max(max_advance, advance);
  }
  tm.tmMaxCharWidth = max_advance;
  tm.tmAveCharWidth = os2 != nullptr ? ScaleFontUnits(os2->xAvgCharWidth, ppem, upem) : result->advances_['x'];
  const bool fixed = FT_IS_FIXED_WIDTH(face);
  // TMPF_FIXED_PITCH (1) is set for variable pitch; vector and TrueType bits.
  tm.tmPitchAndFamily = static_cast<BYTE>((fixed ? 0x00 : 0x01) | 0x06 | (fixed ? FF_MODERN : FF_SWISS));
  // FreeType counts the underline position upwards, hence the sign change; the minimum of 1 keeps
  // the line off the baseline.
  result->underline_offset_ = std::max(1, ScaleFontUnits(-face->underline_position, ppem, upem));
  result->line_thickness_ = std::max(1, ScaleFontUnits(face->underline_thickness, ppem, upem));
  result->strikeout_offset_ =
      os2 != nullptr ? ScaleFontUnits(os2->yStrikeoutPosition, ppem, upem) : std::max(1, tm.tmAscent / 3);

  engine.faces.emplace(std::make_pair(path, height), result);
  return result;
}

int FontFace::TextWidth(std::string_view text) const {
  int width = 0;
  // The cast keeps bytes from 0x80 up from becoming negative indices where char is signed.
  for (char c : text) width += advances_[static_cast<std::uint8_t>(c)];
  return width;
}

const Glyph& FontFace::GlyphOf(std::uint8_t byte, bool antialiased) const {
  Engine& engine = TheEngine();
  std::lock_guard lock(engine.mutex);
  // Each glyph has its own allocation and a filled slot is not replaced, so the returned reference
  // stays valid as long as the face.
  std::unique_ptr<Glyph>& slot = (antialiased ? grey_ : mono_)[byte];
  if (slot) return *slot;
  slot = std::make_unique<Glyph>();
  FT_Face face = impl_->face;
  const FT_Int32 load = antialiased ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO;
  if (FT_Load_Glyph(face, impl_->glyph_index[byte], load) != 0 ||
      FT_Render_Glyph(face->glyph, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) {
    // The empty glyph stays in the slot, so a failure is not retried and draws as zero width and
    // rows.
    return *slot;
  }
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  Glyph& g = *slot;
  g.left = face->glyph->bitmap_left;
  g.top = face->glyph->bitmap_top;
  g.width = static_cast<int>(bitmap.width);
  g.rows = static_cast<int>(bitmap.rows);
  g.coverage.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows), 0);
  for (int y = 0; y < g.rows; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::uint8_t* out = g.coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width);
    for (int x = 0; x < g.width; ++x) {
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Mono rows pack eight pixels to a byte, leftmost in the high bit: x = 10 tests 0x20 in
        // byte 1.
        out[x] = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
      } else {
        out[x] = row[x];
      }
    }
  }
  return g;
}

}  // namespace gdi::internal
