// Which object stands behind each window of the process, and the window
// procedures through which the library's windows reach their objects.
#pragma once

#include "platform/win/message.h"

class TWindow;

namespace owl::internal {

void MapWindow(HWND hwnd, TWindow* window);
void UnmapWindow(HWND hwnd);
TWindow* WindowOf(HWND hwnd);

// The object whose window is being made on this thread: the first message
// of a new window of the library's classes binds it.
void SetCreating(TWindow* window);
TWindow* Creating();

// The procedure of the library's own window classes.
LRESULT StdWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace owl::internal
