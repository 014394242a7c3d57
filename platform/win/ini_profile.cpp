#include "platform/win/ini_profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/ini_document.h"
#include "platform/win/kernel/internal/atomic_file.h"
#include "platform/win/internal/native_path.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/layer_home.h"

namespace {

using winlayer::IniDocument;
using winlayer::internal::ErrorForPath;

// The INI text of a file: everything before its first NUL byte. A NUL means
// the text is a block at the start of a larger file (a setup block in front of
// frame records): then `room` is where the zero padding after the text ends,
// the first byte a rewrite of the text must not reach (unlimited when the
// padding runs to the end of the file).
struct IniFileText {
  std::string text;
  bool block = false;
  std::uint64_t room = UINT64_MAX;
};

// Reads the text (and, for a block, its room) without reading the rest of a
// large file. Empty when the file is missing, with the last error set as
// Windows leaves it; nullopt when it cannot be read.
std::optional<IniFileText> ReadIniText(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    SetLastError(ErrorForPath(path, error));
    return error == ENOENT ? std::optional(IniFileText{}) : std::nullopt;
  }
  IniFileText file;
  std::uint64_t offset = 0;
  char chunk[16384];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      winlayer::SetLastErrorFromErrno(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    std::string_view bytes(chunk, static_cast<std::size_t>(got));
    if (!file.block) {
      const std::size_t nul = bytes.find('\0');
      file.text.append(bytes.substr(0, nul));
      if (nul == std::string_view::npos) {
        offset += bytes.size();
        continue;
      }
      file.block = true;
      offset += nul;
      bytes.remove_prefix(nul);
    }
    const std::size_t data = bytes.find_first_not_of('\0');
    if (data != std::string_view::npos) {
      file.room = offset + data;
      break;
    }
    offset += bytes.size();
  }
  ::close(fd);
  return file;
}

// Rewrites the text of a block in place: the bytes after its padding keep
// their offsets, and a shorter text leaves zeros where the old one ended.
int RewriteBlock(const std::string& path, const std::string& text, std::size_t old_length) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  std::string bytes = text;
  if (bytes.size() < old_length) bytes.resize(old_length, '\0');
  std::size_t written = 0;
  int error = 0;
  while (written < bytes.size() && error == 0) {
    const ssize_t put = ::pwrite(fd, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
    if (put < 0 && errno != EINTR) error = errno;
    if (put > 0) written += static_cast<std::size_t>(put);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  ::close(fd);
  return error;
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

DWORD GetPrivateProfileString(LPCSTR app_name, LPCSTR key_name, LPCSTR default_value, LPSTR returned_string, DWORD size,
                              LPCSTR file_name) {
  if (!returned_string || size == 0) return 0;
  // The default may live in the caller's own result buffer: take a copy first.
  std::string fallback = default_value ? default_value : "";
  fallback.erase(fallback.find_last_not_of(' ') + 1);

  std::optional<IniDocument> document;
  const auto resolved = winlayer::internal::ResolveName(file_name ? file_name : "");
  if (resolved.error == ERROR_SUCCESS) {
    if (std::optional<IniFileText> file = ReadIniText(resolved.path)) document = IniDocument::Parse(file->text);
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

  const std::optional<IniFileText> file = ReadIniText(path);
  if (!file) return FALSE;
  std::optional<IniDocument> document = IniDocument::Parse(file->text);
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

  const std::string text = document->Format();
  // The text needs one zero byte after it, before the data: that NUL ends it.
  if (file->block && text.size() >= file->room) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);  // it would overwrite what follows the block
    return FALSE;
  }
  const int error = file->block ? RewriteBlock(path, text, file->text.size())
                                : winlayer::internal::ReplaceFileAtomically(path, text, 0666);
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
