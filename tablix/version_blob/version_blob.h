// The version-information blob: a program's or library's version numbers,
// flags, translations and string entries, in a form of our own that the
// build puts into each file (section ".beam_version", see
// cmake/VersionInfo.cmake) and version_file.h finds there again.
//
// Layout, little-endian, no padding:
//   "BVIB"                        4 bytes
//   total size of the blob        u32
//   fixed information             52 bytes (FixedFileInfo below)
//   translation count n           u16, then n × {u16 language, u16 code page}
//   string table count t          u16, then per table:
//     key                         8 hexadecimal digits of language and code page ("040904E4")
//     string count m              u16, then m × {u16 length, name; u16 length, value}
//
//   const std::optional<VersionBlob> blob = ReadVersionBlob(bytes);
//   const void* value; unsigned length;
//   QueryVersionValue(*blob, "\\StringFileInfo\\040904E4\\ProductName", &value, &length);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tablix {

// The fixed part, in the order of the Windows version resource's record.
struct FixedFileInfo {
  std::uint32_t dwSignature;  // 0xFEEF04BD
  std::uint32_t dwStrucVersion;
  std::uint32_t dwFileVersionMS;  // major << 16 | minor
  std::uint32_t dwFileVersionLS;  // release << 16 | build
  std::uint32_t dwProductVersionMS;
  std::uint32_t dwProductVersionLS;
  std::uint32_t dwFileFlagsMask;
  std::uint32_t dwFileFlags;  // VS_FF_*
  std::uint32_t dwFileOS;
  std::uint32_t dwFileType;  // VFT_*
  std::uint32_t dwFileSubtype;
  std::uint32_t dwFileDateMS;
  std::uint32_t dwFileDateLS;
};
static_assert(sizeof(FixedFileInfo) == 52);
static_assert(offsetof(FixedFileInfo, dwFileFlags) == 28);
static_assert(offsetof(FixedFileInfo, dwFileDateLS) == 48);

inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
inline constexpr std::uint32_t VS_FF_DEBUG = 0x01;
inline constexpr std::uint32_t VS_FF_PRERELEASE = 0x02;
inline constexpr std::uint32_t VS_FF_PATCHED = 0x04;
inline constexpr std::uint32_t VS_FF_PRIVATEBUILD = 0x08;
inline constexpr std::uint32_t VS_FF_SPECIALBUILD = 0x20;
inline constexpr std::uint32_t VFT_APP = 1;
inline constexpr std::uint32_t VFT_DLL = 2;
inline constexpr std::uint32_t VFT_DRV = 3;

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
  FixedFileInfo fixed{};
  std::vector<VersionTranslation> translations;
  std::vector<VersionStringTable> tables;
};

// The key of a translation's string table: "%.4X%.4X".
std::string TranslationKey(VersionTranslation translation);

// The bytes of the blob. Throws std::length_error when a count or text is
// too long for the layout.
std::vector<std::uint8_t> WriteVersionBlob(const VersionBlob& blob);
// Nothing when the bytes are not one whole blob.
std::optional<VersionBlob> ReadVersionBlob(std::span<const std::uint8_t> bytes);

// A value of the blob by its path: "\" the fixed information,
// "\VarFileInfo\Translation" the translation pairs, "\StringFileInfo\<key>\<name>"
// a string entry (zero-terminated, `length` counting the terminator). Keys and
// names are compared without regard to case. The value lives as long as the
// blob.
bool QueryVersionValue(const VersionBlob& blob, std::string_view path, const void** value, unsigned* length);

}  // namespace tablix
