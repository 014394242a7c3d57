/*
 * Keeps a text with an anchor and a caret, both held within 0 to its length; the selection lies
 * between them. Both deletes run through ReplaceSelection, which saves the old state for undo
 * before it edits, whereas Set drops the undo. The free line functions work on a text passed in
 * and count '\n' alone as the end of a line.
 */
#include "platform/ui/internal/edit_text.h"

#include <algorithm>
#include <utility>

namespace ui::internal {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void EditText::Set(std::string text) {
  text_ = std::move(text);
  anchor_ = caret_ = 0;
  can_undo_ = false;
}

void EditText::Select(std::size_t start, std::size_t end) {
  anchor_ = std::min(start, text_.size());
  caret_ = std::min(end, text_.size());
}

void EditText::MoveCaret(std::size_t to, bool extend) {
  caret_ = std::min(to, text_.size());
  if (!extend) anchor_ = caret_;
}

void EditText::Remember() {
  undo_text_ = text_;
  undo_anchor_ = anchor_;
  undo_caret_ = caret_;
  can_undo_ = true;
}

EditText::Change EditText::ReplaceSelection(std::string_view insert, std::size_t limit) {
  const std::size_t start = SelectionStart();
  const std::size_t removed = SelectionEnd() - start;
  const std::size_t kept = text_.size() - removed;
  // With 9 characters, 2 of them selected, and a limit of 10, kept is 7 and room 3, so an insert
  // of 5 loses its last 2. When kept exceeds the limit, room is 0 instead of an unsigned wrap.
  const std::size_t room = limit > kept ? limit - kept : 0;
  Change change;
  if (insert.size() > room) {
    insert = insert.substr(0, room);
    change.cut_short = true;
  }
  // Returning before Remember leaves the earlier undo step in place when nothing is altered.
  if (insert.empty() && removed == 0) return change;
  Remember();
  text_.replace(start, removed, insert);
  anchor_ = caret_ = start + insert.size();
  change.changed = true;
  return change;
}

bool EditText::DeleteBackward() {
  if (!HasSelection()) {
    if (caret_ == 0) return false;
    // Selects the one character for ReplaceSelection to remove; undo therefore brings it back
    // selected.
    anchor_ = caret_ - 1;
  }
  return ReplaceSelection({}, text_.size()).changed;
}

bool EditText::DeleteForward() {
  if (!HasSelection()) {
    if (caret_ >= text_.size()) return false;
    anchor_ = caret_ + 1;
  }
  return ReplaceSelection({}, text_.size()).changed;
}

std::size_t EditText::WordLeft() const {
  std::size_t i = caret_;
  while (i > 0 && IsSpace(text_[i - 1])) --i;
  while (i > 0 && !IsSpace(text_[i - 1])) --i;
  return i;
}

// Passes the rest of the word and then the blanks, so it stops where the next word begins.
std::size_t EditText::WordRight() const {
  std::size_t i = caret_;
  while (i < text_.size() && !IsSpace(text_[i])) ++i;
  while (i < text_.size() && IsSpace(text_[i])) ++i;
  return i;
}

bool EditText::Undo() {
  if (!can_undo_) return false;
  std::swap(text_, undo_text_);
  std::swap(anchor_, undo_anchor_);
  std::swap(caret_, undo_caret_);
  return true;
}

std::size_t LineStart(std::string_view text, std::size_t index) {
  index = std::min(index, text.size());
  // Searching from index - 1 keeps a boundary on a '\n' in the line which that '\n' ends. Index 0
  // is set apart because the subtraction would wrap and search the whole text.
  const std::size_t before = index == 0 ? std::string_view::npos : text.rfind('\n', index - 1);
  return before == std::string_view::npos ? 0 : before + 1;
}

std::size_t LineEnd(std::string_view text, std::size_t index) {
  index = std::min(index, text.size());
  std::size_t end = text.find('\n', LineStart(text, index));
  if (end == std::string_view::npos) return text.size();
  // In "ab\r\ncd" the '\n' is at 3, so the first line ends at 2.
  if (end > 0 && text[end - 1] == '\r') --end;
  return end;
}

std::size_t LineNumber(std::string_view text, std::size_t index) {
  index = std::min(index, text.size());
  return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(index), '\n'));
}

std::size_t StartOfLine(std::string_view text, std::size_t line) {
  std::size_t start = 0;
  for (std::size_t n = 0; n < line; ++n) {
    const std::size_t next = text.find('\n', start);
    if (next == std::string_view::npos) break;
    start = next + 1;
  }
  return start;
}

}  // namespace ui::internal
