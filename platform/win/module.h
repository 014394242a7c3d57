// Dynamic libraries: LoadLibrary, GetProcAddress, FreeLibrary, GetModuleHandle
// and GetModuleFileName over the Linux loader (dlopen, dlsym, dlclose).
//
// A module name names a shared library file. The mapping is in one place,
// winlayer::MapModuleName:
//   - a name with a folder ('/' or '\\') is a path and is used as given, with
//     '\\' read as '/';
//   - a name that ends in ".so" or holds ".so." is a Linux name and is kept;
//   - any other name loses a trailing ".dll" (any case; a name without an
//     extension means the same as with ".dll"), is lower-cased and becomes
//     "lib<name>.so": "lvrt.dll" -> "liblvrt.so", "REMOTE" -> "libremote.so",
//     "setupapi.drv" -> "libsetupapi.drv.so".
// LoadLibrary looks for a mapped bare name in the program folder
// (winlayer::ProgramDir()) first and then along the loader's library path; the
// current folder is never searched.
//
// An HMODULE is the loader's own handle of the module (glibc's link map). Only
// modules the loader lists count: a stale or made-up handle fails with
// ERROR_MOD_NOT_FOUND instead of reaching freed memory. GetProcAddress finds
// only what the module itself defines, never a symbol of one of its
// dependencies, as on Windows where a module answers for its own exports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/kernel/windef.h"

// What GetProcAddress returns: cast it to the routine's real type (see
// winlayer::ProcAs) before calling.
using FARPROC = std::intptr_t (*)();

// Loads the module (or takes another reference to it when already loaded).
// NULL with ERROR_MOD_NOT_FOUND when no file is found or it does not load.
HMODULE LoadLibrary(LPCSTR name);

// The address of the module's own export `name`; NULL with
// ERROR_PROC_NOT_FOUND when the module does not define it,
// ERROR_MOD_NOT_FOUND for an unknown module. A `name` below 0x10000 is an
// ordinal (MAKEINTRESOURCE): ELF modules have none, so a module that is
// imported by ordinal defines its own table (WinLayerOrdinals below).
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// One entry of a module's ordinal table: the module exports an array of
// these named "WinLayerOrdinals", ended by an entry with ordinal 0.
struct WinLayerOrdinal {
  WORD ordinal;
  FARPROC proc;
};
inline constexpr char kWinLayerOrdinalsName[] = "WinLayerOrdinals";

// Drops one reference taken by LoadLibrary; the module is unloaded with the
// last one. FALSE with ERROR_MOD_NOT_FOUND for an unknown module.
BOOL FreeLibrary(HMODULE module);

// NULL: the executable. A name: the already loaded module whose file name is
// the mapped name (or, for a path, the same file); it is never loaded for this
// and no reference is taken. NULL with ERROR_MOD_NOT_FOUND when none is loaded.
HMODULE GetModuleHandle(LPCSTR name);

// The module's file path (the executable for NULL) into `buffer`, cut to
// `size` - 1 characters with a terminating NUL. Returns the length copied; when
// the path was cut, `size` with ERROR_INSUFFICIENT_BUFFER; 0 with
// ERROR_MOD_NOT_FOUND for an unknown module.
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);

namespace winlayer {

// The file name a module name stands for (see the header comment).
std::string MapModuleName(std::string_view name);

// The path of a loaded module's file (the executable for NULL or the
// executable's module); nothing for an unknown module.
std::optional<std::filesystem::path> ModulePath(HMODULE module);

// A routine address from GetProcAddress as its real type F.
template <class F>
F ProcAs(FARPROC proc) {
  // Through void(*)(), the one function type that any other converts to
  // without a cast-function-type complaint.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace winlayer
