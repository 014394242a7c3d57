/*
 * Runs the load and the save form with one class, told apart by the resource id. SetupWindow
 * copies the stored settings and shows the file name, and edits or browsing change the control's
 * text, which triggers a new record count. On OK, CloseWindow has CanClose complete the name and
 * submit it to the configuration's check, then stores the copy and destroys the window.
 */
#include "morvane/dialogs/load_save_dialog.h"

#include <cctype>
#include <cstdio>
#include <new>

#include "morvane/config/config.h"
#include "morvane/dialogs/browse.h"
#include "morvane/dialogs/file_paths.h"
#include "platform/owl/edit.h"
#include "platform/owl/open_save_dialog.h"
#include "platform/owl/static.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

constexpr int kLoadSaveFileName = 21001, kLoadSaveBrowse = 21008, kRecords = 21009;
// The answer of CheckFile that keeps the dialog open.
constexpr int kRefused = 2;

constexpr char kLoadSaveFilter[] = "Zentra|*.bp3;*.bp4;*.bp5;*.bp7|All Files (*.*)|*.*|";
constexpr char kLoadSaveOutOfMemory[] = "Not enough memory for the dialog.";

// Data-file extensions the first filter does not list.
bool OtherDataExtension(const std::string& path) {
  // Only the name is searched, so a point in a folder is not taken for an extension. "RUN.ZEW"
  // gives ".zew" and matches.
  const std::string name = morvane::dialogs::NameOf(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* other : {"zev", "zew", "zex"})
    if (extension.find(other) != std::string::npos) return true;
  return false;
}

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(LoadSaveDialog, TTDialog)
  EV_BN_CLICKED(kLoadSaveBrowse, EvLoadFile),
  EV_EN_CHANGE(kLoadSaveFileName, EvRecords),
END_RESPONSE_TABLE;
// clang-format on

LoadSaveDialog::LoadSaveDialog(TWindow* parent, TConfig* config, TResId resId, TModule* module)
    : TTDialog(parent, config, resId, module), ResId(resId) {
  try {
    new TEdit(this, kLoadSaveFileName, sizeof LoadSaveDialogData.FileName);
    if (IsLoad()) {
      Records = new TStatic(this, kRecords);
      // LoadSaveDialogXfer has no field for this text, so it must stay out of the transfer.
      Records->DisableTransfer();
    }
  } catch (const std::bad_alloc&) {
    BuildFailed = true;
    ::MessageBox(nullptr, kLoadSaveOutOfMemory, "", MB_OK | MB_ICONSTOP);
  }
  SetTransferBuffer(&LoadSaveDialogData);
}

// Destroys the window while the transfer buffer it uses still exists.
LoadSaveDialog::~LoadSaveDialog() { Destroy(IDCANCEL); }

std::string LoadSaveDialog::DataExtension() const {
  // Integer division drops the last two digits: a model code of 512 gives 5 and so ".BP5".
  const int family = Config->GetMisc().FrameGrabberModel / 100;
  return ".BP" + std::to_string(family);
}

void LoadSaveDialog::SetupWindow() {
  TTDialog::SetupWindow();
  if (BuildFailed) {
    PostMessage(WM_COMMAND, IDCANCEL, 0);
    return;
  }
  LoadSave = Config->GetLoadSave();
  std::snprintf(LoadSaveDialogData.FileName, sizeof LoadSaveDialogData.FileName, "%s", LoadSave.FileName);
  TransferData(tdSetData);
  // Filling the edit raises change notices of its own. EvRecords ignores them until this is set,
  // and the call below then counts once.
  Created = true;
  EvRecords();
}

void LoadSaveDialog::EvRecords() {
  if (!Created) return;
  TransferData(tdGetData);
  const long records = Config->RecordsInFile(LoadSaveDialogData.FileName);
  // Null in the save form, which has no line for the count.
  if (Records) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld Records", records);
    Records->SetText(text);
  }
}

void LoadSaveDialog::EvLoadFile() {
  TransferData(tdGetData);
  const std::string path = LoadSaveDialogData.FileName;
  // A load needs an existing file; a save needs just an existing folder.
  morvane::dialogs::Browse request(OFN_HIDEREADONLY | (IsLoad() ? OFN_FILEMUSTEXIST : OFN_PATHMUSTEXIST),
                                   kLoadSaveFilter, path);
  // Filter indexes start at 1, so 2 is "All Files", which also lists names that the first filter
  // would hide.
  request.filter_index = OtherDataExtension(path) ? 2 : 1;
  request.open = IsLoad();
  request.title = IsLoad() ? "Load Data" : "Save Data As";
  request.failure_by = "TFileOpenDialog";  // for a save too
  request.failure_owned = true;
  if (auto chosen = morvane::dialogs::BrowseForFile(*this, request)) {
    // Setting the text below raises the edit's change notice, so the record count follows the
    // chosen file.
    if (!morvane::dialogs::HasExtension(*chosen)) *chosen += DataExtension();
    ::SetDlgItemText(GetHandle(), kLoadSaveFileName, chosen->c_str());
  }
}

bool LoadSaveDialog::CanClose() {
  if (!TTDialog::CanClose()) return false;
  TransferData(tdGetData);
  // These are set to 1 whatever was stored before, as the dialog has no controls for them.
  LoadSave.StartRecord = 1;
  LoadSave.NumberRecords = 1;
  LoadSave.StartFrame = 1;
  std::string name = LoadSaveDialogData.FileName;
  if (!morvane::dialogs::HasExtension(name)) name += DataExtension();
  std::snprintf(LoadSave.FileName, sizeof LoadSave.FileName, "%s", name.c_str());
  return Config->CheckFile(LoadSave.FileName, IsLoad()) != kRefused;
}

void LoadSaveDialog::CloseWindow(int result) {
  if (!CanClose()) return;
  // The file check may have changed Append (a save into an existing file).
  LoadSave.Append = Config->GetLoadSave().Append;
  // Must come after Append is read again: the copy dates from SetupWindow and would put the old
  // value back.
  Config->SetLoadSave(LoadSave);
  Destroy(result);
}
