// The Print and Print Setup dialogs.
#include "platform/ui/print_dialog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/folder_dialog.h"
#include "platform/gdi/device_context.h"
#include "platform/win/string_compare.h"
#include "platform/ui/internal/dialog_run.h"
#include "platform/ui/message_box.h"
#include "platform/ui/static_control.h"
#include "platform/win/ini_profile.h"
#include "platform/win/send.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace ui {
namespace {

// Keeps the process's list of printers and runs the Print and Print Setup dialogs over the
// caller's PRINTDLG. PrintDlg reads the caller's DEVMODE into a Choice, lets a dialog change it,
// and after OK writes it back as DEVMODE and DEVNAMES blocks. The Print dialog can open the set-up
// dialog on its own Choice, and the set-up works on a copy that counts only on OK. The list is
// guarded by a mutex and handed out as copies, and its first entry is taken as the default printer
// throughout.
std::mutex printers_mutex;
// To be called with printers_mutex held, and the reference must not be used after the lock is
// gone. The vector is never deleted, so it can still be read while static objects are being
// destroyed.
std::vector<PrinterInfo>& PrinterList() {
  static auto* printers = new std::vector<PrinterInfo>{{"PDF", "pdf", "FILE:"}};  // lives until exit
  return *printers;
}

// The user's system profile names the default printer ("device" in
// "windows": "name,driver,port"), as programs read it to learn whether
// there is one; kept in step with the list, whose first printer is it.
void KeepDefaultPrinterEntry(const std::vector<PrinterInfo>& printers) {
  // For the built-in printer this is "PDF,pdf,FILE:"; an empty list gives an empty text.
  const std::string wanted = printers.empty()
                                 ? std::string()
                                 : printers.front().name + ',' + printers.front().driver + ',' + printers.front().port;
  char entry[512] = "";
  GetProfileString("windows", "device", "", entry, sizeof entry);
  // Printers calls this each time, so the profile is written only when the entry differs.
  if (wanted == entry) return;
  // A null value removes the entry, so an empty list leaves no default printer behind.
  WriteProfileString("windows", "device", wanted.empty() ? nullptr : wanted.c_str());
}

}  // namespace

void SetPrinters(std::vector<PrinterInfo> printers) {
  {
    std::lock_guard lock(printers_mutex);
    // Copied, not moved, because the profile entry is made from the same vector afterwards. That
    // step stands outside the block, so the mutex is not held during profile access.
    PrinterList() = printers;
  }
  KeepDefaultPrinterEntry(printers);
}

// Gives a copy, so a later SetPrinters does not disturb a caller in the middle of a loop. Two
// calls may therefore give different lists.
std::vector<PrinterInfo> Printers() {
  std::vector<PrinterInfo> printers;
  {
    std::lock_guard lock(printers_mutex);
    printers = PrinterList();
  }
  KeepDefaultPrinterEntry(printers);
  return printers;
}

}  // namespace ui

