// The program's resources of its own: the main menu (10000) and the factory
// menu (10700), the command hints and board names of the string table, and
// the splash picture (21900), registered for the program's module at start.
// The string table is one for the whole program: the other rooms' texts are
// joined in.
//
//   morvane::shell::RegisterProgramResources({morvane::kUnitStrings, morvane::kResultStrings});
#pragma once

#include <initializer_list>
#include <span>

#include "platform/win/string_resource.h"

namespace morvane::shell {

// The program's version texts, which the caption shows.
inline constexpr const char* kProductVersion = "1.0";
// The configuration's retitling keeps what comes up to the file name after "(c)".
inline constexpr const char* kLegalCopyright = "Copyright (c) Quorveld";

// The shell's own texts: the command hints ("status hint\ntooltip").
extern const std::span<const winlayer::StringResource> kShellStrings;

// Registers the menus, the splash picture and one string table of the
// shell's texts, the board names and `more`.
void RegisterProgramResources(std::initializer_list<std::span<const winlayer::StringResource>> more);

}  // namespace morvane::shell
