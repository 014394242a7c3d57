// Choosing a folder.
#include "platform/ui/folder_dialog.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/internal/dialog_run.h"
#include "platform/ui/internal/folder_listing.h"
#include "platform/ui/list_box.h"
#include "platform/ui/message_box.h"
#include "platform/ui/static_control.h"
#include "platform/win/send.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

// The list: the path's length and its bytes, NUL-ended, in one malloc block.
struct ITEMIDLIST {
  // Counts the path's bytes without the NUL.
  std::size_t length;
  // Only the first byte is declared; the rest follow in the same allocation, so the struct can't
  // be copied by value.
  char path[1];
};

namespace ui::internal {
namespace {

// Positions and sizes are in dialog units. The order matters: Tab follows it, and the label's
// Alt+O goes to the control after it, the edit box.
constexpr DialogItem kItems[] = {
    {stc3, WC_STATIC, "", SS_LEFT | SS_NOPREFIX, 6, 6, 212, 18},
    {stc1, WC_STATIC, "", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_PATHELLIPSIS, 6, 26, 212, 9},
    {lst2, WC_LISTBOX, "", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 6, 38, 212, 90, WS_EX_CLIENTEDGE},
    {-1, WC_STATIC, "F&older:", SS_LEFT, 6, 136, 28, 9},
    {edt1, WC_EDIT, "", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 36, 134, 182, 12, WS_EX_CLIENTEDGE},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 112, 154, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 168, 154, 50, 14},
};

// The state of one run, kept on SHBrowseForFolder's stack while the dialog is open. folder is the
// one being shown; chosen is filled in only when OK succeeds.
struct FolderDialog {
  BROWSEINFO* info;
  std::filesystem::path folder;
  std::filesystem::path chosen;
};

PIDLIST_ABSOLUTE MakeList(const std::filesystem::path& path) {
  const std::string text = path.string();
  // The size of the struct already covers path[1], which leaves room for the NUL. The caller has
  // to free the block, and gets null if there is no memory.
  auto* list = static_cast<ITEMIDLIST*>(std::malloc(sizeof(ITEMIDLIST) + text.size()));
  if (!list) return nullptr;
  list->length = text.size();
  std::memcpy(list->path, text.c_str(), text.size() + 1);
  return list;
}

void Show(HWND dialog, FolderDialog& d) {
  ShowFolder(GetDlgItem(dialog, lst2), GetDlgItem(dialog, stc1), d.folder);
  // Emptied so that OK takes the folder now shown and not a name typed for an earlier one.
  SetDlgItemText(dialog, edt1, "");
  if (d.info->lpfn) {
    PIDLIST_ABSOLUTE list = MakeList(d.folder);
    d.info->lpfn(dialog, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list), d.info->lParam);
    // The list lives only for the length of the call, so a callback that needs the path later has
    // to copy it.
    std::free(list);
  }
}

// Drives the dialog: Show refreshes it after each change of folder, and OK or Cancel ends it. d is
// null until WM_INITDIALOG stores it, hence the tests for null in the messages that can come
// earlier.
INT_PTR FolderProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* d = reinterpret_cast<FolderDialog*>(GetWindowLongPtr(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      d = reinterpret_cast<FolderDialog*>(lParam);
      // Stored before Show, whose callback may send BFFM_SETSELECTION straight back to this
      // procedure.
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      SetDlgItemText(dialog, stc3, d->info->lpszTitle ? d->info->lpszTitle : "");
      Show(dialog, *d);
      if (d->info->lpfn) d->info->lpfn(dialog, BFFM_INITIALIZED, 0, d->info->lParam);
      return TRUE;
    case BFFM_SETSELECTION:
      if (d && wParam && lParam) {
        std::error_code error;
        const std::filesystem::path target = Resolve(d->folder, reinterpret_cast<LPCSTR>(lParam));
        // The overload with an error code returns false for a path it can't examine, where the
        // other would throw. A target that isn't a folder leaves the dialog as it was.
        if (std::filesystem::is_directory(target, error)) {
          d->folder = target;
          Show(dialog, *d);
        }
      }
      return TRUE;
    case BFFM_ENABLEOK:
      EnableWindow(GetDlgItem(dialog, IDOK), lParam ? TRUE : FALSE);
      return TRUE;
    case WM_COMMAND:
      if (!d) return FALSE;
      switch (LOWORD(wParam)) {
        case lst2:
          if (HIWORD(wParam) == LBN_DBLCLK && EnterChosenFolder(GetDlgItem(dialog, lst2), d->folder)) Show(dialog, *d);
          return TRUE;
        case IDOK: {
          char text[1024] = "";
          GetDlgItemText(dialog, edt1, text, sizeof text);
          std::filesystem::path target = d->folder;
          // An empty box means the folder shown; typed text is resolved against it.
          if (*text) target = Resolve(d->folder, text);
          std::error_code error;
          if (!std::filesystem::is_directory(target, error)) {
            const std::string warning = target.string() + "\nThe folder does not exist.";
            MessageBox(dialog, warning.c_str(), "Browse for Folder", MB_OK | MB_ICONEXCLAMATION);
            // Returns without EndDialog, so the user can correct the name.
            return TRUE;
          }
          d->chosen = target;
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

// Runs the dialog and returns the choice as a new list, which the caller releases with
// CoTaskMemFree. Null means no info, a cancelled or failed dialog, or no memory.
PIDLIST_ABSOLUTE SHBrowseForFolder(LPBROWSEINFO info) {
  namespace internal = ui::internal;
  if (!info) return nullptr;
  internal::FolderDialog d{info, internal::CurrentFolder(), {}};
  const ui::DialogTemplate dialog{"Browse for Folder", internal::kSystemDialogStyle, 0, 0, 224, 174, internal::kItems};
  const INT_PTR result =
      internal::RunDialogTemplate(dialog, info->hwndOwner, &internal::FolderProc, reinterpret_cast<LPARAM>(&d),
                                  ui::ResourceName{BROWSEFOLDERORD, {}});
  if (result != IDOK) return nullptr;
  if (info->pszDisplayName) {
    // A root such as "/" has no file name, so its whole path is shown instead.
    const std::string name = d.chosen.filename().empty() ? d.chosen.string() : d.chosen.filename().string();
    // Long names are cut to MAX_PATH - 1 bytes, leaving room for the NUL in the caller's MAX_PATH
    // buffer.
    const std::size_t count = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    std::memcpy(info->pszDisplayName, name.data(), count);
    info->pszDisplayName[count] = '\0';
  }
  return internal::MakeList(d.chosen);
}

BOOL SHGetPathFromIDList(PCIDLIST_ABSOLUTE list, LPSTR path) {
  if (!list || !path) return FALSE;
  // The buffer must hold MAX_PATH characters. A length of 259 just fits with its NUL; from 260 on
  // the call fails and leaves an empty string.
  if (list->length >= MAX_PATH) {
    path[0] = '\0';
    return FALSE;
  }
  std::memcpy(path, list->path, list->length + 1);
  return TRUE;
}

// Matches the malloc in MakeList; null is allowed.
void CoTaskMemFree(LPVOID memory) { std::free(memory); }
