// TextOut and the glyph drawing behind it.
#include <algorithm>
#include <cstring>

#include "platform/gdi/internal/painter.h"
#include "platform/gdi/internal/text_render.h"
#include "platform/gdi/surface32.h"
#include "platform/gdi/text.h"
#include "platform/win/kernel/last_error.h"

namespace gdi::internal {
namespace {

// Glyph pixels of one font onto a surface of pixel type P: 8-bit surfaces take
// the text index where coverage is at least half, 32-bit ones blend.
template <class P>
void PutGlyph(Surface& surface, const RectList& clip, const Glyph& g, int left, int top, std::uint32_t pixel) {
  // When the clip is one rectangle its bounds are the clip itself, so the bounds test is enough
  // and Contains is asked per pixel only for clips of another shape.
  const RECT bounds = clip.Bounds();
  const bool single = clip.rects().size() == 1;
  const int r = (pixel >> 16) & 0xFF, gr = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  for (int gy = 0; gy < g.rows; ++gy) {
    const int y = top + gy;
    // Rows outside the bounds are dropped before Row(y) is called, so no row pointer is taken for
    // them.
    if (y < bounds.top || y >= bounds.bottom) continue;
    P* row = reinterpret_cast<P*>(surface.Row(y));
    // Coverage is packed one byte per pixel with no row padding: in a glyph 7 wide, row 2 starts
    // at byte 14.
    const std::uint8_t* cover = g.coverage.data() + static_cast<std::size_t>(gy) * static_cast<std::size_t>(g.width);
    for (int gx = 0; gx < g.width; ++gx) {
      const int a = cover[gx];
      if (a == 0) continue;
      const int x = left + gx;
      if (x < bounds.left || x >= bounds.right || (!single && !clip.Contains(x, y))) continue;
      if constexpr (sizeof(P) == 1) {
        if (a >= 128) row[x] = static_cast<P>(pixel);
      } else {
        const std::uint32_t d = row[x];
        auto mix = [a](int fg, int bg) { return static_cast<std::uint32_t>(bg + ((fg - bg) * a + 127) / 255); };
        // Only the low 24 bits are rebuilt; the top byte of a blended pixel becomes zero.
        row[x] = (mix(r, (d >> 16) & 0xFF) << 16) | (mix(gr, (d >> 8) & 0xFF) << 8) | mix(b, d & 0xFF);
      }
    }
  }
}

}  // namespace

// Adds up advances from 0 in device pixels. RenderRun moves its pen by the same rules, so a change
// to tabs or advances here must be made there too, or the background box and underline no longer
// fit the glyphs.
int RunWidth(const FontFace& face, const TextRun& run) {
  int x = 0;
  for (std::size_t i = 0; i < run.text.size(); ++i) {
    if (run.tab_width > 0 && run.text[i] == '\t') {
      // A tab always moves on, even from a stop: with stops every 40, x = 35 goes to 40 and x = 40
      // goes to 80.
      x = (x / run.tab_width + 1) * run.tab_width;
    } else {
      // The cast keeps characters above 127 from turning into negative values where char is
      // signed.
      x += face.Advance(static_cast<std::uint8_t>(run.text[i]));
    }
  }
  return x;
}

// Takes x and top in device pixels before the DC origin is added. It draws back to front:
// background box, glyphs, then the lines.
void RenderRun(DeviceContext& dc, const FontFace& face, int x, int top, const TextRun& run) {
  const FontObject& font = *dc.font.object;
  if (dc.surface() == nullptr) return;
  const TEXTMETRICA& tm = face.metrics();
  const int width = RunWidth(face, run);
  const int sx = x + dc.origin().x, st = top + dc.origin().y;
  const int baseline = st + tm.tmAscent;
  Surface& surface = *dc.surface();
  // The box must come before the glyphs, since it would cover them. In any other background mode
  // the old pixels stay and the text goes over them.
  if (dc.bk_mode == OPAQUE) {
    Painter box(surface, dc.effective_clip());
    box.Use(dc.PixelOf(dc.bk_colour), R2_COPYPEN);
    box.Fill(RECT{sx, st, sx + width, st + tm.tmHeight});
  }
  const std::uint32_t pixel = dc.PixelOf(dc.text_colour);
  const bool indexed = surface.format() == PixelFormat::kIndexed8;
  Painter lines(surface, dc.effective_clip());
  lines.Use(pixel, R2_COPYPEN);
  const int underline_y = baseline + face.underline_offset();
  int pen = sx;
  for (std::size_t i = 0; i < run.text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(run.text[i]);
    if (run.tab_width > 0 && byte == '\t') {
      // Stops count from the start of the run, not from the surface edge: with sx = 100, stops
      // every 40 and the pen at 135, the pen goes to 140.
      pen = sx + ((pen - sx) / run.tab_width + 1) * run.tab_width;
      continue;
    }
    const Glyph& g = face.GlyphOf(byte, !indexed);
    if (indexed) {
      PutGlyph<std::uint8_t>(surface, dc.effective_clip(), g, pen + g.left, baseline - g.top, pixel);
    } else {
      PutGlyph<std::uint32_t>(surface, dc.effective_clip(), g, pen + g.left, baseline - g.top, pixel);
    }
    const int advance = face.Advance(byte);
    // Underlines one character over its own advance. An underline_at that matches no index draws
    // nothing, and a tab never gets here.
    if (static_cast<int>(i) == run.underline_at) {
      lines.Fill(RECT{pen, underline_y, pen + advance, underline_y + face.line_thickness()});
    }
    pen += advance;
  }
  if (font.logfont.lfUnderline != 0) {
    lines.Fill(RECT{sx, underline_y, sx + width, underline_y + face.line_thickness()});
  }
  if (font.logfont.lfStrikeOut != 0) {
    // The strikeout offset is measured up from the baseline, while the underline offset is added
    // downwards.
    const int y = baseline - face.strikeout_offset();
    lines.Fill(RECT{sx, y, sx + width, y + face.line_thickness()});
  }
}

}  // namespace gdi::internal

