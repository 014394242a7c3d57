// What the common dialogs (open_save_dialog.h, print_dialog.h,
// folder_dialog.h) share: their error codes, and the ids of the controls a
// test or a hook finds in them.
//
// Each common dialog is a modal dialog built from this layer's controls and
// goes through the dialog handler (dialog.h) like any other, under the
// resource number Windows gives its template, so a test answers it by setting
// its controls and pressing OK, or by cancelling (testing/scripted_dialogs.h).
#pragma once

#include "platform/win/kernel/windef.h"

// CommDlgExtendedError's codes.
inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
inline constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;
inline constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
inline constexpr DWORD PDERR_CREATEICFAILURE = 0x100A;
inline constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
inline constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// The last common dialog's error on this thread; 0 after success or a cancel.
DWORD CommDlgExtendedError();

// Resource numbers of the templates (DialogRequest::name).
inline constexpr WORD FILEOPENORD = 1536;
inline constexpr WORD PRINTDLGORD = 1538;
inline constexpr WORD PRNSETUPDLGORD = 1539;
inline constexpr WORD BROWSEFOLDERORD = 1544;  // this layer's choose-folder dialog

// Control ids.
inline constexpr int chx1 = 0x0410;  // read-only check box
inline constexpr int rad1 = 0x0420;
inline constexpr int rad2 = 0x0421;
inline constexpr int rad3 = 0x0422;
inline constexpr int rad4 = 0x0423;
inline constexpr int stc1 = 0x0440;  // the current folder
inline constexpr int stc2 = 0x0441;
inline constexpr int stc3 = 0x0442;
inline constexpr int lst1 = 0x0460;  // files
inline constexpr int lst2 = 0x0461;  // folders
inline constexpr int cmb1 = 0x0470;  // file types; the printer
inline constexpr int cmb2 = 0x0471;  // paper size
inline constexpr int edt1 = 0x0480;  // the file or folder name
inline constexpr int edt2 = 0x0481;
inline constexpr int edt3 = 0x0482;
inline constexpr int edt4 = 0x0483;   // the PDF printer's folder
inline constexpr int psh2 = 0x0401;   // Browse for the PDF printer's folder
inline constexpr int psh15 = 0x040E;  // Help

namespace ui::internal {

// Sets this thread's CommDlgExtendedError code.
void SetCommonDialogError(DWORD code);

}  // namespace ui::internal
