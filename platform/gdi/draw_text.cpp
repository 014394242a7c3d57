// DrawText: lines, word breaks, prefixes, alignment and clipping in a rectangle.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/internal/text_render.h"
#include "platform/gdi/text.h"
#include "platform/win/kernel/last_error.h"

namespace {

using gdi::internal::FontFace;
using gdi::internal::TextRun;

// One line ready for drawing. `underline_at` is an index into `text` after the prefixes are gone,
// or -1 for no underline; there is room for one, so the last prefix in a line wins.
struct Line {
  std::string text;
  int underline_at = -1;
};

// Removes the "&" prefixes of a line: "&&" is "&", "&x" underlines x.
Line StripPrefixes(std::string_view raw) {
  Line line;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A lone "&" at the very end has nothing to mark and is kept as text.
    if (raw[i] == '&' && i + 1 < raw.size()) {
      ++i;
      // Taken before the letter is appended, so it is the letter's own index: "A&&B &C" becomes
      // "A&B C" with the underline at 4.
      if (raw[i] != '&') line.underline_at = static_cast<int>(line.text.size());
    }
    line.text += raw[i];
  }
  return line;
}

// Splits a paragraph into lines no wider than `width` at spaces; a word wider
// than the rectangle keeps a line of its own.
void BreakWords(const FontFace& face, std::string_view paragraph, int width, int tab_width,
                std::vector<std::string>& out) {
  std::string current;
  std::size_t i = 0;
  // Tells "no word yet" apart from an empty `current`. A leading space produces an empty first
  // word, and the flag makes the next word join it with a space, so the indent is kept.
  bool any = false;
  while (i < paragraph.size()) {
    const std::size_t space = paragraph.find(' ', i);
    const std::size_t end = space == std::string_view::npos ? paragraph.size() : space;
    const std::string_view word = paragraph.substr(i, end - i);
    std::string candidate = current.empty() && !any ? std::string(word) : current + " " + std::string(word);
    // The first word is never measured, which is why an overlong word stays whole. On a break, the
    // space before the moved word is dropped.
    if (any && gdi::internal::RunWidth(face, TextRun{candidate, tab_width}) > width) {
      out.push_back(current);
      candidate = std::string(word);
    }
    current = std::move(candidate);
    any = true;
    // Steps over one space only, so a double space yields an empty word and is rebuilt by the
    // join. A single trailing space ends the loop and disappears.
    i = end == paragraph.size() ? end : end + 1;
  }
  // Pushed even when empty, so a blank paragraph still takes up a line.
  out.push_back(current);
}

// The line with "..." in place of as much of the end of what comes before
// its last separator as it takes to fit `width` (all of it at most).
std::string PathEllipsis(const FontFace& face, const std::string& line, int width, int tab_width) {
  const auto fits = [&](const std::string& text) {
    return gdi::internal::RunWidth(face, TextRun{text, tab_width}) <= width;
  };
  if (fits(line)) return line;
  const std::size_t last = line.find_last_of("/\\");
  // The tail includes its separator: "C:\dir\file.txt" keeps "\file.txt" and shortens "C:\dir"
  // from its end. Without a separator the tail is empty and the whole line may be shortened.
  const std::string tail = last == std::string::npos ? std::string() : line.substr(last);
  std::string head = line.substr(0, line.size() - tail.size());
  while (!head.empty() && !fits(head + "..." + tail)) head.pop_back();
  // The head may be used up before the text fits; the dots and tail are then returned although
  // they are wider than `width`.
  return head + "..." + tail;
}

std::vector<std::string> SplitLines(const FontFace& face, std::string_view text, UINT format, int width,
                                    int tab_width) {
  std::vector<std::string> lines;
  // A single line is never split, so line breaks stay in the text and DT_WORDBREAK has no effect.
  if ((format & DT_SINGLELINE) != 0) {
    lines.emplace_back(text);
    return lines;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t newline = text.find('\n', start);
    std::string_view paragraph =
        text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    if ((format & DT_WORDBREAK) != 0) {
      BreakWords(face, paragraph, width, tab_width, lines);
    } else {
      lines.emplace_back(paragraph);
    }
    // The test comes after the push, so text ending in a newline gives a last empty line: "a\n"
    // makes two lines.
    if (newline == std::string_view::npos) break;
    start = newline + 1;
  }
  return lines;
}

// A dc with a mapping: the text laid out in device pixels, where the font's
// sizes are, then measured back.
int DrawTextMapped(HDC handle, gdi::internal::DeviceContext& dc, LPCSTR text, int length, RECT* rect, UINT format) {
  const gdi::internal::Mapping saved = dc.mapping;
  RECT device{saved.ToDeviceX(rect->left), saved.ToDeviceY(rect->top), saved.ToDeviceX(rect->right),
              saved.ToDeviceY(rect->bottom)};
  const std::shared_ptr<const gdi::internal::FontFace> face = dc.TextFace();
  if (!face) return 0;
  // Holds the DC's own font object while a temporary one carrying the face already found stands in
  // for it; both font and mapping are put back after the inner call.
  auto held = dc.font.object;
  auto scaled = std::make_shared<gdi::internal::FontObject>(held->logfont, face);
  dc.font.object = scaled;
  // The identity mapping must be in place before DrawTextA is called, or that call would come
  // straight back here without end.
  dc.mapping = gdi::internal::Mapping{};
  const int height = DrawTextA(handle, text, length, &device, format);
  dc.mapping = saved;
  dc.font.object = held;
  if ((format & DT_CALCRECT) != 0) {
    // Only right and bottom are written back, as DT_CALCRECT leaves the left and top corner where
    // the caller put it.
    rect->right = saved.ToLogicalX(device.right);
    rect->bottom = saved.ToLogicalY(device.bottom);
  }
  return saved.LogicalHeight(height);
}

