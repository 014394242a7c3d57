// The Open and Save As dialogs.
#include "platform/ui/open_save_dialog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/internal/dialog_run.h"
#include "platform/ui/internal/folder_listing.h"
#include "platform/ui/list_box.h"
#include "platform/ui/message_box.h"
#include "platform/ui/static_control.h"
#include "platform/win/paths.h"
#include "platform/win/send.h"
#include "platform/win/string_compare.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

// Runs the Open and Save As dialogs over the caller's OPENFILENAME. Run checks the record, keeps
// the dialog's state in a FileDialog on its stack and hands its address to FileDialogProc. The
// name field is where the controls meet: a choice in the file list or of a file type may rewrite
// it, and Accept reads it to decide between filtering the list, entering a folder and taking
// files. The caller's record is written in Store alone, after each path has passed Acceptable, and
// a result too long for the buffer travels back to Run as kTooSmall.
constexpr INT_PTR kTooSmall = 0x7001;  // the result did not fit the caller's buffer

// The order matters: a label's shortcut letter moves the focus to the next control that can take
// it, so each label stands before its field. The file list sorts itself, while the folder list
// lacks LBS_SORT and keeps the order in which it is filled.
constexpr DialogItem kItems[] = {
    {stc3, WC_STATIC, "File &name:", SS_LEFT, 6, 6, 92, 9},
    {edt1, WC_EDIT, "", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 6, 16, 92, 12, WS_EX_CLIENTEDGE},
    {lst1, WC_LISTBOX, "", LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, 6, 32, 92, 68, WS_EX_CLIENTEDGE},
    {-1, WC_STATIC, "&Folders:", SS_LEFT, 110, 6, 96, 9},
    {stc1, WC_STATIC, "", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_PATHELLIPSIS, 110, 18, 96, 9},
    {lst2, WC_LISTBOX, "", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, 110, 32, 96, 68, WS_EX_CLIENTEDGE},
    {stc2, WC_STATIC, "List files of &type:", SS_LEFT, 6, 104, 92, 9},
    {cmb1, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 6, 114, 92, 60},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 216, 6, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 216, 24, 50, 14},
    {chx1, WC_BUTTON, "&Read only", BS_AUTOCHECKBOX | WS_TABSTOP, 216, 68, 52, 12},
};

// Lives on Run's stack for as long as the dialog runs; ofn is the caller's record, not a copy.
struct FileDialog {
  OPENFILENAME* ofn;
  bool save;
  // Typed names are resolved against this folder. It moves with the user's browsing, while the
  // process's current folder is left alone until Store.
  std::filesystem::path folder;
  std::vector<std::pair<std::string, std::string>> filters;  // description, patterns
  std::vector<std::string> patterns;                         // what the file list shows now
};

std::string TextOf(HWND dialog, int id) {
  char text[1024] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// Strips blanks and tabs at both ends: in "  a.cfg " the first kept character is at 2 and the last
// at 6, so 5 are taken. Text of blanks alone returns early, since substr would throw on npos.
std::string Trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The result has at least one pair, because a null or empty filter gets the All Files pair; the
// code that indexes filters relies on that.
std::vector<std::pair<std::string, std::string>> ParseFilter(LPCSTR filter) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Pairs of NUL-ended texts, the list ended by an empty one.
  for (const char* at = filter; at && *at;) {
    // For "Text\0*.txt\0\0" the description moves the pointer on by 5 and the patterns by 6, which
    // leaves it on the empty text that ends the loop.
    const std::string description = at;
    at += description.size() + 1;
    // A description with no patterns after it is dropped and ends the list.
    if (!*at) break;
    const std::string patterns = at;
    at += patterns.size() + 1;
    pairs.emplace_back(description, patterns);
  }
  if (pairs.empty()) pairs.emplace_back("All Files (*.*)", "*.*");
  return pairs;
}