namespace ui::internal {
namespace {

constexpr DWORD kGroup = BS_GROUPBOX;
// An automatic radio button clears the others of its group by itself, so the groups in the tables
// below have to be right.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;

// WS_GROUP starts a group that runs to the next control with that style. The printer combo box
// carries it to close the group of the two printer buttons, and the paper combo box does so for
// the orientation buttons; without them the choices would clear one another.
constexpr DialogItem kSetupItems[] = {
    {-1, WC_BUTTON, "Printer", kGroup, 6, 4, 200, 54},
    {rad3, WC_BUTTON, "&Default printer", kRadio | WS_GROUP, 12, 16, 188, 10},
    {rad4, WC_BUTTON, "Specific &printer:", kRadio, 12, 29, 188, 10},
    {cmb1, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 24, 40, 176, 60},
    {-1, WC_BUTTON, "Orientation", kGroup, 6, 62, 80, 42},
    {rad1, WC_BUTTON, "Po&rtrait", kRadio | WS_GROUP, 14, 74, 66, 10},
    {rad2, WC_BUTTON, "&Landscape", kRadio, 14, 88, 66, 10},
    {-1, WC_BUTTON, "Paper", kGroup, 92, 62, 114, 42},
    {-1, WC_STATIC, "Si&ze:", SS_LEFT, 98, 78, 24, 9},
    {cmb2, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 124, 76, 76, 60},
    {-1, WC_BUTTON, "Save PDF files in", kGroup, 6, 108, 258, 32},
    {edt4, WC_EDIT, "", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 12, 121, 190, 12, WS_EX_CLIENTEDGE},
    {psh2, WC_BUTTON, "&Browse...", BS_PUSHBUTTON | WS_TABSTOP, 208, 120, 50, 14},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 214, 6, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 214, 24, 50, 14},
};

// The control ids hold within one dialog only: rad1 and rad3 are All and Pages here, but Portrait
// and Default printer in the set-up dialog. ES_NUMBER keeps typing to digits, while the range is
// checked on OK.
constexpr DialogItem kPrintItems[] = {
    {-1, WC_STATIC, "Printer:", SS_LEFT, 6, 7, 34, 9},
    {stc1, WC_STATIC, "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 42, 7, 160, 9},
    {-1, WC_BUTTON, "Print range", kGroup, 6, 20, 196, 50},
    {rad1, WC_BUTTON, "&All", kRadio | WS_GROUP, 12, 32, 60, 10},
    {rad3, WC_BUTTON, "P&ages", kRadio, 12, 50, 40, 10},
    {-1, WC_STATIC, "&From:", SS_RIGHT, 54, 51, 24, 9},
    {edt1, WC_EDIT, "", ES_NUMBER | WS_TABSTOP | WS_GROUP, 80, 49, 30, 12, WS_EX_CLIENTEDGE},
    {-1, WC_STATIC, "&To:", SS_RIGHT, 114, 51, 18, 9},
    {edt2, WC_EDIT, "", ES_NUMBER | WS_TABSTOP, 134, 49, 30, 12, WS_EX_CLIENTEDGE},
    {-1, WC_STATIC, "&Copies:", SS_LEFT, 6, 80, 32, 9},
    {edt3, WC_EDIT, "", ES_NUMBER | WS_TABSTOP | WS_GROUP, 42, 78, 30, 12, WS_EX_CLIENTEDGE},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 210, 6, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 210, 24, 50, 14},
    {psh1, WC_BUTTON, "&Setup...", BS_PUSHBUTTON | WS_TABSTOP, 210, 48, 50, 14},
};

// The name is also the key by which SetupProc finds the size again, so names must be unique and
// fit its buffer of 32 characters with the NUL.
struct Paper {
  short size;
  const char* name;
};
constexpr Paper kPapers[] = {
    {DMPAPER_LETTER, "Letter"}, {DMPAPER_LEGAL, "Legal"}, {DMPAPER_A4, "A4"}, {DMPAPER_A3, "A3"}};

// The choice the dialogs work on, read from and written back to the caller's
// blocks.
struct Choice {
  // A name as in Printers(), by which the entry is looked up again each time.
  std::string printer;
  // Records which of the two printer buttons is on; printer holds a name in both cases.
  bool is_default = true;
  short orientation = DMORIENT_PORTRAIT;
  // May hold a size from the caller's DEVMODE that kPapers does not list.
  short paper = DMPAPER_LETTER;
};

// Goes by the driver and ignores case, so a printer of another name with that driver counts too.
bool IsPdfPrinter(const PrinterInfo& printer) { return lstrcmpi(printer.driver.c_str(), gdi::kPdfPrinterDriver) == 0; }

// The printer the set-up dialog's controls choose now.
const PrinterInfo* ChosenPrinter(HWND dialog, const std::vector<PrinterInfo>& printers) {
  // The pointer leads into the caller's vector, which must outlive it. Null is returned for an
  // empty list alone.
  if (printers.empty()) return nullptr;
  const LRESULT index = SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0);
  // The list may have become shorter since the combo box was filled, so an index past its end
  // falls back to the default printer, as does no selection.
  if (IsDlgButtonChecked(dialog, rad3) == BST_CHECKED || index < 0 ||
      static_cast<std::size_t>(index) >= printers.size())
    return &printers.front();
  return &printers[static_cast<std::size_t>(index)];
}

