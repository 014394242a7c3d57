// The calling thread's message queue: taking messages out and handing them to
// window procedures.
//
// A thread gets its queue the first time it uses one of these calls, creates a
// window or sets a timer. The queue hands out, in this order: messages that
// other threads sent to the thread's windows (delivered straight to the window
// procedure inside GetMessage/PeekMessage, never returned), posted messages in
// posting order, WM_QUIT once PostQuitMessage was called, WM_PAINT for a visible
// window with an update region, and WM_TIMER for the timer that fell due first.
// Every call may be made again from inside a window procedure (nested pumping).
#pragma once

#include "platform/win/kernel/wait.h"
#include "platform/win/message.h"

// Waits for a message that matches the filter and removes it. Returns FALSE
// for WM_QUIT, -1 when `hwnd` names no window of the calling thread, else TRUE.
// `hwnd` null takes any message of the thread; (HWND)-1 only thread messages.
// Both bounds 0 take every number; WM_QUIT is taken whatever the bounds.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max);

// Like GetMessage but returns FALSE at once when nothing matches; removes the
// message only with PM_REMOVE. Sent messages are delivered either way.
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);

// Blocks until the queue holds something GetMessage would return, or a message
// sent by another thread (which it delivers). Returns at once when something is
// already waiting.
BOOL WaitMessage();

// Posts WM_CHAR for a WM_KEYDOWN of a character key; TRUE when the message was
// a key message.
BOOL TranslateMessage(const MSG* msg);

// Calls the procedure of the message's window (or the timer procedure of a
// WM_TIMER that carries one) and returns its result.
LRESULT DispatchMessage(const MSG* msg);

// Makes the queue return WM_QUIT with `exit_code` once the posted messages
// ahead of it are taken.
void PostQuitMessage(int exit_code);

// Queue-status masks of MsgWaitForMultipleObjects. Any input wakes the wait
// whatever the mask, as long as the mask is not 0.
inline constexpr DWORD QS_KEY = 0x0001;
inline constexpr DWORD QS_MOUSEMOVE = 0x0002;
inline constexpr DWORD QS_MOUSEBUTTON = 0x0004;
inline constexpr DWORD QS_POSTMESSAGE = 0x0008;
inline constexpr DWORD QS_TIMER = 0x0010;
inline constexpr DWORD QS_PAINT = 0x0020;
inline constexpr DWORD QS_SENDMESSAGE = 0x0040;
inline constexpr DWORD QS_HOTKEY = 0x0080;
inline constexpr DWORD QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
inline constexpr DWORD QS_INPUT = QS_MOUSE | QS_KEY;
inline constexpr DWORD QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
inline constexpr DWORD QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

// Like WaitForMultipleObjects for any one object, and also returns
// WAIT_OBJECT_0 + count when the calling thread's queue has something to take
// (a sent, posted, quit, paint or due timer message; a timer of the thread
// that falls due during the wait ends it). `count` may be 0. Waiting
// for all objects is not offered (WAIT_FAILED, ERROR_INVALID_PARAMETER).
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD timeout_ms, DWORD wake_mask);
