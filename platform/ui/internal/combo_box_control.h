// The "ComboBox" control behind the class (see combo_box.h): its state, and
// the members its files share: combo_box.cpp takes the messages,
// combo_box_field.cpp keeps the field, drops and closes its list, takes the
// keys and paints.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/combo_box.h"
#include "platform/ui/internal/control.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/ui/list_box.h"
#include "platform/win/paint.h"
#include "platform/win/send.h"
#include "platform/win/window_position.h"

namespace ui::internal {

inline constexpr int kEdge = 2;          // the field's sunken edge
inline constexpr int kButtonWidth = 16;  // the drop-down button
inline constexpr int kFieldPadding = 8;  // field height over the font's cell

class ComboBox final : public ControlBase {
 public:
  ComboBox(HWND hwnd, const CREATESTRUCT& create) : ControlBase(hwnd, create), dropped_height_(create.cy) {}

  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The CB_ messages; Handle takes the window messages.
  std::optional<LRESULT> ComboMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // One member per message that Handle does more for than return a value.
  std::optional<LRESULT> OnCreate(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnDestroy();
  std::optional<LRESULT> OnSize();
  std::optional<LRESULT> OnSetFont(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnEnable(WPARAM wParam);
  std::optional<LRESULT> OnSetFocus();
  std::optional<LRESULT> OnKillFocus(WPARAM wParam);
  std::optional<LRESULT> OnLButtonDown(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnKeyDown(WPARAM wParam);
  std::optional<LRESULT> OnSysKeyDown(WPARAM wParam);
  std::optional<LRESULT> OnChar(WPARAM wParam);
  std::optional<LRESULT> OnCommand(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnComboListChose(WPARAM wParam);
  std::optional<LRESULT> OnComboListDismissed();
  std::optional<LRESULT> OnSetText(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnGetText(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnAddString(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnInsertString(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnDeleteString(WPARAM wParam);
  std::optional<LRESULT> OnResetContent();
  std::optional<LRESULT> OnSetCurSel(WPARAM wParam);
  std::optional<LRESULT> OnSelectString(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnShowDropDown(WPARAM wParam);
  std::optional<LRESULT> OnGetDroppedControlRect(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnLimitText(WPARAM wParam);
  std::optional<LRESULT> OnGetEditSel(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSetEditSel(WPARAM, LPARAM lParam);

  DWORD Kind() const { return Style() & 0x0003; }
  bool Editable() const { return Kind() != CBS_DROPDOWNLIST; }
  int FieldHeight() const { return FontCell(Font()).cy + kFieldPadding; }
  RECT ButtonRect() const {
    RECT client;
    GetClientRect(hwnd(), &client);
    return RECT{client.right - kEdge - kButtonWidth, kEdge, client.right - kEdge, client.bottom - kEdge};
  }
  RECT TextArea() const {
    RECT client;
    GetClientRect(hwnd(), &client);
    return RECT{kEdge, kEdge, ButtonRect().left, client.bottom - kEdge};
  }
  LRESULT ToList(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendMessage(list_, message, wParam, lParam);
  }
  std::string ItemText(int index) const;

  void Create(const CREATESTRUCT& create);
  void Layout();
  void Redraw() { InvalidateRect(hwnd(), nullptr, FALSE); }
  void SetEditText(const std::string& text);
  void Choose(int index, bool notify);
  void DropDown();
  void CloseUp(bool chosen);
  void GainFocus();
  void LoseFocus();
  bool Key(WPARAM key, bool alt);
  void Paint(HDC dc) override;

  const int dropped_height_;  // the height the window was made with
  HWND list_ = nullptr;
  HWND edit_ = nullptr;
  int current_ = -1;
  bool dropped_ = false;
  bool has_focus_ = false;  // the focus is on the combo or its edit field
  bool setting_text_ = false;
};

}  // namespace ui::internal