// The PDF printer's folder is offered only while it is the chosen printer.
void ShowFolderChoice(HWND dialog) {
  const std::vector<PrinterInfo> printers = Printers();
  const PrinterInfo* chosen = ChosenPrinter(dialog, printers);
  // With no printers chosen is null and both controls are disabled.
  const BOOL pdf = chosen && IsPdfPrinter(*chosen);
  EnableWindow(GetDlgItem(dialog, edt4), pdf);
  EnableWindow(GetDlgItem(dialog, psh2), pdf);
}

int StartInFolder(HWND hwnd, UINT message, LPARAM, LPARAM data) {
  // The folder can be selected once the browser reports it is ready. TRUE says that data is a path
  // text and not an item list; it is the lParam given in BrowseForFolder.
  if (message == BFFM_INITIALIZED) SendMessage(hwnd, BFFM_SETSELECTION, TRUE, data);
  return 0;
}

void BrowseForFolder(HWND dialog) {
  char current[MAX_PATH] = "";
  GetDlgItemText(dialog, edt4, current, sizeof current);
  BROWSEINFO info{};
  info.hwndOwner = dialog;
  info.lpszTitle = "Choose the folder for PDF files:";
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = &StartInFolder;
  // The callback reads this buffer while the browser is open; it stays valid because
  // SHBrowseForFolder returns only after that.
  info.lParam = reinterpret_cast<LPARAM>(current);
  // Null means the user cancelled, and the field keeps its text.
  if (PIDLIST_ABSOLUTE list = SHBrowseForFolder(&info)) {
    char path[MAX_PATH] = "";
    if (SHGetPathFromIDList(list, path)) SetDlgItemText(dialog, edt4, path);
    // The item list belongs to the caller and is freed whether or not it gave a path.
    CoTaskMemFree(list);
  }
}

// Keeps the folder the dialog names for the PDF printer; false (the dialog
// stays) when it is not a folder or cannot be kept.
bool KeepFolder(HWND dialog) {
  const std::vector<PrinterInfo> printers = Printers();
  const PrinterInfo* chosen = ChosenPrinter(dialog, printers);
  // For another printer the folder field is disabled, so its text is not checked and cannot hold
  // up OK.
  if (!chosen || !IsPdfPrinter(*chosen)) return true;
  char folder[MAX_PATH] = "";
  GetDlgItemText(dialog, edt4, folder, sizeof folder);
  std::error_code error;
  // An empty field is refused like a missing folder. The error code keeps is_directory from
  // throwing on a path it cannot examine.
  if (!folder[0] || !std::filesystem::is_directory(folder, error)) {
    const std::string text = std::string("The folder \"") + folder + "\" does not exist.";
    MessageBox(dialog, text.c_str(), "Print Setup", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Stored only when it differs from the folder in use, so a plain OK writes nothing.
  if (std::filesystem::path(folder) != gdi::PdfPrinterFolder() && !gdi::SetPdfPrinterFolder(folder)) {
    MessageBox(dialog, "The folder could not be kept for the next time.", "Print Setup", MB_OK | MB_ICONEXCLAMATION);
  }
  return true;
}

// What PrintProc works on: the caller's record itself, changed on OK, and a copy of the choice
// that PrintDlg takes back when the dialog has ended.
struct PrintState {
  PRINTDLG* pd;
  Choice choice;
};

// Cuts a long name one byte short of the field and zeroes the rest, so the field ends in a NUL.
void CopyName(BYTE (&field)[CCHDEVICENAME], const std::string& name) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), sizeof field - 1));
}

