/*
 * Holds INI text as a list of classified lines and answers every query by scanning that list from
 * the top. Parse splits the text and Format joins it again, while edits replace, insert or erase
 * single lines, so the rest keep their text and order. Whatever enters the list goes through
 * Classify, which keeps a line's text and its parsed name and value in step. Scans carry a flag
 * that each section line sets anew, which is how several sections of one name act as one.
 */
#include "platform/win/ini_document.h"

#include "platform/win/internal/ini_blanks.h"
#include "platform/win/kernel/internal/text_case.h"

namespace winlayer {
namespace {

constexpr std::size_t npos = std::string::npos;

using internal::TrimBlanks;

}  // namespace

IniDocument::Line IniDocument::Classify(std::string text) {
  // The views below point into line.text, so the text has to be moved into place first. Name and
  // value are then stored as copies and stay good when the line is moved within the vector.
  Line line{std::move(text), LineKind::kOther, {}, {}, false};
  const std::string_view content = TrimBlanks(line.text);
  line.blank = content.empty();
  if (!content.empty() && content.front() == '[') {
    std::string_view name = content.substr(1);
    const std::size_t close = name.find(']');
    // Without a closing bracket the rest of the line is the name, and text after a bracket is
    // ignored: "[ Camera ] x" names the section "Camera".
    if (close != npos) name = name.substr(0, close);
    line.kind = LineKind::kSection;
    line.name = TrimBlanks(name);
    return line;
  }
  const std::size_t equals = content.find('=');
  if (equals != npos) {
    const std::string_view name = TrimBlanks(content.substr(0, equals));
    // A line with nothing before the '=' stays kOther: it is written back but never found. " Gain
    // = 1=2 " gives the name "Gain" and the value "1=2".
    if (!name.empty()) {
      line.kind = LineKind::kKey;
      line.name = name;
      line.value = TrimBlanks(content.substr(equals + 1));
    }
  }
  return line;
}

IniDocument IniDocument::Parse(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul != npos) text = text.substr(0, nul);
  IniDocument document;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A line end at the very end of the text adds no empty line: "a=1\n" is one line, "a=1\n\n"
    // two.
    text = end == npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    document.lines_.push_back(Classify(std::string(line)));
  }
  return document;
}

std::string IniDocument::Format() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.text;
    text += "\r\n";
  }
  return text;
}

std::size_t IniDocument::FindKeyLine(std::string_view section, std::string_view key) const {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  // Keys above the first section line belong to no section and are never found.
  bool in_section = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == LineKind::kSection) {
      in_section = internal::EqualsIgnoreCase(line.name, section);
    } else if (in_section && line.kind == LineKind::kKey && internal::EqualsIgnoreCase(line.name, key)) {
      return i;
    }
  }
  return npos;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section, std::string_view key) const {
  const std::size_t index = FindKeyLine(section, key);
  if (index == npos) return std::nullopt;
  // The view points into the stored line, so it must not be used after an edit of the document.
  return std::string_view(lines_[index].value);
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  const std::size_t index = FindKeyLine(section, key);
  if (index != npos) {
    // Keep the key as the file spells it; only the value changes.
    lines_[index] = Classify(lines_[index].name + "=" + std::string(value));
    return;
  }
  std::string new_line = std::string(key) + "=" + std::string(value);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != LineKind::kSection || !internal::EqualsIgnoreCase(lines_[i].name, section)) continue;
    // Blank lines that close the section stay below the new key: with "[A]", "x=1", "", "[B]" at 0
    // to 3, insert_at moves from 1 to 2 and the key lands before the empty line. A section without
    // lines gets it right under its header.
    std::size_t insert_at = i + 1;
    for (std::size_t j = i + 1; j < lines_.size() && lines_[j].kind != LineKind::kSection; ++j) {
      if (!lines_[j].blank) insert_at = j + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at), Classify(std::move(new_line)));
    return;
  }
  // One empty line sets the new section apart, unless the document is empty or already ends in a
  // blank line.
  if (!lines_.empty() && !lines_.back().blank) lines_.push_back(Classify(""));
  lines_.push_back(Classify("[" + std::string(section) + "]"));
  lines_.push_back(Classify(std::move(new_line)));
  lines_.push_back(Classify(""));
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key) {
  const std::size_t index = FindKeyLine(section, key);
  if (index == npos) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

bool IniDocument::RemoveSection(std::string_view section) {
  section = TrimBlanks(section);
  bool removed = false;
  bool in_section = false;
  std::vector<Line> kept;
  kept.reserve(lines_.size());
  for (Line& line : lines_) {
    // The flag changes only at section lines, so comments and blank lines go with the section they
    // follow, and lines above the first section are kept.
    if (line.kind == LineKind::kSection) in_section = internal::EqualsIgnoreCase(line.name, section);
    if (in_section) {
      removed = true;
      continue;
    }
    kept.push_back(std::move(line));
  }
  lines_ = std::move(kept);
  return removed;
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    if (line.kind != LineKind::kSection) continue;
    bool seen = false;
    // Compared without case, so "[Camera]" and a later "[CAMERA]" give one entry, "Camera".
    for (const std::string& name : names) seen = seen || internal::EqualsIgnoreCase(name, line.name);
    if (!seen) names.push_back(line.name);
  }
  return names;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  section = TrimBlanks(section);
  std::vector<std::string> names;
  bool in_section = false;
  for (const Line& line : lines_) {
    if (line.kind == LineKind::kSection) {
      in_section = internal::EqualsIgnoreCase(line.name, section);
      continue;
    }
    if (!in_section || line.kind != LineKind::kKey) continue;
    bool seen = false;
    for (const std::string& name : names) seen = seen || internal::EqualsIgnoreCase(name, line.name);
    if (!seen) names.push_back(line.name);
  }
  return names;
}

bool IniDocument::HasSection(std::string_view section) const {
  section = TrimBlanks(section);
  for (const Line& line : lines_) {
    if (line.kind == LineKind::kSection && internal::EqualsIgnoreCase(line.name, section)) return true;
  }
  return false;
}

}  // namespace winlayer
