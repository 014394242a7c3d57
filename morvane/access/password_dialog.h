// The password entry of the Options menu: the class library's input dialog
// with the caption "Password", its prompt and an entry of at most 15
// characters, shown as '*' while it is typed.
//
//   char entry[morvane::access::kPasswordBufferSize] = "";
//   morvane::access::MakePasswordDialog(client, entry)->Execute();
#pragma once

#include <memory>

#include "platform/owl/input_dialog.h"

namespace morvane::access {

inline constexpr int kPasswordBufferSize = 16;

// The modal dialog over `buffer`, owned by `parent`; OK fills the buffer.
std::unique_ptr<TInputDialog> MakePasswordDialog(TWindow* parent, char (&buffer)[kPasswordBufferSize]);

}  // namespace morvane::access
