// The file chooser behind a File dialog's Browse button: it opens in a folder
// with a name offered, and a failure of the chooser itself is told in the
// chooser's own words ("TFileSaveDialog returned Error #3003", "WARNING").
//
//   dialogs::Browse request(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, kFilter, path);
//   request.title = "Select the Export File Name";
//   if (const auto chosen = dialogs::BrowseForFile(*this, request)) ...
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/owl/window.h"
#include "platform/win/kernel/windef.h"

namespace morvane::dialogs {

struct Browse {
  // Opens in the folder of `path`, offering its name.
  Browse(DWORD flags, const char* filter, std::string_view path);

  DWORD flags;
  const char* filter;
  std::string folder;  // where it opens
  std::string name;    // the name it offers
  int filter_index = 0;
  bool open = false;                           // an Open chooser; else a Save As one
  const char* title = nullptr;                 // null: the chooser's own
  const char* caption = "";                    // of the message when memory runs out
  const char* failure_by = "TFileSaveDialog";  // the chooser a failure names
  bool failure_owned = false;                  // the failure's message box is owned by the dialog
};

// The path the user chose; nothing when the chooser was cancelled or failed
// (a failure told in a message box).
std::optional<std::string> BrowseForFile(TWindow& dialog, const Browse& request);

}  // namespace morvane::dialogs
