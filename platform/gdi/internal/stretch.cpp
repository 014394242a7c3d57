/*
 * Copies a rectangle of one surface onto another with scaling, mirroring and a raster operation,
 * taking one source pixel per destination pixel. Stretch normalises the rectangles and builds a
 * Plan: index tables from MapAxis and the part of the destination that ValidRange finds to have
 * source pixels. It intersects that part with the clip rectangles and hands the pieces to RunArea,
 * which picks a pixel conversion for the two formats and starts RunRows. There Gather fetches and
 * converts a row, and Combine merges it with the old pixels unless the operation is SRCCOPY. A
 * surface stretched onto itself is read from a Snapshot.
 */
#include "platform/gdi/internal/stretch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/surface32.h"
#include "platform/gdi/surface8.h"

namespace gdi::internal {
namespace {

constexpr std::uint32_t kColourBits = 0x00FFFFFF;

struct Identity8 {
  std::uint8_t operator()(std::uint8_t v) const { return v; }
};
// Clears the top byte, so whatever the source holds there does not reach the destination.
struct Colour32 {
  std::uint32_t operator()(std::uint32_t v) const { return v & kColourBits; }
};
// A byte cannot exceed 255, so the 256-entry table needs no range check. The table is borrowed and
// must outlive the conversion.
struct IndexToColour {
  const std::array<std::uint32_t, 256>* table;
  std::uint32_t operator()(std::uint8_t v) const { return (*table)[v]; }
};
struct ColourToIndex {
  const Surface8* dest;
  std::uint8_t operator()(std::uint32_t v) const { return dest->NearestIndex(ColourOfRgb32(v)); }
  // Swaps the red and blue ends, as COLORREF keeps red in the low byte: 0x00FF8000 becomes
  // 0x000080FF.
  static COLORREF ColourOfRgb32(std::uint32_t v) { return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16); }
};

// The pixels in s already have the destination's format, so on 8-bit surfaces the operations work
// on palette indexes, not on colours.
template <class D>
void Combine(D* d, const D* s, int n, DWORD rop, D mask) {
  switch (rop) {
    case SRCPAINT:
      for (int i = 0; i < n; ++i) d[i] = static_cast<D>(d[i] | s[i]);
      break;
    case SRCAND:
      for (int i = 0; i < n; ++i) d[i] = static_cast<D>(d[i] & s[i]);
      break;
    case SRCINVERT:
      for (int i = 0; i < n; ++i) d[i] = static_cast<D>(d[i] ^ s[i]);
      break;
    case NOTSRCCOPY:
      // Inversion sets the unused top byte of a 32-bit pixel and the mask clears it: ~0x00FF0000
      // is 0xFF00FFFF and becomes 0x0000FFFF.
      for (int i = 0; i < n; ++i) d[i] = static_cast<D>(~s[i] & mask);
      break;
    // An operation without a case above ends up as a plain copy.
    default:
      std::memcpy(d, s, static_cast<std::size_t>(n) * sizeof(D));
      break;
  }
}

// One row through the column table. The pointers never overlap; saying so
// lets the compiler keep the column indexes in registers across the byte
// stores instead of reloading them after each one.
template <class S, class D, class Convert>
void Gather(const S* __restrict src, const int* __restrict columns, int n, D* __restrict out, Convert convert) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const int c0 = columns[i], c1 = columns[i + 1], c2 = columns[i + 2], c3 = columns[i + 3];
    out[i] = convert(src[c0]);
    out[i + 1] = convert(src[c1]);
    out[i + 2] = convert(src[c2]);
    out[i + 3] = convert(src[c3]);
  }
  for (; i < n; ++i) out[i] = convert(src[columns[i]]);
}

struct Plan {
  std::vector<int> columns;  // source column per destination column, from dest.left
  std::vector<int> rows;     // source row per destination row, from dest.top
  RECT dest;                 // normalised destination, surface pixels
  RECT valid;                // the part whose source pixels exist
};

template <class S, class D, class Convert>
void RunRows(const Surface& source, Surface& dest, const Plan& plan, const RECT& area, DWORD rop, Convert convert) {
  // The tables start at plan.dest.left, but the area may start further right: with dest.left 10
  // and area.left 14, the first column used is entry 4.
  const int x0 = area.left - plan.dest.left;
  const int n = area.right - area.left;
  const int* columns = plan.columns.data() + x0;
  std::vector<D> scratch(rop == SRCCOPY ? 0 : static_cast<std::size_t>(n));
  const D mask = static_cast<D>(sizeof(D) == 1 ? 0xFF : kColourBits);
  for (int y = area.top; y < area.bottom; ++y) {
    const S* src = reinterpret_cast<const S*>(source.Row(plan.rows[static_cast<std::size_t>(y - plan.dest.top)]));
    D* out = reinterpret_cast<D*>(dest.Row(y)) + area.left;
    // SRCCOPY does not need the old pixels and converts straight into the row; the others need the
    // converted row beside the old one.
    D* gather = rop == SRCCOPY ? out : scratch.data();
    Gather(src, columns, n, gather, convert);
    if (rop != SRCCOPY) Combine(out, gather, n, rop, mask);
  }
}

