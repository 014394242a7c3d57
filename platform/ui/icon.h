// Icons: the system's standard pictures (the message box's stop sign,
// question mark, warning triangle and information sign, and the application
// icon), 32 x 32 pixels, drawn by this layer in the classic colours; and a
// program's own icons, which a Windows program compiles into its executable
// and a program here registers as drawings at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/resources.h"

inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline const LPCSTR IDI_HAND = MAKEINTRESOURCE(32513);
inline const LPCSTR IDI_QUESTION = MAKEINTRESOURCE(32514);
inline const LPCSTR IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline const LPCSTR IDI_ASTERISK = MAKEINTRESOURCE(32516);
inline const LPCSTR IDI_WARNING = IDI_EXCLAMATION;
inline const LPCSTR IDI_ERROR = IDI_HAND;
inline const LPCSTR IDI_INFORMATION = IDI_ASTERISK;

// A program's registered icon by number (any instance), or a standard icon
// with a null instance; null (ERROR_RESOURCE_NAME_NOT_FOUND) for anything
// else. Icons are shared and never destroyed.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);

// Draws the icon with its corner at (x, y); transparent pixels are left.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// DrawIcon at another size (nearest pixel); 0 keeps the icon's own size.
inline constexpr UINT DI_NORMAL = 0x0003;
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker_free, UINT flags);
// Standard icons ignore it (TRUE).
BOOL DestroyIcon(HICON icon);

namespace ui {

// The icon's size; 0 x 0 for an unknown icon.
SIZE IconSize(HICON icon);

// Registers the program's icon `id`, drawn by `draw` into a 32 x 32 DC
// whose untouched pixels stay transparent. The first drawing of a number
// stays.
void RegisterIcon(WORD id, const std::function<void(HDC)>& draw);
// The number of a standard or registered icon; 0 for an unknown one.
int IconResource(HICON icon);
// The icon's `size` x `size` pixels 0xAARRGGBB, rows top first, alpha 0
// where transparent; false for an unknown icon.
bool IconPixels(HICON icon, std::vector<std::uint32_t>& pixels, int& size);

}  // namespace ui
