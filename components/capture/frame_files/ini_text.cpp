/*
 * Parses INI text once into a flat list of section, key and value, then answers lookups by
 * searching that list. The typed getters all go through Get, so a missing key ends up as an empty
 * string or zero.
 */
#include "components/capture/frame_files/ini_text.h"

#include <algorithm>
#include <cctype>

#include "platform/vcl/sys_utils.h"

namespace components::capture {
namespace {

// Compares without regard to letter case; the size test comes first because std::equal takes the
// length from `a` alone.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

IniText::IniText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::string section;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';') continue;
    if (trimmed.front() == '[') {
      const std::size_t close = trimmed.find(']');
      // Without a closing bracket the rest of the line is the name.
      section = std::string(trimmed.substr(1, close == std::string_view::npos ? trimmed.size() - 1 : close - 1));
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Only the key is trimmed: "Width = 640" gives the key "Width" and the value " 640". Lines
    // before any section get an empty section name.
    entries_.push_back({section, std::string(TrimBlanks(line.substr(0, eq))), std::string(line.substr(eq + 1))});
  }
}

std::optional<std::string> IniText::Get(std::string_view section, std::string_view key) const {
  // With duplicate keys the first one in the text wins.
  for (const Entry& e : entries_) {
    if (SameText(e.section, section) && SameText(e.key, key)) return e.value;
  }
  return std::nullopt;
}

std::string IniText::String(std::string_view section, std::string_view key) const {
  return Get(section, key).value_or("");
}

int IniText::Integer(std::string_view section, std::string_view key) const {
  return vcl::StrToIntDef(String(section, key), 0);
}

double IniText::Decimal(std::string_view section, std::string_view key) const {
  return vcl::StrToFloatDef(String(section, key), 0.0);
}

}  // namespace components::capture
