// Keyboard accelerators: tables of keys that give commands (Ctrl+O for Open),
// made by calls or loaded from tables registered per module.
//
//   constexpr ACCEL kKeys[] = {{FVIRTKEY | FCONTROL, 'O', 101}, {FVIRTKEY, VK_F1, 103}};
//   ui::RegisterAcceleratorTable(nullptr, 10000, kKeys);
//   HACCEL keys = LoadAccelerators(nullptr, MAKEINTRESOURCE(10000));
//   while (GetMessage(&msg, nullptr, 0, 0)) {
//     if (TranslateAccelerator(frame, keys, &msg)) continue;
//     TranslateMessage(&msg);
//     DispatchMessage(&msg);
//   }
#pragma once

#include <span>

#include "platform/ui/forward.h"
#include "platform/ui/resources.h"
#include "platform/win/message.h"

inline constexpr BYTE FVIRTKEY = 0x01;  // key is a virtual key, else a character
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
using LPACCEL = ACCEL*;

HACCEL CreateAcceleratorTable(LPACCEL entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// Copies up to `count` entries (all of them are counted when `entries` is null).
int CopyAcceleratorTable(HACCEL table, LPACCEL entries, int count);

// When `msg` is a key of the table (WM_KEYDOWN / WM_SYSKEYDOWN for virtual
// keys, WM_CHAR / WM_SYSCHAR for characters, the Shift, Ctrl and Alt state
// matching): sends `hwnd` WM_COMMAND with the command (high word 1) and
// returns TRUE. A command that is a greyed or disabled item of `hwnd`'s menu
// (after WM_INITMENU has let its owner set the items) is not sent, and the
// key is still taken.
int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg);

namespace ui {

void RegisterAcceleratorTable(HINSTANCE module, LPCSTR name, std::span<const ACCEL> entries);
inline void RegisterAcceleratorTable(HINSTANCE module, WORD id, std::span<const ACCEL> entries) {
  RegisterAcceleratorTable(module, MAKEINTRESOURCE(id), entries);
}

}  // namespace ui
