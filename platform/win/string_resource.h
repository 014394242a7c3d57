// String resources. A module's texts by number are compiled into it on
// Windows; here each module registers its table once at start-up, and
// LoadString copies a text out by number.
//
//   constexpr winlayer::StringResource kStrings[] = {{10450, "S&tart!"}, {10451, "S&top!"}};
//   winlayer::RegisterStringTable(nullptr, kStrings);   // the program's own module
//   char text[32];
//   LoadString(nullptr, 10450, text, sizeof text);
#pragma once

#include <span>

#include "platform/win/kernel/windef.h"

namespace winlayer {

struct StringResource {
  UINT id;
  const char* text;  // code page 1252
};

// Registers the table of `module` (null: the program's own module), replacing
// an earlier one. The table must live as long as the module is used.
void RegisterStringTable(HINSTANCE module, std::span<const StringResource> table);

}  // namespace winlayer

// Copies text `id` of `instance` (null: the program) into `buffer`, cut to
// size - 1 characters and terminated; returns the characters copied. 0, with
// an empty buffer, when there is no such text (ERROR_RESOURCE_NAME_NOT_FOUND)
// or no room at all (ERROR_INVALID_PARAMETER).
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);
