// The real message box: a modal dialog laid out for its text, icon and
// buttons.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/gdi/text.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/icon.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/ui/internal/dialog_run.h"
#include "platform/ui/message_box.h"
#include "platform/ui/static_control.h"
#include "platform/win/rect.h"
#include "platform/win/send.h"
#include "platform/win/system_info.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

// Shows a modal message box and returns the id of the button that ended it. ModalMessageBox opens
// a template without controls and passes the request's address along; the dialog procedure stores
// it, has the controls made and placed during WM_INITDIALOG, and later ends the dialog with the
// pressed button's id. The opening check, the layout and the command handling all take their
// buttons from ButtonsOf, so they must keep agreeing on it. The request is shared by pointer and
// has to stay unchanged until the dialog has ended.
constexpr int kMargin = 12;    // around the contents
constexpr int kIconGap = 14;   // between the icon and the text
constexpr int kButtonGap = 6;  // between buttons
constexpr int kTextToButtons = 14;
constexpr int kIconId = 20;
constexpr int kTextId = 0xFFFF;

// The ampersand marks the shortcut letter; OK and Cancel carry none. An unlisted id gives an empty
// caption, not null.
const char* ButtonText(int id) {
  switch (id) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "Cancel";
    case IDABORT:
      return "&Abort";
    case IDRETRY:
      return "&Retry";
    case IDIGNORE:
      return "&Ignore";
    case IDYES:
      return "&Yes";
    case IDNO:
      return "&No";
    default:
      return "";
  }
}

// Null means no icon; LayOut then drops both the icon and its gap.
LPCSTR IconOf(UINT flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
      return IDI_HAND;
    case MB_ICONQUESTION:
      return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
      return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
      return IDI_ASTERISK;
    default:
      return nullptr;
  }
}

// Lays the box out in WM_INITDIALOG, in pixels of the dialog font: the text
// wraps at a width that suits the screen, the buttons sit centred below.
void LayOut(HWND dialog, const MessageBoxRequest& box) {
  // The label and the buttons get this same font below, so the measured size holds for what they
  // draw.
  const auto font = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
  const HDC dc = CreateCompatibleDC(nullptr);
  SIZE text{};
  {
    Selected selected(dc, font);
    // Three eighths of the screen's width, but at least 280 pixels: 1920 gives 720, while 640
    // would give 240 and is raised to 280.
    const LONG wrap = std::max(GetSystemMetrics(SM_CXSCREEN) * 3 / 8, 280);
    // DT_NOPREFIX matches SS_NOPREFIX on the label: an ampersand is measured and shown as a plain
    // character.
    text = MeasureControlText(dc, box.text, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS, wrap);
  }
  DeleteDC(dc);
  // Dialog units, turned into pixels by MapDialogRect; as left and top are 0, right and bottom
  // then serve as width and height.
  RECT button_size{0, 0, 50, 14};
  MapDialogRect(dialog, &button_size);
  const std::span<const int> buttons = ButtonsOf(box);
  const int count = static_cast<int>(buttons.size());
  // One gap fewer than buttons: three buttons of 75 pixels take 3 * 75 + 2 * 6 = 237.
  const int buttons_width = count * button_size.right + (count - 1) * kButtonGap;
  const HICON icon = IconOf(box.flags) ? LoadIcon(nullptr, IconOf(box.flags)) : nullptr;
  const SIZE icon_size = icon ? IconSize(icon) : SIZE{0, 0};
  const int text_left = kMargin + (icon ? icon_size.cx + kIconGap : 0);
  const int width = std::max(text_left + text.cx + kMargin, buttons_width + 2 * kMargin);
  // The taller of text and icon sets the row's height and the other is centred in it: with text 16
  // high and an icon of 32, the text starts at 12 + 8 = 20.
  const int top_height = std::max<int>(text.cy, icon_size.cy);
  const int text_top = kMargin + (top_height - text.cy) / 2;
  const int buttons_top = kMargin + top_height + kTextToButtons;
  const int height = buttons_top + button_size.bottom + kMargin;
  if (icon) {
    const HWND picture = CreateWindowEx(0, WC_STATIC, "", WS_CHILD | WS_VISIBLE | SS_ICON, kMargin,
                                        kMargin + (top_height - icon_size.cy) / 2, icon_size.cx, icon_size.cy, dialog,
                                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kIconId)), nullptr, nullptr);
    SendMessage(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  }
  const HWND label = CreateWindowEx(0, WC_STATIC, box.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                    text_left, text_top, text.cx + 1, text.cy, dialog,
                                    reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kTextId)), nullptr, nullptr);
  SendMessage(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // MB_DEFBUTTON2 is 0x100, so the shift gives index 1. An index past the last button falls back
  // to the last; the subtraction needs a non-empty list, which ModalMessageBox has checked.
  const std::size_t default_index = std::min<std::size_t>((box.flags & MB_DEFMASK) >> 8, buttons.size() - 1);
  int x = (width - buttons_width) / 2;
  HWND default_button = nullptr;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const bool is_default = i == default_index;
    // The button's id is its answer, as MessageBoxProc passes it to EndDialog. WS_GROUP on the
    // first button alone makes the row one group for the arrow keys.
    const HWND button = CreateWindowEx(
        0, WC_BUTTON, ButtonText(buttons[i]),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
        x, buttons_top, button_size.right, button_size.bottom, dialog,
        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(buttons[i])), nullptr, nullptr);
    SendMessage(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (is_default) default_button = button;
    x += button_size.right + kButtonGap;
  }
  // The style only draws the default button; this tells the dialog which id Enter presses.
  SendMessage(dialog, DM_SETDEFID, static_cast<WPARAM>(buttons[default_index]), 0);
  // The frame around the laid-out client area, centred where the template said.
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLong(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLong(dialog, GWL_EXSTYLE)));
  RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // A hidden or minimised owner has no useful place on the screen, so the box is then centred on
  // the screen itself.
  if (box.owner && IsWindowVisible(box.owner) && !IsIconic(box.owner)) GetWindowRect(box.owner, &around);
  const int frame_width = frame.right - frame.left, frame_height = frame.bottom - frame.top;
  // Kept from starting left of the screen: a frame of 400 over an owner 200 wide at 10 would start
  // at -90 and is moved to 0.
  const int left = std::max<int>(around.left + (around.right - around.left - frame_width) / 2, 0);
  const int top = std::max<int>(around.top + (around.bottom - around.top - frame_height) / 2, 0);
  SetWindowPos(dialog, (box.flags & MB_TOPMOST) ? HWND_TOPMOST : nullptr, left, top, frame_width, frame_height,
               (box.flags & MB_TOPMOST) ? 0u : SWP_NOZORDER);
  if (default_button) SetFocus(default_button);
}