// The lines from `top` down, each aligned in the rectangle and clipped to it
// unless DT_NOCLIP.
void PaintLines(gdi::internal::DeviceContext& dc, const FontFace& face, const std::vector<Line>& lines, int top,
                const RECT& rect, UINT format, int tab_width) {
  const int line_height = face.metrics().tmHeight;
  // Kept to be restored after drawing, including the case where the DC had no clip.
  const auto saved_clip = dc.clip();
  if ((format & DT_NOCLIP) == 0) {
    // Starting from the current clip means the rectangle can only narrow what the caller allowed.
    gdi::internal::RectList clip = saved_clip ? *saved_clip : gdi::internal::RectList(dc.DcArea());
    clip.IntersectWith(rect);
    dc.SetClip(std::move(clip));
  }
  int y = top;
  for (const Line& line : lines) {
    const TextRun run{line.text, tab_width, line.underline_at};
    const int width = gdi::internal::RunWidth(face, run);
    int x = rect.left;
    // DT_RIGHT wins if DT_CENTER is also set.
    if ((format & DT_RIGHT) != 0) {
      x = rect.right - width;
    } else if ((format & DT_CENTER) != 0) {
      // In a rectangle from 0 to 100, a width of 30 starts at 35. A width of 120 starts at -10, so
      // the overhang is equal on both sides.
      x = rect.left + (rect.right - rect.left - width) / 2;
    }
    gdi::internal::RenderRun(dc, face, x, y, run);
    y += line_height;
  }
  if ((format & DT_NOCLIP) == 0) dc.SetClip(saved_clip);
}

}  // namespace

int DrawTextA(HDC handle, LPCSTR text, int length, RECT* rect, UINT format) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (text == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!dc->mapping.Identity()) return DrawTextMapped(handle, *dc, text, length, rect, format);
  const auto face_ref = dc->TextFace();
  if (!face_ref) return 0;
  const FontFace& face = *face_ref;
  // A negative length means the text ends at its NUL; otherwise exactly `length` bytes are used
  // and no terminator is needed.
  const std::string_view all(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
  const int line_height = face.metrics().tmHeight;
  // A tab is eight average characters wide, with at least 1 per character so that the result
  // cannot be 0, the value that stands for unexpanded tabs.
  const int tab_width =
      (format & DT_EXPANDTABS) != 0 ? 8 * std::max(1, static_cast<int>(face.metrics().tmAveCharWidth)) : 0;
  const int box_width = rect->right - rect->left;

  std::vector<Line> lines;
  for (const std::string& raw : SplitLines(face, all, format, box_width, tab_width)) {
    Line line = (format & DT_NOPREFIX) != 0 ? Line{raw, -1} : StripPrefixes(raw);
    if ((format & DT_PATH_ELLIPSIS) != 0) {
      std::string shown = PathEllipsis(face, line.text, box_width, tab_width);
      // Shortening may remove or move the underlined letter, so its index is dropped with the old
      // text.
      if (shown != line.text) line = Line{std::move(shown), -1};
    }
    lines.push_back(std::move(line));
  }
  // SplitLines gives one empty line for empty text; clearing it makes the height 0.
  if (all.empty()) lines.clear();
  int widest = 0;
  for (const Line& line : lines)
    widest = std::max(widest, gdi::internal::RunWidth(face, TextRun{line.text, tab_width}));
  const int height = static_cast<int>(lines.size()) * line_height;

  // Measuring ends here, before anything is drawn.
  if ((format & DT_CALCRECT) != 0) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int top = rect->top;
  const bool single = (format & DT_SINGLELINE) != 0;
  // Vertical placement applies to single lines only, and DT_BOTTOM wins over DT_VCENTER.
  if (single && (format & DT_BOTTOM) != 0) {
    top = rect->bottom - height;
  } else if (single && (format & DT_VCENTER) != 0) {
    top = rect->top + (rect->bottom - rect->top - height) / 2;
  }
  PaintLines(*dc, face, lines, top, *rect, format, tab_width);
  // For a vertically placed line the result runs from the rectangle's top to the bottom of the
  // text. With a rectangle from 10 to 50 and a height of 16, a centred line has top 22 and returns
  // 22 + 16 - 10 = 28.
  return (single && (format & (DT_VCENTER | DT_BOTTOM)) != 0) ? top + height - rect->top : height;
}
