// The parts of the window core that the user-interface layer (platform/ui)
// supplies: it installs them once, the way the drawing layer installs its
// part of DefWindowProc (drawing_defaults.h).
//
//   system classes   the standard control classes ("BUTTON", "EDIT", ...) are
//                    registered by the user-interface layer the first time a
//                    window of a class nobody registered is asked for, so
//                    CreateWindow("BUTTON", ...) works as it does on Windows;
//   menu and scroll  DefWindowProc hands the user-interface layer what starts
//   defaults         a menu or a scroll bar of the window itself: WM_SYSKEYDOWN,
//                    WM_SYSKEYUP and WM_SYSCHAR (Alt, Alt + mnemonic, Alt+F4),
//                    and WM_SYSCOMMAND with SC_KEYMENU, SC_MOUSEMENU,
//                    SC_VSCROLL or SC_HSCROLL (a click on the menu bar or on a
//                    window scroll bar sends these).
//
// Without them, unknown classes fail and those messages answer 0.
#pragma once

#include "platform/win/message.h"

// WM_SYSCOMMAND commands that the user-interface layer carries out.
inline constexpr WPARAM SC_VSCROLL = 0xF070;
inline constexpr WPARAM SC_HSCROLL = 0xF080;
inline constexpr WPARAM SC_MOUSEMENU = 0xF090;
inline constexpr WPARAM SC_KEYMENU = 0xF100;

// The menu bar of a top-level window (null for a child or a window without
// one). SetMenu replaces it (the old menu is not destroyed) and lays the frame
// out again, so the client area shrinks or grows by the bar's height.
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);

namespace winlayer {

using UserDefaults = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
using SystemClassProvider = void (*)();

void SetUserDefaults(UserDefaults handler);
// Called, with no lock held, when a class name is not found; it registers the
// system classes (calling it again must do nothing).
void SetSystemClassProvider(SystemClassProvider provider);

namespace internal {
UserDefaults CurrentUserDefaults();
// Runs the provider when `class_name` names no registered class.
void ProvideSystemClass(LPCSTR class_name);
}  // namespace internal

}  // namespace winlayer
