/*
 * Runs an Open or Save As chooser and returns the picked path. The request supplies the starting
 * folder and name, the chooser leaves its outcome in the data record, and that record's error code
 * separates a plain cancel from a failure worth telling.
 */
#include "morvane/dialogs/browse.h"

#include <cstdio>
#include <new>

#include "morvane/dialogs/file_paths.h"
#include "platform/owl/open_save_dialog.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace morvane::dialogs {

// Only the pointer to the filter is kept, so its text must outlive the request.
Browse::Browse(DWORD flags, const char* filter, std::string_view path)
    : flags(flags), filter(filter), folder(FolderOf(path)), name(NameOf(path)) {}

std::optional<std::string> BrowseForFile(TWindow& dialog, const Browse& request) {
  TOpenSaveDialog::TData data(request.flags, request.filter, nullptr, request.folder.c_str(), nullptr, 0,
                              request.filter_index);
  int answer = IDCANCEL;
  try {
    data.SetFileName(request.name.c_str());
    if (request.open) {
      answer = TFileOpenDialog(&dialog, data, TResId(), request.title).Execute();
    } else {
      answer = TFileSaveDialog(&dialog, data, TResId(), request.title).Execute();
    }
  } catch (const std::bad_alloc&) {
    ::MessageBox(dialog.GetHandle(), "Not enough memory for the dialog.", request.caption, MB_OK | MB_ICONSTOP);
    return std::nullopt;
  }
  if (answer == IDOK) return std::string(data.FileName);
  // A cancel with Error at 0 stays silent. The code prints in hexadecimal, so 12291 shows as
  // #3003.
  if (data.Error != 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%s returned Error #%lx", request.failure_by,
                  static_cast<unsigned long>(data.Error));
    ::MessageBox(request.failure_owned ? dialog.GetHandle() : nullptr, text, "WARNING", MB_OK | MB_ICONSTOP);
  }
  return std::nullopt;
}

}  // namespace morvane::dialogs
