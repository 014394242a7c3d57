#include "morvane/persist/config_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "morvane/persist/file_io.h"
#include "platform/win/files.h"
#include "platform/win/handle_table.h"
#include "platform/win/last_error.h"
#include "platform/win/paths.h"
#include "platform/win/temp_files.h"

namespace morvane {
namespace {


std::string FolderOf(const std::string& file_name) {
  const std::size_t slash = file_name.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? file_name.substr(0, 1) : file_name.substr(0, slash);
}

}  // namespace

bool ReadWholeFile(const char* file_name, std::string& text, DWORD* error) {
  text.clear();
  FileHandle file(CreateFile(file_name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    *error = GetLastError();
    return false;
  }
  char block[65536];
  for (;;) {
    std::size_t got = 0;
    if (!ReadUpTo(file.get(), block, sizeof block, &got)) {
      *error = GetLastError();
      return false;
    }
    text.append(block, got);
    if (got < sizeof block) break;
  }
  *error = ERROR_SUCCESS;
  return true;
}

bool ReplaceWholeFile(const char* file_name, const std::string& text) {
  namespace fs = std::filesystem;
  const std::string name = file_name;
  char temp_name[MAX_PATH];
  if (GetTempFileName(FolderOf(name).c_str(), "cfg", 0, temp_name) == 0) return false;

  FileHandle temp(
      CreateFile(temp_name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  bool written = temp.valid() && WriteExactly(temp.get(), text.data(), text.size()) &&
                 FlushFileBuffers(temp.get());
  DWORD error = written ? ERROR_SUCCESS : GetLastError();
  written = temp.Close() && written;

  // The new file takes the old one's permissions, or the usual ones of a new file.
  const fs::path target = winlayer::NativePath(name);
  const fs::path staged = winlayer::NativePath(temp_name);
  std::error_code status_error;
  const fs::file_status old_status = fs::status(target, status_error);
  const fs::perms perms = fs::exists(old_status) ? old_status.permissions()
                                                 : fs::perms::owner_read | fs::perms::owner_write |
                                                       fs::perms::group_read | fs::perms::others_read;
  std::error_code fs_error;
  if (written) fs::permissions(staged, perms, fs_error);
  // A link is followed: the file it names gets the new text, the link stays.
  fs::path destination = target;
  if (written && !fs_error && fs::is_symlink(fs::symlink_status(target, status_error))) {
    destination = fs::canonical(target, fs_error);
  }
  if (written && !fs_error) fs::rename(staged, destination, fs_error);
  if (written && !fs_error) return true;

  if (fs_error) error = winlayer::ErrorFromErrno(fs_error.value());
  DeleteFile(temp_name);
  SetLastError(error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
  return false;
}

ConfigFile::ConfigFile(const char* file_name)
    : file_name_(file_name ? file_name : ""), store_(document_, file_name_.c_str()) {
  std::string text;
  DWORD error = ERROR_SUCCESS;
  if (ReadWholeFile(file_name_.c_str(), text, &error)) {
    document_ = winlayer::IniDocument::Parse(text);
    // INI text ends at a NUL; what follows is data of another kind that a
    // save of the whole text would destroy.
    if (text.find('\0') != std::string::npos) read_error_ = ERROR_INVALID_PARAMETER;
  } else if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
    read_error_ = error;
  }
}

bool ConfigFile::Write() {
  if (!readable()) {
    SetLastError(read_error_);
    return false;
  }
  return ReplaceWholeFile(file_name_.c_str(), document_.Format());
}

}  // namespace morvane
