// The "Edit" control behind the class (see edit.h): its state, and the members
// its files share: edit.cpp takes the messages, edit_layout.cpp places, scrolls
// and paints the text, edit_typing.cpp makes the user's changes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/edit.h"
#include "platform/ui/internal/control.h"
#include "platform/ui/internal/edit_text.h"
#include "platform/win/string_compare.h"
#include "platform/win/window_class.h"

namespace ui::internal {

class Edit final : public ControlBase {
 public:
  Edit(HWND hwnd, const CREATESTRUCT& create) : ControlBase(hwnd, create) {
    text_.Set(create.lpszName ? create.lpszName : "");
    if (create.style & ES_PASSWORD) password_ = '*';
    char parent_class[32] = "";
    if (create.hwndParent) GetClassName(create.hwndParent, parent_class, sizeof parent_class);
    in_combo_ = lstrcmpi(parent_class, WC_COMBOBOX) == 0;
    MeasureFont();
  }

  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static constexpr int kMargin = 2;  // between the client edge and the text, each side

  // The EM_ messages; Handle takes the window messages.
  std::optional<LRESULT> EditMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // One member per message that Handle does more for than a line or two.
  std::optional<LRESULT> OnGetDlgCode(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSetFocus();
  std::optional<LRESULT> OnKillFocus();
  std::optional<LRESULT> OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnMouseMove(LPARAM lParam);
  std::optional<LRESULT> OnLButtonUp();
  std::optional<LRESULT> OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSetText(LPARAM lParam);
  std::optional<LRESULT> OnGetText(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnGetSel(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSetSel(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnReplaceSel(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSetReadOnly(WPARAM wParam);
  std::optional<LRESULT> OnSetPasswordChar(WPARAM wParam);
  std::optional<LRESULT> OnUndo();
  std::optional<LRESULT> OnGetLine(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnClear();

  bool ReadOnly() const { return Style() & ES_READONLY; }
  bool MultiLine() const { return Style() & ES_MULTILINE; }
  std::string Shown() const { return password_ ? std::string(text_.text().size(), password_) : text_.text(); }
  void MeasureFont();
  int Width(std::string_view text) const;
  RECT TextRect() const;
  // The shown line holding a character boundary, [start, end): the whole text
  // unless the control is multi-line.
  std::pair<std::size_t, std::size_t> LineAround(std::string_view shown, std::size_t index) const;
  // The x of a character boundary in client coordinates, the top of its row,
  // and the nearest boundary to a point (to an x on a line).
  int XOf(std::size_t index) const;
  int YOf(std::size_t index) const;
  std::size_t IndexAt(int x, int y) const;
  std::size_t IndexOnLine(std::size_t line, int x) const;
  // Where a line of this width starts.
  int Origin(int width) const;
  void ScrollToCaret();
  void UpdateCaret();
  void Repaint();
  // A memo's rows: how many fit, its bar (WS_VSCROLL) brought in step, and
  // the rows scrolled to a first line without moving the caret.
  std::size_t Rows() const;
  void UpdateScrollBar();
  void ScrollRows(std::ptrdiff_t top);
  std::optional<LRESULT> OnVScroll(WPARAM wParam);

  // A change the user made (or a message that acts like one).
  void Changed();
  bool Insert(std::string_view insert);
  void KeyDown(WPARAM key);
  // Whether a multi-line control's "\r\n" starts at, or ends at, a boundary.
  bool BreakAt(std::size_t index) const {
    return MultiLine() && index + 2 <= text_.text().size() && text_.text().compare(index, 2, "\r\n") == 0;
  }
  bool BreakBefore(std::size_t index) const { return index >= 2 && BreakAt(index - 2); }
  void Character(WPARAM character);
  void Copy();
  void Cut();
  void Paste();
  void Paint(HDC dc) override;

  EditText text_;
  std::array<int, 256> widths_{};
  int cell_height_ = 13;
  int scroll_ = 0;            // pixels of text scrolled out to the left
  std::size_t top_line_ = 0;  // multi-line: the first line shown
  std::size_t limit_ = kDefaultEditLimit;
  bool modified_ = false;
  bool focused_ = false;
  bool tracking_ = false;
  char password_ = 0;
  bool in_combo_ = false;  // the edit field of a combo box, which takes the list's keys
};

}  // namespace ui::internal
