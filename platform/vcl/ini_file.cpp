/*
 * Reads and writes settings as text through the profile functions, with numbers and booleans
 * converted on top of ReadString and WriteString. No values are kept in the object, so a read sees
 * what the file holds at that moment. ReadList fetches the names of sections or keys, and the two
 * existence tests search the lists it fills.
 */
#include "platform/vcl/ini_file.h"

#include <vector>

#include "platform/vcl/sys_utils.h"
#include "platform/win/ini_profile.h"

namespace vcl {

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
  char buffer[2048];
  const DWORD length = GetPrivateProfileString(Section.c_str(), Ident.c_str(), Default.c_str(), buffer, sizeof buffer,
                                               file_name_.c_str());
  return std::string(buffer, length);
}

int TIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) const {
  // A missing key reads as empty text, which is no number, so missing and malformed values both
  // end in Default.
  const std::string text = ReadString(Section, Ident, "");
  return StrToIntDef(text, Default);
}

double TIniFile::ReadFloat(const std::string& Section, const std::string& Ident, double Default) const {
  return StrToFloatDef(ReadString(Section, Ident, ""), Default);
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
  // The default travels as 1 or 0. A stored "2" is true, while the word "true" is not a number and
  // gives the default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  if (!WritePrivateProfileString(Section.c_str(), Ident.c_str(), Value.c_str(), file_name_.c_str())) {
    throw EIniFileException("Unable to write to " + file_name_);
  }
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

void TIniFile::WriteFloat(const std::string& Section, const std::string& Ident, double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

void TIniFile::ReadList(const char* section, TStrings& Strings) const {
  Strings.Clear();
  std::vector<char> buffer(16384);
  for (;;) {
    // A null section asks for the section names, a named one for its keys. The names come back one
    // after another, each ended by a NUL, with one more NUL after the last.
    const DWORD length = GetPrivateProfileString(section, nullptr, "", buffer.data(), static_cast<DWORD>(buffer.size()),
                                                 file_name_.c_str());
    // A list that did not fit is reported as size minus 2: 16382 for the first buffer, which then
    // grows to 65536 for another try.
    if (length + 2 < buffer.size()) {
      for (std::size_t i = 0; i < length && buffer[i] != '\0';) {
        const std::string name(buffer.data() + i);
        Strings.Add(name);
        // Steps over the name and its NUL: for "Gain" and "Offset" i goes 0, 5, 12, and 12 is the
        // length.
        i += name.size() + 1;
      }
      return;
    }
    buffer.resize(buffer.size() * 4);
  }
}

void TIniFile::ReadSections(TStrings& Strings) const { ReadList(nullptr, Strings); }

void TIniFile::ReadSection(const std::string& Section, TStrings& Strings) const { ReadList(Section.c_str(), Strings); }

bool TIniFile::SectionExists(const std::string& Section) const {
  TStringList keys;
  ReadSection(Section, keys);
  if (keys.Count() > 0) return true;
  // A section with a header but no keys shows up only in the list of sections.
  TStringList sections;
  ReadSections(sections);
  return sections.IndexOf(Section) >= 0;
}

bool TIniFile::ValueExists(const std::string& Section, const std::string& Ident) const {
  TStringList keys;
  ReadSection(Section, keys);
  // Searches the names, so a key with an empty value still counts as existing.
  return keys.IndexOf(Ident) >= 0;
}

void TIniFile::EraseSection(const std::string& Section) {
  // A null key removes the whole section. Failure matters only if the section is still there;
  // erasing an absent one is no error.
  if (!WritePrivateProfileString(Section.c_str(), nullptr, nullptr, file_name_.c_str()) && SectionExists(Section)) {
    throw EIniFileException("Unable to write to " + file_name_);
  }
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  WritePrivateProfileString(Section.c_str(), Ident.c_str(), nullptr, file_name_.c_str());
}

}  // namespace vcl