INT_PTR MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The request outlives the dialog: ModalMessageBox waits for its end.
      const auto* box = reinterpret_cast<const MessageBoxRequest*>(lParam);
      SetWindowLongPtr(dialog, DWLP_USER, static_cast<LONG_PTR>(lParam));
      LayOut(dialog, *box);
      return FALSE;  // the focus is on the default button already
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const auto* box = reinterpret_cast<const MessageBoxRequest*>(GetWindowLongPtr(dialog, DWLP_USER));
      if (!box) return TRUE;
      const std::span<const int> buttons = ButtonsOf(*box);
      // Escape arrives as IDCANCEL, so a box without a Cancel button, such as Yes and No, stays
      // open.
      if (std::find(buttons.begin(), buttons.end(), id) != buttons.end()) {
        EndDialog(dialog, id);
      } else if (id == IDCANCEL && buttons.size() == 1 && buttons[0] == IDOK) {
        EndDialog(dialog, IDOK);  // Escape on a lone OK
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Holds just the windows the box disabled itself; those disabled before are not listed and so stay
// disabled afterwards.
struct Disabled {
  std::vector<HWND> windows;
};

}  // namespace
}  // namespace ui::internal

namespace ui {

// Returns 0 when there are no buttons or the dialog could not be run.
int ModalMessageBox(const MessageBoxRequest& box) {
  if (ButtonsOf(box).empty()) return 0;
  static const DialogTemplate kBox{"", internal::kSystemDialogStyle, 0, 0, 100, 40, {}};
  DialogTemplate dialog = kBox;
  // The template borrows the caption's characters from the request.
  dialog.caption = box.caption.c_str();
  if (box.flags & MB_TOPMOST) dialog.ex_style |= WS_EX_TOPMOST;
  // An ownerless task-modal box keeps the whole thread's windows from input.
  internal::Disabled disabled;
  if (!box.owner && (box.flags & MB_TASKMODAL)) {
    // This must come before the dialog is created, or the box would be found among the thread's
    // windows and disabled too.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM list) {
          if (IsWindowEnabled(hwnd)) {
            EnableWindow(hwnd, FALSE);
            reinterpret_cast<internal::Disabled*>(list)->windows.push_back(hwnd);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&disabled));
  }
  MessageBeep(box.flags & MB_ICONMASK);
  const INT_PTR answer =
      DialogBoxIndirectParam(nullptr, &dialog, box.owner, &internal::MessageBoxProc, reinterpret_cast<LPARAM>(&box));
  for (HWND hwnd : disabled.windows) {
    // A window may have been destroyed while the box was running its message loop.
    if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
  }
  return answer > 0 ? static_cast<int>(answer) : 0;
}

}  // namespace ui
