// The version blob: a program's or library's version numbers, flags,
// translations and string entries, in a form of our own that the build puts
// into each file (section ".beam_version", see cmake/VersionInfo.cmake) and
// version_file.h finds there again. It is the version block the layer's
// version calls (version_resource.h) copy out and look values up in.
//
// Layout, little-endian, no padding:
//   "BVIB"                        4 bytes
//   total size of the blob        u32
//   fixed information             52 bytes (VS_FIXEDFILEINFO)
//   translation count n           u16, then n × {u16 language, u16 code page}
//   string table count t          u16, then per table:
//     key                         8 hexadecimal digits of language and code page ("040904E4")
//     string count m              u16, then m × {u16 length, name; u16 length, value, 0}
// A value ends in a zero that its length counts, so that a query hands it out
// where it lies.
//
//   std::vector<std::uint8_t> bytes = winlayer::WriteVersionBlob(blob);
//   const void* value; unsigned length;
//   winlayer::QueryVersionValue(bytes, "\\StringFileInfo\\040904E4\\ProductName", &value, &length);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/version/version_resource.h"

namespace winlayer {

struct VersionTranslation {
  std::uint16_t language;
  std::uint16_t code_page;
};
static_assert(sizeof(VersionTranslation) == 4);

struct VersionString {
  std::string name;
  std::string value;
};

struct VersionStringTable {
  std::string key;  // "040904E4"
  std::vector<VersionString> strings;
};

struct VersionBlob {
  VS_FIXEDFILEINFO fixed{};
  std::vector<VersionTranslation> translations;
  std::vector<VersionStringTable> tables;
};

// The key of a translation's string table: "%.4X%.4X".
std::string TranslationKey(VersionTranslation translation);

// The bytes of the blob. Throws std::length_error when a count or text is
// too long for the layout, or a table's key is not 8 hexadecimal digits.
std::vector<std::uint8_t> WriteVersionBlob(const VersionBlob& blob);
// Nothing when the bytes are not one whole blob.
std::optional<VersionBlob> ReadVersionBlob(std::span<const std::uint8_t> bytes);

// A value of the blob by its path: "\" the fixed information,
// "\VarFileInfo\Translation" the translation pairs, "\StringFileInfo\<key>\<name>"
// a string entry (zero-terminated, `length` counting the terminator). Keys and
// names are compared without regard to case. The value lies in `bytes`; false
// when the path names nothing or the bytes are not one whole blob.
bool QueryVersionValue(std::span<const std::uint8_t> bytes, std::string_view path, const void** value,
                       unsigned* length);

}  // namespace winlayer
