#include "morvane/dialogs/load_save_dialog.h"

#include <cctype>
#include <cstdio>
#include <new>

#include "morvane/config/config.h"
#include "morvane/dialogs/file_paths.h"
#include "platform/owl/edit.h"
#include "platform/owl/open_save_dialog.h"
#include "platform/owl/static.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

constexpr int kLoadSaveFileName = 21001, kLoadSaveBrowse = 21008, kRecords = 21009;
constexpr int kRefused = 2;

constexpr char kLoadSaveFilter[] = "Zentra|*.bp3;*.bp4;*.bp5;*.bp7|All Files (*.*)|*.*|";
constexpr char kLoadSaveOutOfMemory[] = "Not enough memory for the dialog.";

// Data-file extensions the first filter does not list.
bool OtherDataExtension(const std::string& path) {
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
      Records->DisableTransfer();
    }
  } catch (const std::bad_alloc&) {
    BuildFailed = true;
    ::MessageBox(nullptr, kLoadSaveOutOfMemory, "", MB_OK | MB_ICONSTOP);
  }
  SetTransferBuffer(&LoadSaveDialogData);
}

LoadSaveDialog::~LoadSaveDialog() { Destroy(IDCANCEL); }

std::string LoadSaveDialog::DataExtension() const {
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
  Created = true;
  EvRecords();
}

void LoadSaveDialog::EvRecords() {
  if (!Created) return;
  TransferData(tdGetData);
  const long records = Config->RecordsInFile(LoadSaveDialogData.FileName);
  if (Records) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld Records", records);
    Records->SetText(text);
  }
}

void LoadSaveDialog::EvLoadFile() {
  TransferData(tdGetData);
  const std::string path = LoadSaveDialogData.FileName;
  const std::string folder = morvane::dialogs::FolderOf(path);
  const DWORD flags = OFN_HIDEREADONLY | (IsLoad() ? OFN_FILEMUSTEXIST : OFN_PATHMUSTEXIST);
  TOpenSaveDialog::TData data(flags, kLoadSaveFilter, nullptr, folder.c_str(), nullptr, 0,
                              OtherDataExtension(path) ? 2 : 1);
  int answer = IDCANCEL;
  try {
    data.SetFileName(morvane::dialogs::NameOf(path).c_str());
    if (IsLoad()) {
      answer = TFileOpenDialog(this, data, TResId(), "Load Data").Execute();
    } else {
      answer = TFileSaveDialog(this, data, TResId(), "Save Data As").Execute();
    }
  } catch (const std::bad_alloc&) {
    ::MessageBox(GetHandle(), kLoadSaveOutOfMemory, "", MB_OK | MB_ICONSTOP);
    return;
  }
  if (answer == IDOK) {
    std::string name = data.FileName;
    if (!morvane::dialogs::HasExtension(name)) name += DataExtension();
    ::SetDlgItemText(GetHandle(), kLoadSaveFileName, name.c_str());
  } else if (data.Error != 0) {
    char text[64];
    std::snprintf(text, sizeof text, "TFileOpenDialog returned Error #%lx", static_cast<unsigned long>(data.Error));
    MessageBox(text, "WARNING", MB_OK | MB_ICONSTOP);
  }
}

bool LoadSaveDialog::CanClose() {
  if (!TTDialog::CanClose()) return false;
  TransferData(tdGetData);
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
  Config->SetLoadSave(LoadSave);
  Destroy(result);
}
