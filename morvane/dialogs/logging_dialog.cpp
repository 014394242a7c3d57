/*
 * Edits a copy of the logging settings taken in the constructor. SetupWindow moves the copy into
 * the transfer buffer and the controls, EvFile changes just the text of the file edit, and
 * CloseWindow reads the controls back into the copy and stores it. The layout list works by index:
 * the stored format selects an entry, and the chosen entry's index becomes the stored format.
 */
#include "morvane/dialogs/logging_dialog.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "morvane/config/config.h"
#include "morvane/dialogs/browse.h"
#include "morvane/dialogs/file_paths.h"
#include "platform/owl/check_box.h"
#include "platform/owl/combo_box.h"
#include "platform/owl/edit.h"
#include "platform/owl/open_save_dialog.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

constexpr int kResultsLogging = 20003;
constexpr int kResultsFileName = 20004;
constexpr int kResultsFormat = 20005;
constexpr int kLoggingBrowse = 20009;
// Ids of the list's two texts, which must match the entries of kLoggingStrings in templates.cpp.
constexpr UINT kMathProgramString = 12524;
constexpr UINT kSpreadsheetString = 12525;

constexpr char kLoggingFilter[] = "Results Log|*.rlg|All Files (*.*)|*.*|";
constexpr char kLoggingOutOfMemory[] = "Not enough memory for the dialog.";

// True for exactly "rdr" in upper or lower case; "rdr.rlg" fails on its length. EvFile leaves such
// a name without an extension.
bool IsRemoteName(const std::string& name) {
  if (name.size() != 3) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != "rdr"[i]) return false;
  return true;
}

std::string Text(UINT id) {
  // Starts empty, so a text missing from the string table gives "" and not stray bytes.
  char text[64] = "";
  ::LoadString(nullptr, id, text, sizeof text);
  return text;
}

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(LoggingDialog, TTDialog)
  EV_BN_CLICKED(kLoggingBrowse, EvFile),
END_RESPONSE_TABLE;
// clang-format on

LoggingDialog::LoggingDialog(TWindow* parent, TConfig* config, TResId resId, TModule* module)
    : TTDialog(parent, config, resId, module), Logging(config->GetLogging()) {
  // The order of creation is the order of the fields in LoggingDialogXfer; change both together.
  try {
    new TCheckBox(this, kResultsLogging);
    new TEdit(this, kResultsFileName, sizeof LoggingDialogData.ResultsFileName);
    new TComboBox(this, kResultsFormat);
  } catch (const std::bad_alloc&) {
    BuildFailed = true;
    ::MessageBox(nullptr, kLoggingOutOfMemory, "", MB_OK | MB_ICONSTOP);
  }
  SetTransferBuffer(&LoggingDialogData);
}

// Destroys the window before the members, the transfer buffer among them, are gone.
LoggingDialog::~LoggingDialog() { Destroy(IDCANCEL); }

void LoggingDialog::SetupWindow() {
  TTDialog::SetupWindow();
  if (BuildFailed) {
    PostMessage(WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // -1 (the remote channel) shows as on too.
  LoggingDialogData.ResultsLogging = Logging.ResultsLogging != morvane::logging_mode::kOff ? BF_CHECKED : BF_UNCHECKED;
  std::snprintf(LoggingDialogData.ResultsFileName, sizeof LoggingDialogData.ResultsFileName, "%s",
                Logging.ResultsFileName);
  // The order of the two texts is fixed, because the stored format is used as the list index.
  LoggingDialogData.ResultsFormat.Clear();
  LoggingDialogData.ResultsFormat.AddString(Text(kMathProgramString).c_str());
  LoggingDialogData.ResultsFormat.AddString(Text(kSpreadsheetString).c_str());
  // A format other than these two selects nothing, and CloseWindow then keeps it.
  if (Logging.ResultsFormat == morvane::results_format::kMathProgram ||
      Logging.ResultsFormat == morvane::results_format::kSpreadsheet)
    LoggingDialogData.ResultsFormat.Select(Logging.ResultsFormat);
  TransferData(tdSetData);
}

void LoggingDialog::CloseWindow(int retVal) {
  if (!CanClose()) return;
  // Must precede Destroy, since the values are read from the controls.
  TransferData(tdGetData);
  // Writes 1 or 0, so a stored -1, shown as checked, comes back as 1 after OK.
  Logging.ResultsLogging = LoggingDialogData.ResultsLogging == BF_CHECKED ? 1 : 0;
  std::snprintf(Logging.ResultsFileName, sizeof Logging.ResultsFileName, "%s", LoggingDialogData.ResultsFileName);
  // A list with nothing chosen keeps the stored layout.
  if (LoggingDialogData.ResultsFormat.GetSelIndex() >= 0)
    Logging.ResultsFormat = LoggingDialogData.ResultsFormat.GetSelIndex();
  Destroy(retVal);
  // Needs no window: the values are already in the copy.
  Config->SetLogging(Logging);
}

void LoggingDialog::EvFile() {
  // The folder of the name the dialog opened with, not of the edited text.
  morvane::dialogs::Browse request(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, kLoggingFilter,
                                   Logging.ResultsFileName);
  // Clears the name alone; the folder taken from the path still decides where the chooser opens.
  request.name.clear();  // it offers no name
  request.failure_owned = true;
  if (auto chosen = morvane::dialogs::BrowseForFile(*this, request)) {
    // "run" becomes "run.RLG", while "run.txt" stays as it is.
    if (!morvane::dialogs::HasExtension(*chosen) && !IsRemoteName(*chosen)) *chosen += ".RLG";
    ::SetDlgItemText(GetHandle(), kResultsFileName, chosen->c_str());
  }
}
