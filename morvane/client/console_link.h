// The link to the camera console, an outside program that owns the console
// camera: in camera-companion mode Morvane subscribes its MDI client to the
// console, which then announces each new frame in its named frame memory; the
// client copies the frame and asks for the next one only when the capture
// object has taken it.
//
//   const std::int32_t serial = morvane::console::Subscribe(client);  // finds the console
//   morvane::console::Start(client);    // the console may send the next frame
//   ... the console posts kNewFrame (count, tab); the client copies:
//   morvane::console::CopyFrameMemory(morvane::console::Tab(), buffer);
//   morvane::console::Drop(client);     // the client closes
//
// The link is one per process (the console knows each client by its window):
// the console's window and the tab of the last frame message live here, the
// "may send" flag with the start-up settings (HeliVex3CanSendData), where the
// capture object sets it too. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/win/kernel/windef.h"

namespace morvane::console {

// The console's main window.
inline constexpr char kWindowClass[] = "TLogoAppForm";
inline constexpr char kWindowTitle[] = "HeliVex III Control Console";

// Messages to the console; each carries the client's window in wParam.
inline constexpr UINT kSubscribe = 0x052E;  // lParam 0; the answer is the camera's serial number, 0 for none
inline constexpr UINT kStart = 0x0530;      // lParam 1: send the next frame
inline constexpr UINT kStop = 0x0531;       // lParam 1: send no frame
inline constexpr UINT kDrop = 0x0534;       // lParam: the tab of the last frame (-1: none); the client closes
// Messages from the console.
inline constexpr UINT kNewFrame = 0x052E;  // wParam: the console's frame count (0: no frame), lParam: its tab
inline constexpr UINT kClosed = 0x0532;    // the console was closed

// The frame memory "Heli3_<tab>": 124 x 124 16-bit pixels, the console block
// (32-bit big-endian words) and further console data.
inline constexpr int kFrameSide = 124;
inline constexpr std::size_t kFrameMemoryBytes = 31744;
inline constexpr std::size_t kConsoleBlockOffset = 2 * kFrameSide * kFrameSide;
inline constexpr std::size_t kCaptureCountOffset = kConsoleBlockOffset + 80;  // the console's running capture count
static_assert(kConsoleBlockOffset == 30752 && kCaptureCountOffset == 30832);

std::string FrameMemoryName(int tab);

// The console's tab of this client's camera, from the last frame message (-1: none yet).
int Tab();
void SetTab(int tab);
// The console's window (null: none found).
HWND ControlWindow();
// Forgets the console and the tab, as before the first subscription.
void ResetLink();
// Puts back a link kept before (tests).
void RestoreLink(int tab, HWND control_window);

// Finds the console and subscribes `client`: the serial number of the
// console's camera, 0 when there is no console, no camera, or an answer that
// is no serial number (not 1 to 2^31-1).
std::int32_t Subscribe(HWND client);
// Allows the next frame and tells the console to send it.
void Start(HWND client);
// Takes no more frames and tells the console to stop.
void Stop(HWND client);
// Stops and drops the subscription (the client closes).
void Drop(HWND client);

// Copies the whole frame memory of `tab` into `buffer`. False, with the buffer
// untouched, when the memory does not exist or is smaller than a frame memory.
bool CopyFrameMemory(int tab, std::span<unsigned char, kFrameMemoryBytes> buffer);

}  // namespace morvane::console
