// make_version_blob ENTRIES OUTPUT: writes a C++ source holding the version
// blob that ENTRIES describes in the section the reader looks for. The build
// runs it for every target that calls beam_version_info (cmake/VersionInfo.cmake).
//
// ENTRIES, one setting a line:
//   file_version 2.5.3.17
//   product_version 2.5.0.0
//   file_flags 2              (VS_FF_* bits)
//   file_type 1               (1 program, 2 library, 3 driver)
//   translation 0409 04E4     (none, one or more; the strings go to the first)
//   string ProductName Tablix Utility
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/win/version/version_blob.h"
#include "platform/win/version/version_file.h"

namespace {

bool Version(const std::string& text, std::uint32_t& ms, std::uint32_t& ls) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4) return false;
  if (a > 0xFFFF || b > 0xFFFF || c > 0xFFFF || d > 0xFFFF) return false;
  ms = a << 16 | b;
  ls = c << 16 | d;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_version_blob ENTRIES OUTPUT\n";
    return 2;
  }
  winlayer::VersionBlob blob;
  blob.fixed.dwSignature = VS_FFI_SIGNATURE;
  blob.fixed.dwStrucVersion = 0x00010000;
  blob.fixed.dwFileFlagsMask = 0x3F;
  blob.fixed.dwFileOS = 0x00040004;  // the 32-bit NT family, as the programs' ancestors said
  blob.fixed.dwFileType = VFT_APP;
  std::vector<winlayer::VersionString> strings;

  std::ifstream entries(argv[1]);
  if (!entries) {
    std::cerr << "make_version_blob: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string line;
  int number = 0;
  while (std::getline(entries, line)) {
    ++number;
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    bool ok = true;
    if (word == "file_version" || word == "product_version") {
      std::string v;
      ok = static_cast<bool>(in >> v) &&
           (word == "file_version" ? Version(v, blob.fixed.dwFileVersionMS, blob.fixed.dwFileVersionLS)
                                   : Version(v, blob.fixed.dwProductVersionMS, blob.fixed.dwProductVersionLS));
    } else if (word == "file_flags") {
      ok = static_cast<bool>(in >> blob.fixed.dwFileFlags);
    } else if (word == "file_type") {
      ok = static_cast<bool>(in >> blob.fixed.dwFileType);
    } else if (word == "translation") {
      unsigned language = 0, code_page = 0;
      ok = static_cast<bool>(in >> std::hex >> language >> code_page) && language <= 0xFFFF && code_page <= 0xFFFF;
      blob.translations.push_back({static_cast<std::uint16_t>(language), static_cast<std::uint16_t>(code_page)});
    } else if (word == "string") {
      winlayer::VersionString s;
      ok = static_cast<bool>(in >> s.name);
      std::getline(in >> std::ws, s.value);
      strings.push_back(std::move(s));
    } else {
      ok = false;
    }
    if (!ok) {
      std::cerr << argv[1] << ":" << number << ": not understood: " << line << "\n";
      return 1;
    }
  }
  if (!strings.empty()) {
    // Without a translation the strings are where a reader looks then:
    // language neutral, Unicode code page.
    const winlayer::VersionTranslation first =
        blob.translations.empty() ? winlayer::VersionTranslation{0, 0x04B0} : blob.translations.front();
    blob.tables.push_back({winlayer::TranslationKey(first), std::move(strings)});
  }

  const std::vector<std::uint8_t> bytes = winlayer::WriteVersionBlob(blob);
  std::ostringstream out;
  out << "// Made by make_version_blob from " << argv[1] << ".\n"
      << "__attribute__((used, retain, section(\"" << winlayer::kVersionSectionName
      << "\")))\n"
      // The section is the blob alone: clang's AddressSanitizer would put a
      // guard zone behind it.
      << "#if defined(__clang__)\n__attribute__((no_sanitize(\"address\")))\n#endif\n"
      << "static const unsigned char kVersionBlob[" << bytes.size() << "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 16 == 0 ? "\n   " : "") << " " << static_cast<unsigned>(bytes[i]) << ",";
  }
  out << "\n};\n";
  // Written only when it changed, so an unchanged version relinks nothing.
  std::ifstream old(argv[2]);
  std::stringstream previous;
  previous << old.rdbuf();
  if (old && previous.str() == out.str()) return 0;
  std::ofstream file(argv[2], std::ios::trunc);
  file << out.str();
  return file ? 0 : 1;
}
