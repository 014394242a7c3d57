// The stores a header block is read and written through: each reads and
// writes exactly as the INI text store (config_ini_store.h) over an
// IniDocument of the same text, but does only what a header block needs, once
// per block rather than once per key.
//
//   HeaderBlockReader keys(block);
//   RestoreConfig(keys, header);
//   HeaderBlockWriter out;
//   SaveConfig(out, header);
//   std::string block = out.Format(kHeaderBlockSize);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/persist/config_store.h"
#include "platform/win/ini_document.h"
#include "platform/win/ini_key_index.h"

namespace morvane {

// Reads the keys of a block (the text must outlive the reader); writes are
// refused.
class HeaderBlockReader final : public ConfigStore {
 public:
  explicit HeaderBlockReader(std::string_view block) : keys_(block) {}
  const char* FileName() const override { return nullptr; }
  bool Read(const char* section, const char* key, char* buffer, std::size_t size, bool remove) override;
  bool Lend(const char* section, const char* key, std::string_view* value) override;
  bool Write(const char* section, const char* key, const char* value) override;

 private:
  winlayer::IniKeyIndex keys_;
};

// Collects the keys written into an empty text and formats that text, as
// IniDocument::Set and Format would: sections in the order first written, each
// followed by one empty line, CR LF line ends. Names the simple model does not
// cover (blanks around them, line breaks, a ']' in a section or a '=' in a key,
// a key that would read as a section) send this and every later write to a
// document.
class HeaderBlockWriter final : public ConfigStore {
 public:
  const char* FileName() const override { return nullptr; }
  bool Read(const char* section, const char* key, char* buffer, std::size_t size, bool remove) override;
  bool Write(const char* section, const char* key, const char* value) override;
  // The text, cut or padded with spaces to `size` bytes.
  std::string Format(std::size_t size) const;

 private:
  struct Key {
    std::size_t name_at, name_size, value_at, value_size;  // in the section's lines
  };
  struct Section {
    std::string name;
    std::string lines;  // "key=value" CR LF each
    std::vector<Key> keys;
  };
  static bool Plain(std::string_view section, std::string_view key);
  std::string PlainText(std::size_t reserve) const;
  // Moves what was written so far into the document.
  void ToDocument();

  std::vector<Section> sections_;
  std::size_t last_ = 0;  // the section written last
  std::optional<winlayer::IniDocument> document_;
};

}  // namespace morvane