void ShowFiles(HWND dialog, FileDialog& d) {
  const HWND files = GetDlgItem(dialog, lst1);
  // Emptied first, so that a new folder or new patterns replace the old names instead of adding to
  // them.
  SendMessage(files, LB_RESETCONTENT, 0, 0);
  for (const std::string& name : MatchingFiles(d.folder, d.patterns)) {
    SendMessage(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
}

// To be called after each change of d.folder, as the folder list, the path above it and the file
// list all depend on it.
void Refresh(HWND dialog, FileDialog& d) {
  ShowFolder(GetDlgItem(dialog, lst2), GetDlgItem(dialog, stc1), d.folder);
  ShowFiles(dialog, d);
}

// The combo box has no sorting style and is filled in the order of d.filters, so its index is also
// the index there. With nothing chosen the answer is negative and the first filter is used.
int ChosenFilter(HWND dialog) {
  const LRESULT index = SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0);
  return index < 0 ? 0 : static_cast<int>(index);
}

void UseFilter(HWND dialog, FileDialog& d) {
  d.patterns = SplitPatterns(d.filters[static_cast<std::size_t>(ChosenFilter(dialog))].second);
  const std::string name = Trimmed(TextOf(dialog, edt1));
  // A plain name the user has typed survives a change of type; just an empty field or a wildcard
  // gives way to the new patterns.
  if (name.empty() || HasWildcard(name))
    SetDlgItemText(dialog, edt1, d.filters[static_cast<std::size_t>(ChosenFilter(dialog))].second.c_str());
  ShowFiles(dialog, d);
}

// The names in a multiple selection's field: "a.cfg" "b.cfg", or one name.
std::vector<std::string> NamesIn(const std::string& text) {
  std::vector<std::string> names;
  // Without quotes the whole text is one name, so a name with spaces in it is not split.
  if (text.find('"') == std::string::npos) {
    names.push_back(text);
    return names;
  }
  // Takes what stands between each pair of quotes. In "a" "b" the first pair is at 0 and 2, the
  // search goes on from 3 and finds the next at 4 and 6. A quote without a partner ends the
  // search.
  for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at)) {
    const std::size_t end = text.find('"', at + 1);
    if (end == std::string::npos) break;
    if (end > at + 1) names.push_back(text.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return names;
}

// Meant for the last part of a path, not a whole one: separators are not among the characters
// tested.
bool ValidName(const std::string& name) {
  for (const char c : name) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and being
    // refused. The test below 0x20 also has to come first, since strchr would find a NUL at the
    // end of its list.
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*", c)) return false;
  }
  return !name.empty();
}

// The box bears the dialog's own title, so it reads Open, Save As or whatever the caller chose;
// the result is the id of the pressed button.
int Warn(HWND dialog, const std::string& text, UINT flags) {
  char title[256] = "";
  GetWindowText(dialog, title, sizeof title);
  return MessageBox(dialog, text.c_str(), title, flags);
}

