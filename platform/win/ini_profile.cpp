#include "platform/win/ini_profile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/ini_document.h"
#include "platform/win/internal/atomic_file.h"
#include "platform/win/internal/native_path.h"
#include "platform/win/last_error.h"
#include "platform/win/layer_home.h"

namespace {

using winlayer::IniDocument;
using winlayer::internal::ErrorForPath;

// The document in the file: empty when the file is missing (with the last
// error set as Windows leaves it), nullopt when it cannot be read.
std::optional<IniDocument> LoadDocument(const std::string& path) {
  int error = 0;
  std::optional<std::string> text = winlayer::internal::ReadWholeFile(path, &error);
  if (text) return IniDocument::Parse(*text);
  SetLastError(ErrorForPath(path, error));
  if (error == ENOENT) return IniDocument();
  return std::nullopt;
}

DWORD CopyValue(std::string_view value, LPSTR out, DWORD size) {
  const std::size_t length = std::min<std::size_t>(value.size(), size - 1);
  if (length > 0) std::memcpy(out, value.data(), length);
  out[length] = '\0';
  return static_cast<DWORD>(length);
}

DWORD CopyList(const std::vector<std::string>& names, LPSTR out, DWORD size) {
  std::string list;
  for (const std::string& name : names) {
    list += name;
    list += '\0';
  }
  if (list.size() + 1 <= size) {
    std::memcpy(out, list.data(), list.size());
    out[list.size()] = '\0';
    return static_cast<DWORD>(list.size());
  }
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out, list.data(), size - 2);
  out[size - 2] = '\0';
  out[size - 1] = '\0';
  return size - 2;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool WritableNames(LPCSTR app_name, LPCSTR key_name, LPCSTR value) {
  const std::string_view section = app_name;
  if (HasLineBreak(section) || section.find(']') != std::string_view::npos) return false;
  if (key_name) {
    const std::string_view key = key_name;
    const std::size_t first = key.find_first_not_of(" \t");
    if (first == std::string_view::npos || key[first] == '[') return false;
    if (HasLineBreak(key) || key.find('=') != std::string_view::npos) return false;
  }
  return !value || !HasLineBreak(value);
}

std::string WinIniPath() { return (winlayer::LayerHome() / "win.ini").string(); }

}  // namespace

DWORD GetPrivateProfileString(LPCSTR app_name, LPCSTR key_name, LPCSTR default_value, LPSTR returned_string,
                              DWORD size, LPCSTR file_name) {
  if (!returned_string || size == 0) return 0;
  // The default may live in the caller's own result buffer: take a copy first.
  std::string fallback = default_value ? default_value : "";
  fallback.erase(fallback.find_last_not_of(' ') + 1);

  std::optional<IniDocument> document;
  const auto resolved = winlayer::internal::ResolveName(file_name ? file_name : "");
  if (resolved.error == ERROR_SUCCESS) {
    document = LoadDocument(resolved.path);
  } else {
    SetLastError(resolved.error);
  }
  if (!document) document = IniDocument();

  if (!app_name) return CopyList(document->SectionNames(), returned_string, size);
  if (!key_name) return CopyList(document->KeyNames(app_name), returned_string, size);
  const std::optional<std::string_view> value = document->Find(app_name, key_name);
  return CopyValue(value ? *value : std::string_view(fallback), returned_string, size);
}

UINT GetPrivateProfileInt(LPCSTR app_name, LPCSTR key_name, INT default_value, LPCSTR file_name) {
  char text[64];
  if (GetPrivateProfileString(app_name, key_name, "", text, sizeof text, file_name) == 0) {
    return static_cast<UINT>(default_value);
  }
  UINT number = 0;
  for (const char* c = text; *c >= '0' && *c <= '9'; ++c) number = number * 10 + static_cast<UINT>(*c - '0');
  return number;
}

BOOL WritePrivateProfileString(LPCSTR app_name, LPCSTR key_name, LPCSTR value, LPCSTR file_name) {
  if (!app_name || !file_name) {
    // A call with nothing to write only asks to flush a cache that does not exist here.
    if (!app_name && !key_name && !value) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!WritableNames(app_name, key_name, value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto resolved = winlayer::internal::ResolveName(file_name);
  if (resolved.error != ERROR_SUCCESS) {
    SetLastError(resolved.error);
    return FALSE;
  }
  const std::string& path = resolved.path;
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  int lock_error = 0;
  // Without read access to the folder there is no lock to take; the write is
  // still atomic, only a concurrent writer in another process could be lost.
  const auto lock = winlayer::internal::FileLock::OnFolder(folder, &lock_error);

  std::optional<IniDocument> document = LoadDocument(path);
  if (!document) return FALSE;
  const bool removing = !key_name || !value;
  bool changed = true;
  if (!key_name) {
    changed = document->RemoveSection(app_name);
  } else if (!value) {
    changed = document->RemoveKey(app_name, key_name);
  } else {
    document->Set(app_name, key_name, value);
  }
  if (removing && !changed) return TRUE;  // nothing to delete; a missing file stays missing

  const int error = winlayer::internal::ReplaceFileAtomically(path, document->Format(), 0666);
  if (error != 0) {
    SetLastError(ErrorForPath(path, error));
    return FALSE;
  }
  return TRUE;
}

DWORD GetProfileString(LPCSTR app_name, LPCSTR key_name, LPCSTR default_value, LPSTR returned_string, DWORD size) {
  return GetPrivateProfileString(app_name, key_name, default_value, returned_string, size, WinIniPath().c_str());
}

BOOL WriteProfileString(LPCSTR app_name, LPCSTR key_name, LPCSTR value) {
  return WritePrivateProfileString(app_name, key_name, value, WinIniPath().c_str());
}
