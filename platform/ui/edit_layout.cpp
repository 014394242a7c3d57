// Where an edit control's text sits: the font's widths, the caret's place,
// the sideways scroll and a memo's rows and scroll bar, and the painting.
#include "platform/ui/internal/edit_control.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gdi/device_context.h"
#include "platform/gdi/region.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/ui/caret.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/ui/scroll_bar.h"
#include "platform/win/paint.h"
#include "platform/win/rect.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace ui::internal {

// Turns positions in the text into pixels and back, and draws the control from the same figures.
// It all rests on widths_ and cell_height_, so the font has to be measured first. Painting, caret
// and mouse hits share Origin and LineAround, which keeps them agreed on where a line starts. The
// scroll state is scroll_, in pixels sideways, and top_line_, the first row shown. Repaint moves
// both to follow the caret, while ScrollRows moves top_line_ alone.
void Edit::MeasureFont() {
  const HDC dc = CreateCompatibleDC(nullptr);
  {
    // The inner block ends this object's life before DeleteDC destroys the device context it
    // refers to.
    Selected font(dc, Font());
    for (int c = 0; c < 256; ++c) {
      const char ch = static_cast<char>(c);
      SIZE size{};
      GetTextExtentPoint32A(dc, &ch, 1, &size);
      widths_[static_cast<std::size_t>(c)] = size.cx;
    }
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    cell_height_ = metrics.tmHeight;
  }
  DeleteDC(dc);
}

int Edit::Width(std::string_view text) const {
  int width = 0;
  // Where char is signed, a byte such as 0xE9 would be a negative index without the cast.
  for (char c : text) width += widths_[static_cast<unsigned char>(c)];
  return width;
}

RECT Edit::TextRect() const {
  RECT client;
  GetClientRect(hwnd(), &client);
  InflateRect(&client, -kMargin, 0);
  return client;
}

int Edit::Origin(int width) const {
  const RECT rect = TextRect();
  const int room = rect.right - rect.left;
  // Centred and right-aligned text only move while the text fits.
  if (width < room) {
    if ((Style() & ES_RIGHT) == ES_RIGHT) return rect.right - width;
    if (Style() & ES_CENTER) return rect.left + (room - width) / 2;
  }
  return rect.left - scroll_;
}

std::pair<std::size_t, std::size_t> Edit::LineAround(std::string_view shown, std::size_t index) const {
  if (!MultiLine()) return {0, shown.size()};
  return {LineStart(shown, index), LineEnd(shown, index)};
}

// Indexes into text_ are used on the string from Shown as well, so the two must match in length,
// character for character.
int Edit::XOf(std::size_t index) const {
  const std::string shown = Shown();
  const auto [start, end] = LineAround(shown, index);
  const std::string_view line = std::string_view(shown).substr(start, end - start);
  // An index beyond the line's end, such as one between '\r' and '\n', counts as the end.
  return Origin(Width(line)) + Width(line.substr(0, std::min(index, end) - start));
}

int Edit::YOf(std::size_t index) const {
  if (MultiLine()) {
    const auto line = static_cast<int>(LineNumber(text_.text(), index)) - static_cast<int>(top_line_);
    return TextRect().top + line * cell_height_;
  }
  RECT client;
  GetClientRect(hwnd(), &client);
  return (client.bottom - cell_height_) / 2;
}

// Walks the line from its left edge and returns the index of the gap nearest to x; beyond the last
// character that is the line's end.
std::size_t Edit::IndexOnLine(std::size_t line, int x) const {
  const std::string shown = Shown();
  const auto [start, end] = LineAround(shown, MultiLine() ? StartOfLine(shown, line) : 0);
  int left = Origin(Width(std::string_view(shown).substr(start, end - start)));
  for (std::size_t i = start; i < end; ++i) {
    const int w = widths_[static_cast<unsigned char>(shown[i])];
    // A character's left half belongs to the gap before it, its right half to the gap after. With
    // a width of 8, an x 3 pixels in gives i, and 5 pixels in gives i + 1.
    if (x < left + w / 2) return i;
    left += w;
  }
  return end;
}

std::size_t Edit::IndexAt(int x, int y) const {
  if (!MultiLine()) return IndexOnLine(0, x);
  // A drag can go above the control, so a negative offset counts as the first row. The second max
  // guards against dividing by zero while no height is known.
  const int row = std::max(y - TextRect().top, 0) / std::max(cell_height_, 1);
  return IndexOnLine(top_line_ + static_cast<std::size_t>(row), x);
}

void Edit::ScrollToCaret() {
  const RECT rect = TextRect();
  if (MultiLine()) {
    // The caret's line in view: rows start at the top.
    const std::size_t rows = Rows();
    const std::size_t line = LineNumber(text_.text(), text_.caret());
    if (line < top_line_) top_line_ = line;
    if (line >= top_line_ + rows) top_line_ = line - rows + 1;
  }
  const std::string shown = Shown();
  const auto [start, end] = LineAround(shown, text_.caret());
  const int room = rect.right - rect.left;
  const int width = Width(std::string_view(shown).substr(start, end - start));
  if (width < room) {
    scroll_ = 0;
    return;
  }
  const int caret = Width(std::string_view(shown).substr(start, text_.caret() - start));
  if (caret - scroll_ < 0) scroll_ = std::max(caret - room / 3, 0);
  // Jumping a third of the room further leaves text in view beyond the caret, so it needn't scroll
  // at each key. With a room of 90, no scroll and the caret at 120, scroll_ becomes 61 and the
  // caret shows at 59.
  if (caret - scroll_ > room - 1) scroll_ = caret - room + 1 + room / 3;
  // Stops the jump from running past the text, keeping one pixel for the caret at its end: a width
  // of 300 in a room of 90 allows at most 211.
  scroll_ = std::clamp(scroll_, 0, std::max(width - room + 1, 0));
}

