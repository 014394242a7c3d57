// TIniFile: an INI file through the layer's profile functions. Every write
// reaches the file at once (the file is made on the first one); section and
// key names match without regard to case; ReadSections lists the sections in
// file order.
//
//   TIniFile ini("C:\\data\\setup.ini");
//   ini.WriteInteger("Camera", "Gain", 3);
//   int gain = ini.ReadInteger("Camera", "Gain", 1);
#pragma once

#include <string>

#include "platform/vcl/exceptions.h"
#include "platform/vcl/string_list.h"

namespace vcl {

VCL_EXCEPTION(EIniFileException, Exception);

class TIniFile : public TObject {
 public:
  explicit TIniFile(std::string FileName) : file_name_(std::move(FileName)) {}
  std::string ClassName() const override { return "TIniFile"; }
  const std::string& FileName() const { return file_name_; }

  // At most 2,047 characters.
  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) const;
  // Decimal, or hexadecimal after "0x"/"0X"/"$"; anything else gives the default.
  int ReadInteger(const std::string& Section, const std::string& Ident, int Default) const;
  // The settings' decimal separator; anything else gives the default.
  double ReadFloat(const std::string& Section, const std::string& Ident, double Default) const;
  // Through the integer: non-zero is true.
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;

  // EIniFileException "Unable to write to %s" when the file cannot be written.
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
  void WriteFloat(const std::string& Section, const std::string& Ident, double Value);  // 15 digits
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);     // "1" / "0"

  void ReadSections(TStrings& Strings) const;
  void ReadSection(const std::string& Section, TStrings& Strings) const;
  bool SectionExists(const std::string& Section) const;
  bool ValueExists(const std::string& Section, const std::string& Ident) const;
  void EraseSection(const std::string& Section);
  void DeleteKey(const std::string& Section, const std::string& Ident);
  // Writes are through already.
  void UpdateFile() {}

 private:
  void ReadList(const char* section, TStrings& Strings) const;
  std::string file_name_;
};

}  // namespace vcl
