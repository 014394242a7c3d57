// The INI-text stores: values in an INI text held in memory (a configuration
// file read whole, a frame header block), or read and written one key at a
// time in a file on disk through the profile-file functions.
//
// A read takes the buffer's current text as the default: a missing key, or a
// key with an empty value, leaves the buffer as it is. It is "found" when the
// buffer's text is not empty afterwards.
#pragma once

#include <string>

#include "morvane/persist/config_store.h"
#include "platform/win/ini_document.h"

namespace morvane {

// Values in an INI text in memory. Writes go to the document and cannot fail
// (except for values the store refuses, config_store.h).
class IniTextStore : public ConfigStore {
 public:
  // `file_name` (may be null) names the file the text belongs to; the store
  // keeps its own copy.
  IniTextStore(winlayer::IniDocument& document, const char* file_name)
      : document_(document), file_name_(file_name ? file_name : ""), has_name_(file_name != nullptr) {}

  const char* FileName() const override { return has_name_ ? file_name_.c_str() : nullptr; }
  bool Read(const char* section, const char* key, char* buffer, std::size_t size, bool remove) override;
  bool Write(const char* section, const char* key, const char* value) override;

 private:
  winlayer::IniDocument& document_;
  std::string file_name_;
  bool has_name_;
};

// Values in a file on disk, one key per call (GetPrivateProfileString and
// WritePrivateProfileString): every write replaces the file atomically and
// keeps every other line. A failed write leaves the last error set.
class ProfileFileStore : public ConfigStore {
 public:
  explicit ProfileFileStore(const char* file_name) : file_name_(file_name) {}

  const char* FileName() const override { return file_name_.c_str(); }
  bool Read(const char* section, const char* key, char* buffer, std::size_t size, bool remove) override;
  bool Write(const char* section, const char* key, const char* value) override;

 private:
  std::string file_name_;
};

}  // namespace morvane
