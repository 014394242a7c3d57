// The text of an edit control with its selection and one step of undo, apart
// from any window: what the keys and messages of the "Edit" class do to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui::internal {

class EditText {
 public:
  const std::string& text() const { return text_; }
  std::size_t anchor() const { return anchor_; }
  std::size_t caret() const { return caret_; }
  std::size_t SelectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  std::size_t SelectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  bool HasSelection() const { return anchor_ != caret_; }
  std::string Selected() const { return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart()); }

  // New text, caret at its start, no undo.
  void Set(std::string text);
  // Anchor at `start`, caret at `end` (both cut to the text).
  void Select(std::size_t start, std::size_t end);
  // Moves the caret; with `extend` the anchor stays, else it follows.
  void MoveCaret(std::size_t to, bool extend);

  struct Change {
    bool changed = false;
    bool cut_short = false;  // the limit kept part of the text out
  };
  // Replaces the selection with `insert`, as much of it as `limit` (the most
  // characters the text may hold) allows; the caret goes after it.
  Change ReplaceSelection(std::string_view insert, std::size_t limit);
  // Backspace and Delete: the selection, else one character.
  bool DeleteBackward();
  bool DeleteForward();

  // The start of the word before the caret and the end of the word after it.
  std::size_t WordLeft() const;
  std::size_t WordRight() const;

  bool CanUndo() const { return can_undo_; }
  // Puts back the text and selection before the last change (undo twice
  // redoes it).
  bool Undo();
  void ClearUndo() { can_undo_ = false; }

 private:
  void Remember();

  std::string text_;
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  std::string undo_text_;
  std::size_t undo_anchor_ = 0;
  std::size_t undo_caret_ = 0;
  bool can_undo_ = false;
};

// The lines of a multi-line text end at "\n"; a "\r" before it belongs to
// the break. Each takes a character index and works on the line holding it.
std::size_t LineStart(std::string_view text, std::size_t index);
// Where the line's own text ends, before its break.
std::size_t LineEnd(std::string_view text, std::size_t index);
// The line's number, from 0.
std::size_t LineNumber(std::string_view text, std::size_t index);
// The start of line `line`; the last line's start when there are fewer.
std::size_t StartOfLine(std::string_view text, std::size_t line);

}  // namespace ui::internal