BOOL TextOutA(HDC handle, int x, int y, LPCSTR text, int length) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A length of 0 is accepted. The length alone ends the text, so no terminating null is needed.
  if (text == nullptr || length < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::shared_ptr<const gdi::internal::FontFace> face = dc->TextFace();
  // Without a face the call still succeeds, but draws nothing and leaves the current position
  // alone.
  if (!face) return TRUE;
  const gdi::internal::TextRun run{std::string_view(text, static_cast<std::size_t>(length))};
  const int width = gdi::internal::RunWidth(*face, run);  // device pixels
  const TEXTMETRICA& tm = face->metrics();
  const bool update = (dc->text_align & TA_UPDATECP) != 0;
  // With TA_UPDATECP the current position replaces the caller's x and y.
  if (update) {
    x = dc->position.x;
    y = dc->position.y;
  }
  // The alignment is worked out in device pixels, where the font's sizes are.
  const gdi::internal::Mapping& m = dc->mapping;
  const int dx = m.Identity() ? x : m.ToDeviceX(x);
  const int dy = m.Identity() ? y : m.ToDeviceY(y);
  int left = dx;
  // TA_CENTER (6) contains the bit of TA_RIGHT (2), so it serves as the mask for the whole
  // horizontal field; testing single bits would take centred text for right-aligned.
  switch (dc->text_align & TA_CENTER) {
    case TA_RIGHT:
      left = dx - width;
      break;
    case TA_CENTER:
      left = dx - width / 2;
      break;
    default:
      break;
  }
  int top = dy;
  // TA_BASELINE (24) likewise masks the vertical field and contains TA_BOTTOM (8).
  switch (dc->text_align & TA_BASELINE) {
    case TA_BOTTOM:
      top = dy - tm.tmHeight;
      break;
    case TA_BASELINE:
      top = dy - tm.tmAscent;
      break;
    default:
      break;
  }
  gdi::internal::RenderRun(*dc, *face, left, top, run);
  if (update) {
    // The position is kept in logical units, so the device width is converted back before it is
    // added. Right-aligned text moves the position left, and centred text leaves it as it was.
    const int logical_width = m.Identity() ? width : m.LogicalWidth(width);
    const UINT horizontal = dc->text_align & TA_CENTER;
    if (horizontal == TA_LEFT) dc->position.x = x + logical_width;
    if (horizontal == TA_RIGHT) dc->position.x = x - logical_width;
  }
  return TRUE;
}
