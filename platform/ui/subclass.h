// Window subclassing: a procedure of its own put in front of a window's, as
// the common controls do it (an up-down control takes its buddy's arrow keys,
// a tool tip watches its tools' mouse). Each hook is named by its procedure
// and id; the newest runs first and passes on with DefSubclassProc. The hooks
// go with the window.
#pragma once

#include "platform/win/message.h"

using SUBCLASSPROC = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                 DWORD_PTR reference);

// Adds the hook, or replaces the reference data of the same hook.
BOOL SetWindowSubclass(HWND hwnd, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR reference);
BOOL GetWindowSubclass(HWND hwnd, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR* reference);
BOOL RemoveWindowSubclass(HWND hwnd, SUBCLASSPROC procedure, UINT_PTR id);
// Inside a hook: the next hook, or the window's own procedure.
LRESULT DefSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
