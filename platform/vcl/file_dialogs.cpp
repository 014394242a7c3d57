/*
 * Runs the system's Open or Save As dialog from the object's fields and writes the user's choice
 * back into them. Both kinds share one path and differ only in the system call made; when nothing
 * is chosen the fields stay as they were.
 */
#include "platform/vcl/file_dialogs.h"

#include <vector>

#include "platform/ui/open_save_dialog.h"
#include "platform/vcl/dialogs.h"
#include "platform/win/activation.h"

namespace vcl {

bool TOpenDialog::Execute() { return Run(false); }

bool TOpenDialog::Run(bool save) {
  std::string filter = Filter;
  for (char& c : filter) {
    if (c == '|') c = '\0';
  }
  // The dialog expects nul-separated pairs closed by an extra nul: A|*.a becomes A, nul, *.a, nul,
  // nul.
  filter.append(2, '\0');
  std::vector<char> file(4096, '\0');
  std::vector<char> title(1024, '\0');
  // The last byte stays nul, so a longer name is cut but still terminated.
  FileName.copy(file.data(), file.size() - 1);
  static constexpr struct {
    unsigned option;
    DWORD flag;
  } kFlags[] = {{ofReadOnly, OFN_READONLY},           {ofOverwritePrompt, OFN_OVERWRITEPROMPT},
                {ofHideReadOnly, OFN_HIDEREADONLY},   {ofNoChangeDir, OFN_NOCHANGEDIR},
                {ofNoValidate, OFN_NOVALIDATE},       {ofPathMustExist, OFN_PATHMUSTEXIST},
                {ofFileMustExist, OFN_FILEMUSTEXIST}, {ofCreatePrompt, OFN_CREATEPROMPT},
                {ofShareAware, OFN_SHAREAWARE}};
  DWORD flags = 0;
  for (const auto& f : kFlags) {
    if (Options & f.option) flags |= f.flag;
  }
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetActiveWindow();
  // filter holds at least the two added nuls, so emptiness is tested on Filter.
  ofn.lpstrFilter = Filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(FilterIndex);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrFileTitle = title.data();
  ofn.nMaxFileTitle = static_cast<DWORD>(title.size());
  ofn.lpstrInitialDir = InitialDir.empty() ? nullptr : InitialDir.c_str();
  ofn.lpstrTitle = Title.empty() ? nullptr : Title.c_str();
  ofn.lpstrDefExt = DefaultExt.empty() ? nullptr : DefaultExt.c_str();
  ofn.Flags = flags;
  BOOL chosen = FALSE;
  {
    // The block ends the guard, enabling the windows, before the result is examined.
    TTaskWindowsDisabled modal;
    chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
  }
  if (!chosen) return false;
  FileName = file.data();
  FilterIndex = static_cast<int>(ofn.nFilterIndex);
  // Flags comes back with the state of the dialog's read-only box, which replaces the option
  // passed in.
  if (ofn.Flags & OFN_READONLY) {
    Options |= ofReadOnly;
  } else {
    Options &= ~unsigned{ofReadOnly};
  }
  return true;
}

}  // namespace vcl
