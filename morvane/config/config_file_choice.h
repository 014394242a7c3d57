// The choice of the configuration file at start: the file the registry names
// when it opens, else the first "*.cfg" of the program folder, else the first
// "~*.cfg" there (backups and temporary copies start with '~').
#pragma once

#include <optional>
#include <string>

namespace morvane {

// `registry_name`: the registry's "Config" value ("" when missing).
// `folder`: the program folder, ending in a separator.
// Names take either separator, as everywhere in the platform layer. Names in
// the folder match case-insensitively and sort without regard to case; the
// file is opened by its own name. nullopt when no candidate opens.
std::optional<std::string> ChooseStartupConfig(const std::string& registry_name, const std::string& folder);

// Whether `path` names a file (not a folder, pipe or device) that opens for
// reading.
bool OpensForReading(const std::string& path);

}  // namespace morvane
