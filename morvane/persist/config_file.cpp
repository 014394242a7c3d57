#include "morvane/persist/config_file.h"

#include <limits>
#include <random>

#include "morvane/persist/file_io.h"
#include "platform/win/files.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/temp_files.h"

namespace morvane {
namespace {

// The folder part of a name, "." for none.
std::string FolderOf(const std::string& file_name) {
  const std::size_t slash = file_name.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? file_name.substr(0, 1) : file_name.substr(0, slash);
}

}  // namespace

bool ReplaceWholeFile(const char* file_name, const std::string& text) {
  // The new text goes into a fresh file beside the old one, under a name no
  // other file has (CREATE_NEW), and then takes the old one's place.
  const std::string folder = FolderOf(file_name);
  std::random_device random;
  char temp_name[MAX_PATH] = "";
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && created == INVALID_HANDLE_VALUE; ++attempt) {
    const UINT unique = (random() & 0xFFFFFF) | 1;
    if (GetTempFileName(folder.c_str(), "cfg", unique, temp_name) == 0) return false;
    created = CreateFile(temp_name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  FileHandle temp(created);
  if (!temp.valid()) return false;
  bool written = WriteExactly(temp.get(), text.data(), text.size()) && FlushFileBuffers(temp.get());
  DWORD error = written ? ERROR_SUCCESS : GetLastError();
  written = temp.Close() && written;

  // An existing file keeps its permissions, and a link to it stays a link.
  if (written) {
    const bool exists = GetFileAttributes(file_name) != INVALID_FILE_ATTRIBUTES;
    written = exists ? ReplaceFile(file_name, temp_name, nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr)
                     : MoveFileEx(temp_name, file_name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!written) error = GetLastError();
  }
  if (written) return true;
  DeleteFile(temp_name);
  SetLastError(error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
  return false;
}

ConfigFile::ConfigFile(const char* file_name)
    : file_name_(file_name ? file_name : ""), store_(document_, file_name_.c_str()) {
  if (const std::optional<std::string> text = ReadWholeFile(file_name_, std::numeric_limits<std::size_t>::max())) {
    document_ = winlayer::IniDocument::Parse(*text);
    // INI text ends at a NUL; what follows is data of another kind that a
    // save of the whole text would destroy.
    if (text->find('\0') != std::string::npos) read_error_ = ERROR_INVALID_PARAMETER;
  } else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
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
