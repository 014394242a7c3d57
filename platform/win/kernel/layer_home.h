// Where the layer keeps its per-user state, and the program folder.
//
// All state (registry files, sockets, lock files) lives under one root:
// $WIN_LAYER_HOME when set, else $XDG_STATE_HOME/winlayer, else
// ~/.local/state/winlayer. The root is read at every call, so a test that points
// WIN_LAYER_HOME at a fresh folder gets a fresh world.
#pragma once

#include <filesystem>
#include <string_view>

namespace winlayer {

// The root folder, created with mode 0700 when missing.
std::filesystem::path LayerHome();

// A folder below the root (for example "registry" or "run"), created with mode
// 0700 when missing.
std::filesystem::path LayerDir(std::string_view name);

// The program folder: $WIN_LAYER_PROGRAM_DIR when set, else the folder of the
// running executable.
std::filesystem::path ProgramDir();

}  // namespace winlayer