// Checks one chosen path as the flags ask; false when the dialog stays open.
bool Acceptable(HWND dialog, const FileDialog& d, std::filesystem::path& path) {
  const DWORD flags = d.ofn->Flags;
  // Taken before the default extension is added, so the check covers the name as it was typed.
  const std::string name = path.filename().string();
  if (!(flags & OFN_NOVALIDATE) && !ValidName(name)) {
    Warn(dialog, name + "\nThe file name is not valid.", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  const LPCSTR default_extension = d.ofn->lpstrDefExt;
  std::error_code error;
  if (!path.has_extension() && default_extension && *default_extension) {
    std::filesystem::path with = path;
    // Appends text to the last part, where /= would add a new part: "notes" with "txt" becomes
    // "notes.txt". The default extension is therefore given without its dot.
    with += std::string(".") + default_extension;
    // Saving gets the default extension; opening takes it when only that file is there.
    if (d.save || (!std::filesystem::exists(path, error) && std::filesystem::exists(with, error))) path = with;
  }
  // The overload with an error code does not throw; a folder that cannot be examined counts as
  // missing.
  if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !std::filesystem::is_directory(path.parent_path(), error)) {
    Warn(dialog, path.string() + "\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Looked up after the extension is settled, so the questions below are about the file that would
  // be returned.
  const bool exists = std::filesystem::exists(path, error);
  if (!d.save && !exists) {
    // The must-exist flag refuses outright and so goes before the offer to create. With neither
    // flag set, a missing file is accepted as it is.
    if (flags & OFN_FILEMUSTEXIST) {
      Warn(dialog, path.filename().string() + "\nFile not found.\nCheck the file name and try again.",
           MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    if ((flags & OFN_CREATEPROMPT) &&
        Warn(dialog, path.filename().string() + "\nThis file does not exist.\nDo you want to create it?",
             MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return false;
    }
  }
  if (d.save && exists && (flags & OFN_OVERWRITEPROMPT) &&
      Warn(dialog, path.filename().string() + " already exists.\nDo you want to replace it?",
           MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
    return false;
  }
  return true;
}

// Writes the result into the caller's record; false when it does not fit.
bool Store(HWND dialog, FileDialog& d, const std::vector<std::filesystem::path>& paths) {
  OPENFILENAME& ofn = *d.ofn;
  std::string result;
  WORD offset = 0, extension = 0;
  if (paths.size() == 1) {
    result = paths[0].string();
    // For "/home/u/a.cfg", 13 characters long, the name starts at 13 - 5 = 8 and the extension,
    // counted after its dot, at 13 - 4 + 1 = 10. An extension offset of 0 says there is none.
    offset = static_cast<WORD>(result.size() - paths[0].filename().string().size());
    const std::string ext = paths[0].extension().string();
    extension = ext.empty() ? 0 : static_cast<WORD>(result.size() - ext.size() + 1);
  } else {
    // Several files: the folder, then each name, NUL-ended, then a NUL.
    result = paths[0].parent_path().string();
    // For a and b in /d this builds "/d\0a\0b\0", 7 characters, with the name offset at 3; the
    // closing NUL is added when the text is copied out.
    result += '\0';
    offset = static_cast<WORD>(result.size());
    for (const std::filesystem::path& path : paths) {
      result += path.filename().string();
      result += '\0';
    }
  }
  // The + 1 is the closing NUL. The return comes before the other fields are touched, so the
  // caller's buffer holds just the needed size, capped at what a WORD can carry.
  if (result.size() + 1 > ofn.nMaxFile) {
    const auto needed = static_cast<WORD>(std::min<std::size_t>(result.size() + 1, 0xFFFF));
    if (ofn.nMaxFile >= 2) std::memcpy(ofn.lpstrFile, &needed, sizeof needed);
    return false;
  }
  // Copied by length, because the result for several files has NULs inside it.
  std::memcpy(ofn.lpstrFile, result.data(), result.size());
  ofn.lpstrFile[result.size()] = '\0';
  ofn.nFileOffset = offset;
  ofn.nFileExtension = extension;
  if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
    const std::string title = paths[0].filename().string();
    // A title too long is cut, leaving room for its NUL; the test for a size above 0 keeps the
    // subtraction from wrapping round.
    const std::size_t count = std::min<std::size_t>(title.size(), ofn.nMaxFileTitle - 1);
    std::memcpy(ofn.lpstrFileTitle, title.data(), count);
    ofn.lpstrFileTitle[count] = '\0';
  }
  // Back to counting from 1, the reverse of the step in WM_INITDIALOG.
  ofn.nFilterIndex = static_cast<DWORD>(ChosenFilter(dialog) + 1);
  // The record may still carry these two from the caller or an earlier call, so they are cleared
  // before being set from this result.
  ofn.Flags &= ~(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
  if (IsDlgButtonChecked(dialog, chx1) == BST_CHECKED) ofn.Flags |= OFN_READONLY;
  const std::string ext = paths[0].extension().string();
  // extension() includes the dot, hence the + 1 and the test for more than one character. Case is
  // ignored: ".CFG" does not differ from "cfg".
  if (ofn.lpstrDefExt && ext.size() > 1 && lstrcmpi(ext.c_str() + 1, ofn.lpstrDefExt) != 0)
    ofn.Flags |= OFN_EXTENSIONDIFFERENT;
  // This acts on the whole process: relative paths used anywhere afterwards start from the chosen
  // file's folder.
  if (!(ofn.Flags & OFN_NOCHANGEDIR)) SetCurrentDirectory(paths[0].parent_path().string().c_str());
  return true;
}

void Accept(HWND dialog, FileDialog& d) {
  // OK on the folder list opens the folder.
  if (GetFocus() == GetDlgItem(dialog, lst2) && EnterChosenFolder(GetDlgItem(dialog, lst2), d.folder)) {
    Refresh(dialog, d);
    return;
  }
  const std::string text = Trimmed(TextOf(dialog, edt1));
  if (text.empty()) return;
  // A wildcard changes what the list shows and leaves the dialog open. Quoted text is passed on as
  // names, where ValidName refuses the wildcard unless OFN_NOVALIDATE is set.
  if (HasWildcard(text) && text.find('"') == std::string::npos) {
    d.patterns = SplitPatterns(text);
    ShowFiles(dialog, d);
    return;
  }
  std::vector<std::string> names =
      (d.ofn->Flags & OFN_ALLOWMULTISELECT) ? NamesIn(text) : std::vector<std::string>{text};
  if (names.size() == 1) {
    const std::filesystem::path target = Resolve(d.folder, names[0]);
    std::error_code error;
    // A folder's name is a move, not an answer: the dialog goes there and puts the chosen type's
    // patterns back in the field.
    if (std::filesystem::is_directory(target, error)) {
      d.folder = target;
      SetDlgItemText(dialog, edt1, d.filters[static_cast<std::size_t>(ChosenFilter(dialog))].second.c_str());
      Refresh(dialog, d);
      return;
    }
  }
  std::vector<std::filesystem::path> paths;
  // All or nothing: the first refused name returns to the dialog before anything has been stored.
  for (const std::string& name : names) {
    std::filesystem::path path = Resolve(d.folder, name);
    if (!Acceptable(dialog, d, path)) {
      SetFocus(GetDlgItem(dialog, edt1));
      // Selects the whole field, so that typing replaces the refused text.
      SendDlgItemMessage(dialog, edt1, EM_SETSEL, 0, -1);
      return;
    }
    paths.push_back(path);
  }
  EndDialog(dialog, Store(dialog, d, paths) ? IDOK : kTooSmall);
}

void FillFromSelection(HWND dialog) {
  const HWND files = GetDlgItem(dialog, lst1);
  auto text_of = [files](int index) {
    char name[512] = "";
    SendMessage(files, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name));
    return std::string(name);
  };
  const LRESULT selected = SendMessage(files, LB_GETSELCOUNT, 0, 0);
  // A single-selection list answers LB_GETSELCOUNT with LB_ERR, which is how the two kinds of list
  // are told apart.
  if (selected == LB_ERR) {
    const LRESULT index = SendMessage(files, LB_GETCURSEL, 0, 0);
    if (index >= 0) SetDlgItemText(dialog, edt1, text_of(static_cast<int>(index)).c_str());
    return;
  }
  std::vector<int> items(static_cast<std::size_t>(std::max<LRESULT>(selected, 0)));
  SendMessage(files, LB_GETSELITEMS, items.size(), reinterpret_cast<LPARAM>(items.data()));
  std::string text;
  for (const int index : items) {
    // Appended piece by piece: GCC 12's -O3 misreads "\"" + a temporary as an overlapping copy.
    if (items.size() > 1) {
      text.append("\"").append(text_of(index)).append("\" ");
    } else {
      text.append(text_of(index));
    }
  }
  SetDlgItemText(dialog, edt1, Trimmed(text).c_str());
}

INT_PTR FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* d = reinterpret_cast<FileDialog*>(GetWindowLongPtr(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      d = reinterpret_cast<FileDialog*>(lParam);
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      const OPENFILENAME& ofn = *d->ofn;
      for (const auto& [description, patterns] : d->filters) {
        SendDlgItemMessage(dialog, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
      }
      // The record counts filters from 1, and 0 or a number too large is brought into range: with
      // three filters, 0 gives 0, 2 gives 1 and 9 gives 2.
      const int index =
          std::clamp<int>(static_cast<int>(ofn.nFilterIndex) - 1, 0, static_cast<int>(d->filters.size()) - 1);
      SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      d->patterns = SplitPatterns(d->filters[static_cast<std::size_t>(index)].second);
      const std::string initial = ofn.lpstrFile ? ofn.lpstrFile : "";
      const std::filesystem::path given(winlayer::NativePath(initial));
      std::error_code error;
      // The starting folder is the caller's initial one, else the one in the given file name, else
      // the current one. The first two count only if they exist.
      if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir &&
          std::filesystem::is_directory(Resolve(CurrentFolder(), ofn.lpstrInitialDir), error)) {
        d->folder = Resolve(CurrentFolder(), ofn.lpstrInitialDir);
      } else if (given.has_parent_path() &&
                 std::filesystem::is_directory(Resolve(CurrentFolder(), given.parent_path().string()), error)) {
        d->folder = Resolve(CurrentFolder(), given.parent_path().string());
      } else {
        d->folder = CurrentFolder();
      }
      // The folder part has had its say above; the field shows the name alone, or the patterns
      // when there is none.
      const std::string name = given.filename().string();
      SetDlgItemText(dialog, edt1,
                     name.empty() ? d->filters[static_cast<std::size_t>(index)].second.c_str() : name.c_str());
      // One less than the caller's buffer, to leave room for the NUL, but at least 1.
      SendDlgItemMessage(dialog, edt1, EM_LIMITTEXT, ofn.nMaxFile > 1 ? ofn.nMaxFile - 1 : 1, 0);
      if (ofn.Flags & OFN_HIDEREADONLY) ShowWindow(GetDlgItem(dialog, chx1), SW_HIDE);
      CheckDlgButton(dialog, chx1, (ofn.Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
      if (ofn.Flags & OFN_ALLOWMULTISELECT) {
        const HWND files = GetDlgItem(dialog, lst1);
        // kItems is constant and serves both dialogs, so the style is added to the finished
        // control instead.
        SetWindowLong(files, GWL_STYLE, GetWindowLong(files, GWL_STYLE) | static_cast<LONG>(LBS_EXTENDEDSEL));
      }
      Refresh(dialog, *d);
      return TRUE;  // the focus to the name field, its text selected
    }
    case WM_COMMAND:
      // A command may come before WM_INITDIALOG has stored the state.
      if (!d) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          Accept(dialog, *d);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case lst1:
          if (HIWORD(wParam) == LBN_SELCHANGE) FillFromSelection(dialog);
          // Accept reads the name field and not the list, so a double click relies on the
          // LBN_SELCHANGE before it having put the name there.
          if (HIWORD(wParam) == LBN_DBLCLK) Accept(dialog, *d);
          return TRUE;
        case lst2:
          if (HIWORD(wParam) == LBN_DBLCLK && EnterChosenFolder(GetDlgItem(dialog, lst2), d->folder)) {
            Refresh(dialog, *d);
          }
          return TRUE;
        case cmb1:
          if (HIWORD(wParam) == CBN_SELCHANGE) UseFilter(dialog, *d);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

BOOL Run(LPOPENFILENAME ofn, bool save) {
  // Cleared first, so that after a cancelled dialog the error reads 0.
  SetCommonDialogError(0);
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
    SetCommonDialogError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    SetCommonDialogError(CDERR_INITIALIZATION);
    return FALSE;
  }
  FileDialog d{ofn, save, {}, ParseFilter(ofn->lpstrFilter), {}};
  DialogTemplate dialog{
      ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open"), kSystemDialogStyle, 0, 0, 272, 134, kItems};
  // The call returns only when the dialog has ended, so d and dialog may live on this stack.
  const INT_PTR result = RunDialogTemplate(dialog, ofn->hwndOwner, &FileDialogProc, reinterpret_cast<LPARAM>(&d),
                                           ResourceName{FILEOPENORD, {}});
  if (result == IDOK) return TRUE;
  // Cancelling falls through both tests and leaves the error at 0; the caller tells it from a
  // failure that way.
  if (result == kTooSmall) SetCommonDialogError(FNERR_BUFFERTOOSMALL);
  if (result == -1) SetCommonDialogError(CDERR_DIALOGFAILURE);
  return FALSE;
}

}  // namespace
}  // namespace ui::internal

BOOL GetOpenFileName(LPOPENFILENAME open) { return ui::internal::Run(open, false); }

BOOL GetSaveFileName(LPOPENFILENAME save) { return ui::internal::Run(save, true); }