Choice ReadChoice(const PRINTDLG& pd) {
  const std::vector<PrinterInfo> printers = Printers();
  Choice choice;
  // The first printer stands unless the caller's block names one from the list.
  choice.printer = printers.empty() ? std::string() : printers.front().name;
  // A missing block, or one too small to hold a DEVMODE, is not read, and the defaults of Choice
  // apply.
  if (pd.hDevMode && GlobalSize(pd.hDevMode) >= sizeof(DEVMODE)) {
    const auto* mode = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
    // A name may fill its field without a NUL, so the length is bounded by the field.
    const std::string name(reinterpret_cast<const char*>(mode->dmDeviceName),
                           strnlen(reinterpret_cast<const char*>(mode->dmDeviceName), CCHDEVICENAME));
    for (const PrinterInfo& printer : printers) {
      if (printer.name == name) {
        choice.printer = name;
        choice.is_default = printer.name == printers.front().name;
      }
    }
    // dmFields says which members the caller has filled in; the others are ignored.
    if (mode->dmFields & DM_ORIENTATION) choice.orientation = mode->dmOrientation;
    if (mode->dmFields & DM_PAPERSIZE) choice.paper = mode->dmPaperSize;
    GlobalUnlock(pd.hDevMode);
  }
  return choice;
}

// Writes the choice into the caller's blocks, made when missing.
bool WriteChoice(PRINTDLG& pd, const Choice& choice) {
  // If the name is no longer in the list, it is kept with an empty driver and port.
  PrinterInfo printer{choice.printer, "", ""};
  const std::vector<PrinterInfo> printers = Printers();
  for (const PrinterInfo& p : printers) {
    if (p.name == choice.printer) printer = p;
  }
  // Blocks made here are left in pd for the caller to free, even when the function returns false
  // further down.
  if (!pd.hDevMode) pd.hDevMode = GlobalAlloc(GHND, sizeof(DEVMODE));
  // A DEVMODE block that is too small is refused and not replaced, unlike the names block below.
  if (!pd.hDevMode || GlobalSize(pd.hDevMode) < sizeof(DEVMODE)) return false;
  auto* mode = static_cast<DEVMODE*>(GlobalLock(pd.hDevMode));
  *mode = DEVMODE{};
  CopyName(mode->dmDeviceName, printer.name);
  mode->dmSpecVersion = 0x0401;
  mode->dmSize = sizeof(DEVMODE);
  // Names the members that hold values; ReadChoice looks at these bits when the block comes back.
  mode->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
  mode->dmOrientation = choice.orientation;
  mode->dmPaperSize = choice.paper;
  // A copy count of 0 is written as 1.
  mode->dmCopies = static_cast<short>(std::max<WORD>(pd.nCopies, 1));
  GlobalUnlock(pd.hDevMode);
  // Driver, name and port, each NUL-ended, in the order the offsets below assume. The built-in
  // printer gives "pdf", "PDF" and "FILE:", 4 + 4 + 6 = 14 bytes.
  const std::string texts = printer.driver + '\0' + printer.name + '\0' + printer.port + '\0';
  const std::size_t size = sizeof(DEVNAMES) + texts.size();
  if (pd.hDevNames && GlobalSize(pd.hDevNames) < size) {
    // The old handle is dead after this, so the caller must take the new one from pd. A block that
    // is large enough is reused.
    GlobalFree(pd.hDevNames);
    pd.hDevNames = nullptr;
  }
  if (!pd.hDevNames) pd.hDevNames = GlobalAlloc(GHND, size);
  if (!pd.hDevNames) return false;
  auto* names = static_cast<BYTE*>(GlobalLock(pd.hDevNames));
  DEVNAMES header{};
  // Offsets count from the start of the block, and the + 1 steps over each NUL. For the built-in
  // printer the name starts 4 bytes after the driver and the port 4 bytes after the name.
  header.wDriverOffset = sizeof(DEVNAMES);
  header.wDeviceOffset = static_cast<WORD>(header.wDriverOffset + printer.driver.size() + 1);
  header.wOutputOffset = static_cast<WORD>(header.wDeviceOffset + printer.name.size() + 1);
  header.wDefault = !printers.empty() && printers.front().name == printer.name ? DN_DEFAULTPRN : 0;
  std::memcpy(names, &header, sizeof header);
  std::memcpy(names + sizeof header, texts.data(), texts.size());
  GlobalUnlock(pd.hDevNames);
  return true;
}

