// The logging dialog's template and the texts of its layout list.
#include "morvane/dialogs/logging_dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;

constexpr ui::DialogItem kLoggingItems[] = {
    {-1, WC_STATIC, "", SS_ETCHEDFRAME, 6, 6, 252, 60},
    {20003, WC_BUTTON, "Results Logging", BS_AUTOCHECKBOX | WS_TABSTOP, 14, 14, 100, 10},
    {20009, WC_BUTTON, "Browse...", kPush, 196, 12, 54, 14},
    {-1, WC_STATIC, "File", SS_LEFT, 14, 32, 30, 9},
    {20004, WC_EDIT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 46, 30, 204, 13},
    {-1, WC_STATIC, "Format", SS_LEFT, 14, 50, 30, 9},
    {20005, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 46, 48, 90, 40},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 146, 72, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", kPush, 202, 72, 50, 14},
};
constexpr ui::DialogTemplate kLoggingDialog{"Results Logging", kDialogStyle, 0, 0, 264, 92, kLoggingItems};

constexpr winlayer::StringResource kLoggingStrings[] = {
    {12524, "Math Program"},
    {12525, "Spreadsheet"},
};

}  // namespace

std::span<const winlayer::StringResource> LoggingDialogStrings() { return kLoggingStrings; }

void RegisterLoggingDialog() {
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kLoggingResource), kLoggingDialog);
}
