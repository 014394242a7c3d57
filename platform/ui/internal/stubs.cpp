/*
 * Defines these registration, focus, message and painting functions with empty bodies;
 * UserDefaultProc answers 0 to every message.
 */
#include "platform/ui/internal/registration.h"
#include "platform/ui/internal/user_defaults.h"
#include "platform/ui/internal/dialog_focus.h"
namespace ui::internal {
void RegisterDialogClass() {}
void RegisterMenuClasses() {}
void NoteDialogFocus(HWND) {}
LRESULT UserDefaultProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
void PaintNonClientState(HWND, HDC, const winlayer::NonClientLayout&) {}
}
