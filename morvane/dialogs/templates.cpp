// The templates of the File menu's dialogs and the texts of the logging
// dialog's layout list. The spins are made by their fields and sit beside them.
#include "morvane/controls/dialog_styles.h"
#include "morvane/dialogs/export_dialog.h"
#include "morvane/dialogs/frog_dialog.h"
#include "morvane/dialogs/load_save_dialog.h"
#include "morvane/dialogs/logging_dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

using namespace morvane::dialog_styles;

// Each item gives id, class, text, style, then left, top, width and height. The numbered ids must
// match the constants in logging_dialog.cpp; -1 marks items that no code looks up. The frame ends
// at 6 + 60 = 66, so the buttons at 72 lie below it. The list has no sorting style, which keeps
// its entries in the order they were added, and its height of 40 includes the part that drops
// down.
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

// The order of the items sets the tab order. Apart from the labels and "Browse..." it follows the
// fields of ExportDialogXfer, though the transfer itself depends on the order in which the
// controls are made.
constexpr ui::DialogItem kExportItems[] = {
    {-1, WC_STATIC, "Export File Name", SS_LEFT, 8, 8, 80, 9},
    {21402, WC_EDIT, "", kText, 8, 19, 190, 13},
    {21401, WC_BUTTON, "Browse...", kPush, 204, 18, 50, 14},
    {21403, WC_BUTTON, "Fitted Curve Plot (BMP)", kCheck, 8, 40, 110, 10},
    {21404, WC_BUTTON, "Data Frames", kCheck, 8, 56, 80, 10},
    {-1, WC_STATIC, "Start Frame", SS_LEFT, 18, 74, 62, 9},
    {21006, WC_EDIT, "", kNumber, 80, 72, 36, 13},
    {-1, WC_STATIC, "Number of Frames", SS_LEFT, 18, 92, 62, 9},
    {21405, WC_EDIT, "", kNumber, 80, 90, 36, 13},
    {-1, WC_STATIC, "Export Formats and Extensions", SS_LEFT, 140, 56, 114, 9},
    {21407, WC_BUTTON, "BMP (.BMP)", kCheck, 148, 70, 100, 10},
    {21408, WC_BUTTON, "ASCII Comma (.CMA)", kCheck, 148, 84, 100, 10},
    {21409, WC_BUTTON, "ASCII Space (.SPC)", kCheck, 148, 98, 100, 10},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 148, 120, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", kPush, 204, 120, 50, 14},
};
// The height leaves a margin of 8 under the buttons: they end at 120 + 14 = 134 of 142.
constexpr ui::DialogTemplate kExportDialog{"Export Image", kDialogStyle, 0, 0, 262, 142, kExportItems};

// The ids left out between the edits, 11507 after 11506 for example, belong to the spins. The
// edits end at 122 + 50 = 172 and the buttons begin at 204, so a spin has 32 units of room; a
// wider edit would take it away.
constexpr ui::DialogItem kFROGItems[] = {
    {-1, WC_STATIC, "File", SS_LEFT, 8, 10, 20, 9},
    {21001, WC_EDIT, "", kText, 30, 8, 168, 13},
    {21008, WC_BUTTON, "Browse...", kPush, 204, 7, 50, 14},
    {11501, WC_BUTTON, "Use Header Information", kCheck, 8, 28, 110, 10},
    {-1, WC_STATIC, "Number of Delay Points", SS_LEFT, 8, 46, 110, 9},
    {11502, WC_EDIT, "", kNumber, 122, 44, 50, 13},
    {-1, WC_STATIC, "Number of Wavelength Points", SS_LEFT, 8, 64, 110, 9},
    {11504, WC_EDIT, "", kNumber, 122, 62, 50, 13},
    {-1, WC_STATIC, "Delay Increment, fs", SS_LEFT, 8, 82, 110, 9},
    {11506, WC_EDIT, "", kNumber, 122, 80, 50, 13},
    {-1, WC_STATIC, "Wavelength Increment, nm", SS_LEFT, 8, 100, 110, 9},
    {11508, WC_EDIT, "", kNumber, 122, 98, 50, 13},
    {-1, WC_STATIC, "Center Wavelength, nm", SS_LEFT, 8, 118, 110, 9},
    {11510, WC_EDIT, "", kNumber, 122, 116, 50, 13},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 204, 44, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", kPush, 204, 62, 50, 14},
    {9, WC_BUTTON, "Help", kPush, 204, 80, 50, 14},
};
constexpr ui::DialogTemplate kFROGDialog{"Save FROG As...", kDialogStyle, 0, 0, 262, 138, kFROGItems};

// 21001 and 21008 appear in the save and FROG templates too, which is allowed because an id has to
// be unique only within its own dialog. The text of 21009 is a placeholder that EvRecords replaces
// with the count.
constexpr ui::DialogItem kLoadItems[] = {
    {-1, WC_STATIC, "File", SS_LEFT, 8, 10, 20, 9},
    {21001, WC_EDIT, "", kText, 30, 8, 206, 13},
    {21009, WC_STATIC, "Records", SS_LEFT, 30, 26, 100, 9},
    {21008, WC_BUTTON, "Browse...", kPush, 242, 7, 50, 14},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 186, 40, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", kPush, 242, 40, 50, 14},
};
constexpr ui::DialogTemplate kLoadDialog{"Load Data from File", kDialogStyle, 0, 0, 300, 62, kLoadItems};

// Has no item 21009, just as LoadSaveDialog makes the record line for the load form alone. An item
// added here would need a control made there.
constexpr ui::DialogItem kSaveItems[] = {
    {-1, WC_STATIC, "File", SS_LEFT, 8, 10, 20, 9},
    {21001, WC_EDIT, "", kText, 30, 8, 206, 13},
    {21008, WC_BUTTON, "Browse...", kPush, 242, 7, 50, 14},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 186, 40, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", kPush, 242, 40, 50, 14},
};
constexpr ui::DialogTemplate kSaveDialog{"Save Data to File", kDialogStyle, 0, 0, 300, 62, kSaveItems};

// The ids are the ones LoggingDialog asks for by number when it fills its list.
constexpr winlayer::StringResource kLoggingStrings[] = {
    {12524, "Math Program"},
    {12525, "Spreadsheet"},
};

}  // namespace

// The span refers to a constant array with static lifetime, so it stays valid for the whole run.
// Until the program adds these entries to its string table, the list shows empty texts.
std::span<const winlayer::StringResource> LoggingDialogStrings() { return kLoggingStrings; }

// Must run before a LoggingDialog is executed. The cast to WORD loses nothing, as 20000 fits in 16
// bits.
void RegisterLoggingDialog() {
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kLoggingResource), kLoggingDialog);
}

// TFileDialogsMaker opens the dialog with the id from the request, kExportDialogResource, so that
// constant and the one registered here must have the same value.
void RegisterExportDialog() { ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kExportResource), kExportDialog); }

// The same holds for kFROGDialogResource and this id.
void RegisterFROGDialog() { ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kFROGResource), kFROGDialog); }

// Two templates for one class: LoadSaveDialog compares its id with kLoadResource, and any other id
// gives the save form.
void RegisterLoadSaveDialogs() {
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kLoadResource), kLoadDialog);
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kSaveResource), kSaveDialog);
}