INT_PTR SetupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* choice = reinterpret_cast<Choice*>(GetWindowLongPtr(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      choice = reinterpret_cast<Choice*>(lParam);
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      const std::vector<PrinterInfo> printers = Printers();
      if (!printers.empty()) {
        const std::string label = "&Default printer (" + printers.front().name + ")";
        SetDlgItemText(dialog, rad3, label.c_str());
      }
      // The combo box does not sort, so an entry's index is the printer's index in the list; the
      // IDOK case depends on that.
      for (const PrinterInfo& printer : printers) {
        const std::string entry = printer.name + " on " + printer.port;
        SendDlgItemMessage(dialog, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
      }
      for (std::size_t i = 0; i < printers.size(); ++i) {
        if (printers[i].name == choice->printer) SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, i, 0);
      }
      CheckRadioButton(dialog, rad3, rad4, choice->is_default ? rad3 : rad4);
      CheckRadioButton(dialog, rad1, rad2, choice->orientation == DMORIENT_LANDSCAPE ? rad2 : rad1);
      for (const Paper& paper : kPapers) {
        // The selection uses the index the combo box returns, not the position in kPapers.
        const LRESULT at = SendDlgItemMessage(dialog, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper.name));
        if (paper.size == choice->paper) SendDlgItemMessage(dialog, cmb2, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
      }
      // A size that kPapers lacks has selected nothing, so the first entry, Letter, is shown, and
      // OK will record it.
      if (SendDlgItemMessage(dialog, cmb2, CB_GETCURSEL, 0, 0) < 0)
        SendDlgItemMessage(dialog, cmb2, CB_SETCURSEL, 0, 0);
      SetDlgItemText(dialog, edt4, gdi::PdfPrinterFolder().string().c_str());
      // Comes after the buttons and the combo box are set, since it reads them to find the chosen
      // printer.
      ShowFolderChoice(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case cmb1:
          // Picking a printer from the list switches to the specific printer; otherwise the
          // default button would still win on OK.
          if (HIWORD(wParam) == CBN_SELCHANGE) CheckRadioButton(dialog, rad3, rad4, rad4);
          ShowFolderChoice(dialog);
          return TRUE;
        case rad3:
        case rad4:
          ShowFolderChoice(dialog);
          return TRUE;
        case psh2:
          BrowseForFolder(dialog);
          return TRUE;
        case IDOK: {
          // Checked before the choice is touched, so a refused folder leaves the dialog open with
          // nothing changed.
          if (!KeepFolder(dialog)) return TRUE;
          const std::vector<PrinterInfo> printers = Printers();
          const LRESULT index = SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0);
          // The same rule as in ChosenPrinter: without a selection in the list the default printer
          // is meant.
          const bool use_default = IsDlgButtonChecked(dialog, rad3) == BST_CHECKED || index < 0;
          if (!printers.empty()) {
            choice->printer = use_default ? printers.front().name : printers[static_cast<std::size_t>(index)].name;
          }
          choice->is_default = use_default;
          choice->orientation =
              IsDlgButtonChecked(dialog, rad2) == BST_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
          const LRESULT paper = SendDlgItemMessage(dialog, cmb2, CB_GETCURSEL, 0, 0);
          // Stays empty when no paper is selected; no name in kPapers matches then and the paper
          // is left as it was.
          char name[32] = "";
          if (paper >= 0)
            SendDlgItemMessage(dialog, cmb2, CB_GETLBTEXT, static_cast<WPARAM>(paper), reinterpret_cast<LPARAM>(name));
          for (const Paper& p : kPapers) {
            if (std::strcmp(p.name, name) == 0) choice->paper = p.size;
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

INT_PTR RunSetup(HWND owner, Choice& choice) {
  const DialogTemplate dialog{"Print Setup", kSystemDialogStyle, 0, 0, 270, 146, kSetupItems};
  // The dialog changes this copy, so cancelling leaves the caller's choice as it was.
  Choice working = choice;
  const INT_PTR result = RunDialogTemplate(dialog, owner, &SetupProc, reinterpret_cast<LPARAM>(&working),
                                           ResourceName{PRNSETUPDLGORD, {}});
  if (result == IDOK) choice = working;
  return result;
}

INT_PTR PrintProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<PrintState*>(GetWindowLongPtr(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<PrintState*>(lParam);
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      const PRINTDLG& pd = *state->pd;
      SetDlgItemText(dialog, stc1, state->choice.printer.c_str());
      const bool pages = pd.Flags & PD_PAGENUMS;
      CheckRadioButton(dialog, rad1, rad3, pages ? rad3 : rad1);
      // A first page below the allowed range is raised to its start: 0 with a minimum of 1 shows
      // 1. A last page of 0 shows the highest page instead.
      SetDlgItemInt(dialog, edt1, std::max(pd.nFromPage, pd.nMinPage), FALSE);
      SetDlgItemInt(dialog, edt2, pd.nToPage ? pd.nToPage : pd.nMaxPage, FALSE);
      SetDlgItemInt(dialog, edt3, std::max<WORD>(pd.nCopies, 1), FALSE);
      // The caller allows no page range, so the button and both fields are disabled; the number of
      // copies stays open.
      if (pd.Flags & PD_NOPAGENUMS) {
        for (const int id : {rad3, edt1, edt2}) EnableWindow(GetDlgItem(dialog, id), FALSE);
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case psh1:
          // The result can be ignored: RunSetup changes the choice on OK alone, and setting the
          // same name again does no harm.
          RunSetup(dialog, state->choice);
          SetDlgItemText(dialog, stc1, state->choice.printer.c_str());
          return TRUE;
        case edt1:
        case edt2:
          // Setting the fields in WM_INITDIALOG also sends EN_CHANGE. The focus test lets through
          // just what the user types; without it the dialog would open with Pages chosen instead
          // of All.
          if (HIWORD(wParam) == EN_CHANGE && GetFocus() == reinterpret_cast<HWND>(lParam)) {
            CheckRadioButton(dialog, rad1, rad3, rad3);
          }
          return TRUE;
        case IDOK: {
          PRINTDLG& pd = *state->pd;
          BOOL ok_from = FALSE, ok_to = FALSE, ok_copies = FALSE;
          const UINT from = GetDlgItemInt(dialog, edt1, &ok_from, FALSE);
          const UINT to = GetDlgItemInt(dialog, edt2, &ok_to, FALSE);
          const UINT copies = GetDlgItemInt(dialog, edt3, &ok_copies, FALSE);
          const bool pages = IsDlgButtonChecked(dialog, rad3) == BST_CHECKED;
          // Looked at only when Pages is chosen, so odd text in the fields does not hinder
          // printing everything. An empty field fails its ok flag; with pages 1 to 10 allowed, 3
          // to 12 and 5 to 4 are both refused.
          if (pages && (!ok_from || !ok_to || from < pd.nMinPage || to > pd.nMaxPage || from > to)) {
            const std::string text = "The page range must lie between " + std::to_string(pd.nMinPage) + " and " +
                                     std::to_string(pd.nMaxPage) + ".";
            MessageBox(dialog, text.c_str(), "Print", MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
          }
          // The upper limit also keeps the count within the WORD it is stored in.
          if (!ok_copies || copies < 1 || copies > 9999) {
            MessageBox(dialog, "The number of copies must lie between 1 and 9999.", "Print",
                       MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
          }
          // PD_ALLPAGES is 0, so it is the clearing of the other two bits that says all pages. The
          // remaining flags pass through unchanged.
          pd.Flags = (pd.Flags & ~(PD_PAGENUMS | PD_SELECTION)) | (pages ? PD_PAGENUMS : PD_ALLPAGES);
          // With All chosen the caller's page numbers are left as they came.
          if (pages) {
            pd.nFromPage = static_cast<WORD>(from);
            pd.nToPage = static_cast<WORD>(to);
          }
          pd.nCopies = static_cast<WORD>(copies);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace ui::internal

BOOL PrintDlg(LPPRINTDLG pd) {
  namespace internal = ui::internal;
  internal::SetCommonDialogError(0);
  if (!pd || pd->lStructSize != sizeof(PRINTDLG)) {
    internal::SetCommonDialogError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  // Without a printer there is nothing to choose from, so this ends with an error before any
  // dialog appears.
  if (ui::Printers().empty()) {
    internal::SetCommonDialogError(PDERR_NODEFAULTPRN);
    return FALSE;
  }
  // From here on a failed or cancelled call leaves no old handle for the caller to mistake for a
  // new one.
  pd->hDC = nullptr;
  internal::Choice choice = internal::ReadChoice(*pd);
  // Stays IDOK when no dialog is shown, so PD_RETURNDEFAULT goes straight on to writing the
  // blocks.
  INT_PTR result = IDOK;
  if (!(pd->Flags & PD_RETURNDEFAULT)) {
    if (pd->Flags & PD_PRINTSETUP) {
      result = internal::RunSetup(pd->hwndOwner, choice);
    } else {
      internal::PrintState state{pd, choice};
      const ui::DialogTemplate dialog{"Print", internal::kSystemDialogStyle, 0, 0, 266, 98, internal::kPrintItems};
      result = internal::RunDialogTemplate(dialog, pd->hwndOwner, &internal::PrintProc,
                                           reinterpret_cast<LPARAM>(&state), ui::ResourceName{PRINTDLGORD, {}});
      // Taken over after Cancel as well, but the return below then comes before it is written
      // anywhere.
      choice = state.choice;
    }
  } else {
    // Replaces what ReadChoice found: the caller asked for the defaults, so the first printer,
    // portrait and Letter are used.
    choice = internal::Choice{ui::Printers().front().name, true, DMORIENT_PORTRAIT, DMPAPER_LETTER};
  }
  // Cancelling also returns FALSE but leaves the error at 0.
  if (result == -1) internal::SetCommonDialogError(CDERR_DIALOGFAILURE);
  if (result != IDOK) return FALSE;
  // Must come before the device context is made, which takes its settings from pd->hDevMode.
  if (!internal::WriteChoice(*pd, choice)) {
    internal::SetCommonDialogError(CDERR_MEMALLOCFAILURE);
    return FALSE;
  }
  if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
    std::string driver;
    for (const ui::PrinterInfo& printer : ui::Printers()) {
      if (printer.name == choice.printer) driver = printer.driver;
    }
    // WriteChoice has succeeded, so the block exists and holds a full DEVMODE.
    const void* mode = GlobalLock(pd->hDevMode);
    // The device context belongs to the caller, who has to delete it.
    pd->hDC = CreateDC(driver.c_str(), choice.printer.c_str(), nullptr, mode);
    GlobalUnlock(pd->hDevMode);
  }
  return TRUE;
}