void Edit::UpdateCaret() {
  if (!focused_) return;
  SetCaretPos(XOf(text_.caret()), YOf(text_.caret()));
}

// Scrolling comes first because Paint and the caret's position both depend on it. UpdateWindow
// paints at once, so the caret moves only when the new text is on the screen.
void Edit::Repaint() {
  ScrollToCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
  UpdateWindow(hwnd());
  UpdateCaret();
  UpdateScrollBar();
}

std::size_t Edit::Rows() const {
  const RECT rect = TextRect();
  // At least one row, even in a control lower than its font, so that paging and scrolling to the
  // caret still work.
  return static_cast<std::size_t>(std::max((rect.bottom - rect.top) / std::max(cell_height_, 1), 1));
}

void Edit::UpdateScrollBar() {
  if (!MultiLine() || !(Style() & WS_VSCROLL)) return;
  // The bar stays, disabled while every line is in view.
  const std::size_t lines = LineNumber(text_.text(), text_.text().size()) + 1;
  // A scroll bar's last position is its maximum less the page plus one. For 40 lines and 10 rows
  // that is 39 - 10 + 1 = 30, the same limit ScrollRows clamps to.
  const SCROLLINFO info{sizeof info,
                        SIF_ALL | SIF_DISABLENOSCROLL,
                        0,
                        static_cast<int>(lines - 1),
                        static_cast<UINT>(Rows()),
                        static_cast<int>(top_line_),
                        0};
  SetScrollInfo(hwnd(), SB_VERT, &info, TRUE);
}

void Edit::ScrollRows(std::ptrdiff_t top) {
  const auto lines = static_cast<std::ptrdiff_t>(LineNumber(text_.text(), text_.text().size()) + 1);
  const std::ptrdiff_t last = std::max<std::ptrdiff_t>(lines - static_cast<std::ptrdiff_t>(Rows()), 0);
  top_line_ = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(top, 0, last));
  // The caret stays where it is in the text, in view or not.
  InvalidateRect(hwnd(), nullptr, FALSE);
  UpdateWindow(hwnd());
  UpdateCaret();
  UpdateScrollBar();
}

std::optional<LRESULT> Edit::OnVScroll(WPARAM wParam) {
  if (!MultiLine()) return 0;
  const auto top = static_cast<std::ptrdiff_t>(top_line_);
  // A page is one row less than fits, so one line stays in view as a guide: 10 rows move by 9.
  const auto page = static_cast<std::ptrdiff_t>(std::max<std::size_t>(Rows() - 1, 1));
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      ScrollRows(top - 1);
      break;
    case SB_LINEDOWN:
      ScrollRows(top + 1);
      break;
    case SB_PAGEUP:
      ScrollRows(top - page);
      break;
    case SB_PAGEDOWN:
      ScrollRows(top + page);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      ScrollRows(static_cast<SHORT>(HIWORD(wParam)));
      break;
    case SB_TOP:
      ScrollRows(0);
      break;
    case SB_BOTTOM:
      // The text's length is never less than its last line number, so ScrollRows clamps it to the
      // bottom without the lines being counted here.
      ScrollRows(static_cast<std::ptrdiff_t>(text_.text().size()));
      break;
    default:
      break;
  }
  return 0;
}

void Edit::Paint(HDC dc) {
  // Hidden while drawing so the blinking caret can't leave marks in the new picture; HideCaret
  // calls add up, so the ShowCaret at the end has to match it.
  HideCaret(hwnd());
  RECT client;
  GetClientRect(hwnd(), &client);
  const bool enabled = IsWindowEnabled(hwnd());
  Selected font(dc, Font());
  const HBRUSH background = ColoursFor(dc, ReadOnly() || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, &client, background);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  const RECT rect = TextRect();
  const std::string shown = Shown();
  // Set after the background is filled, so the margins get their colour but scrolled text can't
  // run into them.
  IntersectClipRect(dc, rect.left, client.top, rect.right, client.bottom);
  SetBkMode(dc, TRANSPARENT);
  // Read once the parent's colours and the grey of a disabled control are in place, since a
  // selected part changes the text colour and the next row has to get it back.
  const COLORREF ink = GetTextColor(dc);
  const bool selection = text_.HasSelection() && (focused_ || (Style() & ES_NOHIDESEL));
  // One row (a multi-line control's rows from its first line shown down).
  for (std::size_t at = MultiLine() ? StartOfLine(shown, top_line_) : 0;;) {
    const auto [start, end] = LineAround(shown, at);
    const int top = YOf(start);
    if (top >= client.bottom) break;
    const std::string_view line = std::string_view(shown).substr(start, end - start);
    const int origin = Origin(Width(line));
    SetTextColor(dc, ink);
    TextOutA(dc, origin, top, line.data(), static_cast<int>(line.size()));
    // Cuts the selection to this row: one from 3 to 12 on a line from 5 to 9 highlights 5 to 9.
    // Rows it doesn't touch give from >= to and are skipped.
    const std::size_t from = std::max(text_.SelectionStart(), start), to = std::min(text_.SelectionEnd(), end);
    if (selection && from < to) {
      const int left = origin + Width(line.substr(0, from - start));
      const std::string_view part = line.substr(from - start, to - from);
      const RECT band{left, top, left + Width(part), top + cell_height_};
      FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      TextOutA(dc, left, top, part.data(), static_cast<int>(part.size()));
    }
    // Must come before the search below: with no further break, find would give npos, and adding
    // one would start again at the first line.
    if (end >= shown.size()) break;
    at = shown.find('\n', end) + 1;
  }
  SelectClipRgn(dc, nullptr);
  ShowCaret(hwnd());
}

}  // namespace ui::internal
