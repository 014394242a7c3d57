#include "morvane/frame_files/header_block_stores.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "morvane/persist/config_ini_store.h"
#include "platform/win/ini_document.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/string_compare.h"

namespace morvane {

bool HeaderBlockReader::Read(const char* section, const char* key, char* buffer, std::size_t size, bool) {
  if (!buffer || size == 0) return false;
  buffer[size - 1] = '\0';
  if (!section || !key) return false;
  // The buffer's text is the default: a missing or empty value keeps it.
  std::string_view value;
  Lend(section, key, &value);
  if (!value.empty()) {
    const std::size_t length = std::min(value.size(), size - 1);
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
  }
  return buffer[0] != '\0';
}

bool HeaderBlockReader::Lend(const char* section, const char* key, std::string_view* value) {
  *value = section && key ? keys_.Find(section, key).value_or(std::string_view()) : std::string_view();
  return true;
}

bool HeaderBlockReader::Write(const char*, const char*, const char*) {
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

bool HeaderBlockWriter::Plain(std::string_view section, std::string_view key) {
  const auto bare = [](std::string_view name, char never) {
    if (name.empty() || name.front() == ' ' || name.front() == '\t' || name.back() == ' ' || name.back() == '\t') {
      return false;
    }
    for (char c : name) {
      if (c == '\r' || c == '\n' || c == never) return false;
    }
    return true;
  };
  return bare(section, ']') && bare(key, '=') && key.front() != '[';
}

bool HeaderBlockWriter::Read(const char* section, const char* key, char* buffer, std::size_t size, bool remove) {
  // Not needed to write a header; answered as the text store would.
  ToDocument();
  return IniTextStore(*document_, nullptr).Read(section, key, buffer, size, remove);
}

bool HeaderBlockWriter::Write(const char* section, const char* key, const char* value) {
  if (!section || !key || !StorableValue(value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!document_ && !Plain(section, key)) ToDocument();
  if (document_) {
    document_->Set(section, key, value);
    return true;
  }
  // The first section of that name takes the key; a key it has changes value
  // and keeps the spelling it was first written with.
  const std::string_view section_name(section), key_name(key), value_text(value);
  // A header writes its sections one after the other: the section written
  // last is tried first.
  if (last_ >= sections_.size() || !winlayer::EqualsIgnoreCase(sections_[last_].name, section_name)) {
    const auto found = std::find_if(sections_.begin(), sections_.end(),
                                    [&](const Section& s) { return winlayer::EqualsIgnoreCase(s.name, section_name); });
    last_ = static_cast<std::size_t>(found - sections_.begin());
    if (last_ == sections_.size()) sections_.push_back(Section{section, {}, {}});
  }
  Section* in = &sections_[last_];
  std::string& lines = in->lines;
  for (Key& k : in->keys) {
    // Names of another length never match; most keys are passed over here.
    if (k.name_size != key_name.size() ||
        !winlayer::EqualsIgnoreCase(std::string_view(lines).substr(k.name_at, k.name_size), key_name)) {
      continue;
    }
    lines.replace(k.value_at, k.value_size, value_text);
    for (Key& later : in->keys) {
      // Moved by the change in length (wrapping arithmetic: it may shrink).
      if (later.name_at > k.name_at) {
        later.name_at = later.name_at + value_text.size() - k.value_size;
        later.value_at = later.value_at + value_text.size() - k.value_size;
      }
    }
    k.value_size = value_text.size();
    return true;
  }
  in->keys.push_back(Key{lines.size(), key_name.size(), lines.size() + key_name.size() + 1, value_text.size()});
  lines.append(key_name).append("=").append(value_text).append("\r\n");
  return true;
}

std::string HeaderBlockWriter::PlainText(std::size_t reserve) const {
  std::string text;
  text.reserve(reserve);
  for (const Section& section : sections_) {
    text.append("[").append(section.name).append("]\r\n").append(section.lines).append("\r\n");
  }
  return text;
}

std::string HeaderBlockWriter::Format(std::size_t size) const {
  std::string text = document_ ? document_->Format() : PlainText(size);
  text.resize(size, ' ');
  return text;
}

void HeaderBlockWriter::ToDocument() {
  if (document_) return;
  document_ = winlayer::IniDocument::Parse(PlainText(0));
  sections_.clear();
  last_ = 0;
}

}  // namespace morvane
