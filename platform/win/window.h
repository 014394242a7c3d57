// Windows: creation and destruction, the parent/child/owner tree, window
// text, the per-window longs, FindWindow and the default window procedure.
//
// A window belongs to the thread that created it: its procedure runs only on
// that thread, and only that thread may destroy it. Handle values are 32-bit
// and never repeat between processes that share one layer home (see
// internal/hwnd_allocator.h). A child (WS_CHILD) lives in its parent's client
// area; any other window is top-level and `parent` is its owner. New children
// go to the bottom of their siblings' z-order (creation order, as dialog
// controls expect), new top-level windows to the top.
#pragma once

#include "platform/win/message.h"
#include "platform/win/window_styles.h"

inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Handed to WM_NCCREATE and WM_CREATE in lParam.
struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// Indexes of GetWindowLong(Ptr); offsets >= 0 reach the class's cbWndExtra bytes.
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_HINSTANCE = -6;
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
inline constexpr int GWLP_WNDPROC = GWL_WNDPROC;
inline constexpr int GWLP_HINSTANCE = GWL_HINSTANCE;
inline constexpr int GWLP_HWNDPARENT = GWL_HWNDPARENT;
inline constexpr int GWLP_ID = GWL_ID;
inline constexpr int GWLP_USERDATA = GWL_USERDATA;

// Relations for GetWindow.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

// Sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, then shows the window when
// the style has WS_VISIBLE. A child's `menu` is its control id. Null with
// ERROR_CANNOT_FIND_WND_CLASS, ERROR_INVALID_WINDOW_HANDLE (bad parent), or
// when WM_NCCREATE answers FALSE or WM_CREATE answers -1.
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND CreateWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, LPVOID param);

// Destroys the window's owned windows, then sends WM_DESTROY to the window and
// its children (parents first) and WM_NCDESTROY (children first). FALSE with
// ERROR_ACCESS_DENIED for a window of another thread.
BOOL DestroyWindow(HWND hwnd);

BOOL IsWindow(HWND hwnd);

// The parent of a child window, the owner of a WS_POPUP window, else null.
HWND GetParent(HWND hwnd);
// Moves a window under another parent (null: top-level); returns the old parent.
HWND SetParent(HWND child, HWND new_parent);
HWND GetWindow(HWND hwnd, UINT relation);

// Calls `proc` for each top-level window of this process (of one thread), top
// of the z-order first, until it answers FALSE. The list is taken first, so
// the procedure may make or destroy windows.
using WNDENUMPROC = BOOL (*)(HWND hwnd, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC proc, LPARAM lParam);
BOOL IsChild(HWND parent, HWND hwnd);

LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);

// The thread that owns the window (0 for an unknown window); stores the
// process id when `process_id` is given.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id);

// The first top-level window whose class and text match, ignoring case; a null
// argument matches anything.
HWND FindWindow(LPCSTR class_name, LPCSTR window_name);

// Text: SetWindowText sends WM_SETTEXT, GetWindowText WM_GETTEXT (cut to
// `max_count - 1` bytes, NUL-ended, returns the bytes copied).
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR text, int max_count);
int GetWindowTextLength(HWND hwnd);
// The stored text without asking the window (as frames are painted); same
// cutting as GetWindowText.
int InternalGetWindowText(HWND hwnd, LPSTR text, int max_count);
// The icon WM_SETICON gave the window, without asking it (as frames are
// shown): ICON_BIG, or ICON_SMALL (the big one when it has no small one).
HICON InternalGetWindowIcon(HWND hwnd, WPARAM which);

// The default handling: WM_NCCREATE takes the window text from the
// CREATESTRUCT, WM_CLOSE destroys the window, WM_PAINT validates it,
// WM_SETTEXT/WM_GETTEXT/WM_GETTEXTLENGTH keep the text, WM_SETICON/WM_GETICON
// the icons; WM_NCHITTEST,
// non-client clicks and WM_SYSCOMMAND as nonclient.h says; WM_ERASEBKGND and
// WM_NCPAINT go to the drawing layer (drawing_defaults.h); others answer 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
