/*
 * Reads the version resource of one module's file once, in the constructor, and answers each later
 * question from that copy. The constructor also works out which language and code page the lookup
 * path names. The lookups hand out pointers into the copied block, so a text is good only as long
 * as the object that gave it.
 */
#include "morvane/report/project_version.h"

#include <cstdio>
#include <cstring>

#include "platform/owl/module.h"
#include "platform/win/module.h"
#include "platform/win/version/version_resource.h"

ProjectRCVersion::ProjectRCVersion(TModule* module) {
  char path[4096] = "";
  if (GetModuleFileName(module ? module->GetHandle() : nullptr, path, sizeof path) == 0) return;
  // File names are already in the program's character set here.
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSize(path, &handle);
  if (size == 0) return;
  TransBlock.resize(size);
  void* value = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfo(path, handle, size, TransBlock.data()) ||
      !VerQueryValue(TransBlock.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) {
    TransBlock.clear();
    return;
  }
  std::uint32_t pair = 0;
  // The file stores the language word first, so a little-endian read of 0409, 04E4 gives
  // 0x04E40409; swapped, it prints as "040904e4".
  std::memcpy(&pair, value, sizeof pair);
  // Stored language first: swapped, the path reads language then code page.
  FixedInfo = (pair << 16) | (pair >> 16);
}

ProjectRCVersion::~ProjectRCVersion() = default;

bool ProjectRCVersion::GetString(const char* name, char*& text) {
  if (TransBlock.empty()) return false;
  char path[64];
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%08lx\\%s", static_cast<unsigned long>(FixedInfo), name);
  void* value = nullptr;
  UINT length = 0;
  // A failed lookup leaves text as the caller set it.
  if (!VerQueryValue(TransBlock.data(), path, &value, &length)) return false;
  text = static_cast<char*>(value);
  return true;
}

bool ProjectRCVersion::GetProductName(char*& text) { return GetString("ProductName", text); }
bool ProjectRCVersion::GetProductVersion(char*& text) { return GetString("ProductVersion", text); }
bool ProjectRCVersion::GetCopyright(char*& text) { return GetString("LegalCopyright", text); }
bool ProjectRCVersion::GetDebug(char*& text) { return GetString("SpecialBuild", text); }
