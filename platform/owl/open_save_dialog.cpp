/*
 * Runs the common file dialogs on a record that outlives them. Run lends the record's buffers and
 * strings to the platform structure, calls the open or save function it was given, and copies back
 * the flags and filter index on success. The path needs no copying, since the dialog writes it
 * straight into the record's buffer.
 */
#include "platform/owl/open_save_dialog.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/command_ids.h"
#include "platform/ui/common_dialog.h"

TOpenSaveDialog::TData::TData(DWORD flags, const char* filter, const char*, const char* initialDir, const char* defExt,
                              int maxPath, int filterIndex)
    : Flags(flags), FilterIndex(filterIndex), MaxPath(maxPath > 0 ? maxPath : MAX_PATH) {
  // FileName points into this vector, so the vector must keep its size for as long as the record
  // is used.
  file_name_.assign(static_cast<std::size_t>(MaxPath), '\0');
  FileName = file_name_.data();
  SetFilter(filter);
  SetInitialDir(initialDir);
  SetDefExt(defExt);
}

void TOpenSaveDialog::TData::SetFilter(const char* filter) {
  Filter = filter ? filter : "";
  std::replace(Filter.begin(), Filter.end(), '|', '\0');
  // The dialog expects each part to end in a NUL and the list in one more. "Text|*.txt" and
  // "Text|*.txt|" both become Text, NUL, *.txt, NUL, NUL.
  if (!Filter.empty() && Filter.back() != '\0') Filter += '\0';
  Filter += '\0';
}

void TOpenSaveDialog::TData::SetFileName(const char* fileName) {
  const std::string name = fileName ? fileName : "";
  // One place is kept for the terminator, so a longer name is cut to MaxPath - 1 characters.
  const std::size_t length = std::min<std::size_t>(name.size(), static_cast<std::size_t>(MaxPath - 1));
  std::memcpy(FileName, name.data(), length);
  FileName[length] = '\0';
}

TOpenSaveDialog::TOpenSaveDialog(TWindow* parent, TData& data, const char* title, TModule* module)
    : Parent(parent), Data(data), Title(title ? title : ""), Module(module) {}

int TOpenSaveDialog::Run(BOOL (*dialog)(LPOPENFILENAME)) {
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = Parent ? Parent->GetHandle() : nullptr;
  // An empty filter still holds its one closing NUL, hence the test for more than 1.
  ofn.lpstrFilter = Data.Filter.size() > 1 ? Data.Filter.c_str() : nullptr;
  // Filter indexes count from 1, so the default 0 selects the first filter.
  ofn.nFilterIndex = static_cast<DWORD>(std::max(Data.FilterIndex, 1));
  ofn.lpstrFile = Data.FileName;
  ofn.nMaxFile = static_cast<DWORD>(Data.MaxPath);
  ofn.lpstrInitialDir = Data.InitialDir.empty() ? nullptr : Data.InitialDir.c_str();
  ofn.lpstrTitle = Title.empty() ? nullptr : Title.c_str();
  ofn.Flags = Data.Flags;
  ofn.lpstrDefExt = Data.DefExt.empty() ? nullptr : Data.DefExt.c_str();
  if (dialog(&ofn)) {
    Data.Error = 0;
    Data.Flags = ofn.Flags;
    Data.FilterIndex = static_cast<int>(ofn.nFilterIndex);
    return IDOK;
  }
  Data.Error = CommDlgExtendedError();
  return IDCANCEL;
}

int TFileOpenDialog::Execute() { return Run(&GetOpenFileName); }
int TFileSaveDialog::Execute() { return Run(&GetSaveFileName); }
