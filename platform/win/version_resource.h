// Version resources. A module's version block is compiled into it on
// Windows; here each module registers its block once at start-up, and the
// version calls find it by the module's file name. The block a caller copies
// out is the layer's own serial form; only VerQueryValue reads it.
//
//   constexpr winlayer::VersionString kStrings[] = {{"ProductName", "Zentra"}, {"ProductVersion", "1.0.0"}};
//   winlayer::RegisterVersionResource(nullptr, {0x0409, 1252, kStrings});
//   DWORD handle = 0;
//   std::vector<char> block(GetFileVersionInfoSize(path, &handle));
//   GetFileVersionInfo(path, handle, block.size(), block.data());
//   VerQueryValue(block.data(), "\\StringFileInfo\\040904e4\\ProductName", &value, &length);
#pragma once

#include <span>

#include "platform/win/windef.h"

namespace winlayer {

struct VersionString {
  const char* name;   // "ProductName", "LegalCopyright", ...
  const char* value;  // code page 1252
};

struct VersionResource {
  WORD language;   // 0x0409 US English
  WORD code_page;  // 1252
  std::span<const VersionString> strings;
};

// Registers the block of `module` (null: the program's own module),
// replacing an earlier one. The strings must live as long as the module.
void RegisterVersionResource(HINSTANCE module, const VersionResource& resource);
// Drops it again (a module without version resource).
void UnregisterVersionResource(HINSTANCE module);

}  // namespace winlayer

// The size of the version block of the module loaded from `fileName`; 0
// (ERROR_RESOURCE_TYPE_NOT_FOUND) when it has none. `handle` is set to 0.
DWORD GetFileVersionInfoSize(LPCSTR fileName, LPDWORD handle);
// Copies the block into `data` (at least the size above); FALSE when the
// module has none or `size` is too small.
BOOL GetFileVersionInfo(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);
// Finds a value in a copied block: "\VarFileInfo\Translation" (the language
// and code page, two WORDs) or "\StringFileInfo\llllcccc\Name" (hexadecimal
// language and code page; a zero-terminated text, `length` counting the
// terminator). Names are compared without regard to case.
BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);
