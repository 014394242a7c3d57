// INI text held in memory: the parser and writer behind the profile-file
// functions (GetPrivateProfileString and its family), also used directly where
// INI text never touches a file (frame headers are fixed-size, space-padded
// INI blocks inside a data file).
//
// The text is "[section]" lines followed by "key=value" lines. Section and key
// names match without regard to case (code page 1252 letters); the value is
// everything after the first '=', with surrounding blanks (spaces and tabs)
// removed; the first match wins. Every line that an edit does not touch is
// kept byte for byte. Text is 8-bit clean; the parser stops at the first NUL
// byte, so zero padding and anything after it are ignored. Formatting ends
// every line with CR LF.
//
//   winlayer::IniDocument header = winlayer::IniDocument::Parse(block);
//   header.Set("Header", "Version", "f3.00");
//   std::string text = header.Format();
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winlayer {

class IniDocument {
 public:
  IniDocument() = default;

  static IniDocument Parse(std::string_view text);
  std::string Format() const;

  // The value of the first `key` among the sections named `section`.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

  // Replaces the value of the first matching key, else adds "key=value" after
  // the last non-blank line of the first matching section, else appends a new
  // section (followed by one empty line, as the profile functions write it).
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // Removes the first matching key; false when there was none.
  bool RemoveKey(std::string_view section, std::string_view key);

  // Removes every section of that name with all its lines; false when none.
  bool RemoveSection(std::string_view section);

  // Section names in file order, each name once (as first spelt).
  std::vector<std::string> SectionNames() const;

  // Key names of the sections named `section`, in file order, each once.
  std::vector<std::string> KeyNames(std::string_view section) const;

  bool HasSection(std::string_view section) const;
  bool empty() const { return lines_.empty(); }

 private:
  enum class LineKind { kSection, kKey, kOther };
  struct Line {
    std::string text;  // the line as read or written, without its line end
    LineKind kind;
    std::string name;   // section or key name, blanks trimmed
    std::string value;  // key lines: the value, blanks trimmed
    bool blank;         // nothing but blanks
  };
  static Line Classify(std::string text);
  // Index of the first matching key line, or npos.
  std::size_t FindKeyLine(std::string_view section, std::string_view key) const;

  std::vector<Line> lines_;
};

}  // namespace winlayer