void RunArea(const Surface& source, Surface& dest, const Plan& plan, const RECT& area, DWORD rop) {
  const bool s8 = source.format() == PixelFormat::kIndexed8;
  const bool d8 = dest.format() == PixelFormat::kIndexed8;
  if (s8 && d8) {
    RunRows<std::uint8_t, std::uint8_t>(source, dest, plan, area, rop, Identity8{});
  } else if (s8) {
    const auto& indexed = static_cast<const Surface8&>(source);
    std::array<std::uint32_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = Surface32::Pack(indexed.ColourOfPixel(i));
    RunRows<std::uint8_t, std::uint32_t>(source, dest, plan, area, rop, IndexToColour{&table});
  } else if (d8) {
    RunRows<std::uint32_t, std::uint8_t>(source, dest, plan, area, rop,
                                         ColourToIndex{&static_cast<const Surface8&>(dest)});
  } else {
    RunRows<std::uint32_t, std::uint32_t>(source, dest, plan, area, rop, Colour32{});
  }
}

// Destination indexes [first, last) whose mapped source index lies in [0, limit).
void ValidRange(const std::vector<int>& map, int limit, int& first, int& last) {
  first = 0;
  while (first < static_cast<int>(map.size()) && (map[first] < 0 || map[first] >= limit)) ++first;
  // The mapping runs in one direction, so the valid indexes form a single block. With none, first
  // and last both equal the map size and the range is empty.
  last = first;
  while (last < static_cast<int>(map.size()) && map[last] >= 0 && map[last] < limit) ++last;
}

// A private copy of a surface, for a blit whose source is its own destination.
std::shared_ptr<Surface> Snapshot(const Surface& s) {
  std::shared_ptr<Surface> copy;
  if (s.format() == PixelFormat::kIndexed8) {
    const auto& indexed = static_cast<const Surface8&>(s);
    auto c = Surface8::Create(s.width(), s.height(), RowOrder::kTopDown, indexed.colour_count());
    // The pixels are copied as raw indexes, so the copy needs the same colour table to give the
    // same colours.
    c->SetColours(0, indexed.colour_count(), indexed.colour_table().data());
    copy = std::move(c);
  } else {
    copy = Surface32::Create(s.width(), s.height(), RowOrder::kTopDown);
  }
  for (int y = 0; y < s.height(); ++y) std::memcpy(copy->Row(y), s.Row(y), static_cast<std::size_t>(s.stride()));
  return copy;
}

}  // namespace

void MapAxis(int source_start, int source_count, int dest_count, bool mirror, int* out) {
  const std::int64_t sw = source_count, dw = dest_count;
  for (int i = 0; i < dest_count; ++i) {
    // Samples at the centre of the destination pixel: 4 source pixels onto 2 give 1 and 3, and 2
    // onto 4 give 0, 0, 1, 1. The result stays below source_count, and 64 bits keep the product
    // from overflowing.
    const auto k = static_cast<int>(((2 * static_cast<std::int64_t>(i) + 1) * sw) / (2 * dw));
    out[i] = mirror ? source_start + source_count - 1 - k : source_start + k;
  }
}

bool RopUsesSource(DWORD rop) { return rop != PATCOPY && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS; }

bool SourceRopKnown(DWORD rop) {
  return rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT || rop == NOTSRCCOPY;
}

void Stretch(const Surface& source, Surface& dest, const StretchRequest& request, const RectList& clip) {
  const RECT& d = request.dest;
  const RECT& s = request.source;
  const int dw = std::abs(d.right - d.left), dh = std::abs(d.bottom - d.top);
  const int sw = std::abs(s.right - s.left), sh = std::abs(s.bottom - s.top);
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  // A reversed extent starts at its first pixel and runs backwards: from x
  // with width -w it covers x, x - 1, ..., x - w + 1.
  auto first = [](LONG from, LONG to) { return to < from ? to + 1 : from; };
  Plan plan;
  // A span from 10 to 6 covers pixels 7 to 10, so its normalised start is 7.
  plan.dest = RECT{first(d.left, d.right), first(d.top, d.bottom), 0, 0};
  plan.dest.right = plan.dest.left + dw;
  plan.dest.bottom = plan.dest.top + dh;
  // Reversing both source and destination cancels out; the axis is mirrored when exactly one of
  // them runs backwards.
  const bool mirror_x = (d.right < d.left) != (s.right < s.left);
  const bool mirror_y = (d.bottom < d.top) != (s.bottom < s.top);
  plan.columns.resize(static_cast<std::size_t>(dw));
  plan.rows.resize(static_cast<std::size_t>(dh));
  MapAxis(first(s.left, s.right), sw, dw, mirror_x, plan.columns.data());
  MapAxis(first(s.top, s.bottom), sh, dh, mirror_y, plan.rows.data());
  int x_first, x_last, y_first, y_last;
  ValidRange(plan.columns, source.width(), x_first, x_last);
  ValidRange(plan.rows, source.height(), y_first, y_last);
  plan.valid = RECT{plan.dest.left + x_first, plan.dest.top + y_first, plan.dest.left + x_last, plan.dest.top + y_last};

  std::shared_ptr<Surface> snapshot;
  const Surface* from = &source;
  // Without the copy, rows already written could be read again as source for later rows.
  if (&source == &dest) {
    snapshot = Snapshot(source);
    from = snapshot.get();
  }
  for (const RECT& c : clip.rects()) {
    // plan.valid keeps the table lookups inside the source. The clip rectangles must keep the area
    // inside the destination, as its size is not checked here.
    const RECT area = IntersectRects(c, plan.valid);
    if (IsEmptyRect(area)) continue;
    RunArea(*from, dest, plan, area, request.rop);
  }
}

}  // namespace gdi::internal
