// Where configuration values live: one text value per section and key, in an
// INI text (a configuration file, a camera file, a frame header) or in the
// registry. The key tables (config_records.h) and the typed reads and writes
// (config_keys.h) work on any store; each store keeps the reading rules of its
// medium:
//
// - INI text: the buffer's current text is the default, so a missing key or an
//   empty value leaves it as it is; a read is "found" when the text that
//   results is not empty.
// - Registry: a read is "found" when the value exists; `remove` deletes it
//   after reading. A section of null names a root value.
//
// Values are code page 1252 text without line breaks: a value that holds a CR
// or LF is refused by every store, since written into INI text it would add
// lines of its own.
#pragma once

#include <cstddef>
#include <string_view>

namespace morvane {

class ConfigStore {
 public:
  virtual ~ConfigStore() = default;

  // The file the store reads and writes; null for the registry.
  virtual const char* FileName() const = 0;

  // Reads the value into `buffer` (`size` bytes, always NUL-terminated; a
  // longer value is cut). Returns whether it was found (see above).
  virtual bool Read(const char* section, const char* key, char* buffer, std::size_t size, bool remove) = 0;

  // A store that holds its values as text without NULs may lend the value a
  // Read would copy, uncut and without the copy: returns true with `value` set
  // (empty when there is none). The default lends nothing and returns false;
  // the typed reads (config_keys.h) then Read.
  virtual bool Lend(const char* section, const char* key, std::string_view* value);

  // Writes the value; false when it could not be written.
  virtual bool Write(const char* section, const char* key, const char* value) = 0;
};

// True when `value` may be stored: it holds no line break.
bool StorableValue(const char* value);

}  // namespace morvane
