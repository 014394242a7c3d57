// A configuration file read whole into memory and written back whole.
//
// Whole-file and whole-record saves collect their keys in memory and then
// replace the file at once: the new text goes into a fresh file in the same
// folder, which is then renamed over the old one, so a save that fails leaves
// the old file as it was and a reader never sees half a save. Sections and
// keys that the save does not write (other programs keep keys of their own in
// the same file) are carried over from the old text. Every file operation goes
// through the platform layer, so names take either separator.
//
//   morvane::ConfigFile file("zevm2.cfg");
//   morvane::SaveConfig(file.store(), camera);
//   if (!file.Write()) ... GetLastError() ...
#pragma once

#include <string>

#include "morvane/persist/config_ini_store.h"
#include "platform/win/ini_document.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/windef.h"

namespace morvane {

class ConfigFile {
 public:
  // Reads the file; a missing file reads as an empty one.
  explicit ConfigFile(const char* file_name);
  ConfigFile(const ConfigFile&) = delete;
  ConfigFile& operator=(const ConfigFile&) = delete;

  // False when the file exists but could not be read, or holds more than INI
  // text (a NUL byte and data after it): then `Write` refuses, rather than
  // replace what it never saw. The reason is in `read_error`.
  bool readable() const { return read_error_ == ERROR_SUCCESS; }
  DWORD read_error() const { return read_error_; }

  ConfigStore& store() { return store_; }
  const winlayer::IniDocument& document() const { return document_; }

  // Replaces the file with the document's text. False with the last error set
  // when it could not; the old file is then untouched.
  [[nodiscard]] bool Write();

 private:
  std::string file_name_;
  winlayer::IniDocument document_;
  IniTextStore store_;
  DWORD read_error_ = ERROR_SUCCESS;
};

// Replaces the file's contents atomically as described above (through
// ReplaceFile, or MoveFileEx for a new file); false with the last error set.
// An existing file keeps its permissions and a link to it stays a link; a new
// file gets the usual permissions of a new file.
[[nodiscard]] bool ReplaceWholeFile(const char* file_name, const std::string& text);

}  // namespace morvane
