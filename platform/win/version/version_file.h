// Where a file's version blob lives: the ELF section ".beam_version" of a
// program or shared library (64-bit, little-endian), and what kind of
// executable file it is.
//
//   std::vector<std::uint8_t> bytes;
//   if (ReadVersionSection(path, bytes) == ERROR_SUCCESS) ... ReadVersionBlob(bytes) ...
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/win/kernel/windef.h"

namespace winlayer {

inline constexpr const char* kVersionSectionName = ".beam_version";

enum class ExecutableKind {
  kNone,     // not an ELF file of ours to read (text, another class or byte order, an object file)
  kProgram,  // a program: fixed-address, or position-independent with an interpreter
  kLibrary,  // a shared library
};

// Reads `size` bytes at `offset`; false when the file ends before.
using FileReader = std::function<bool(std::uint64_t offset, void* out, std::size_t size)>;

// From any reader (the fuzz target reads from memory).
ExecutableKind ReadExecutableKind(const FileReader& read);
// ERROR_SUCCESS with the section's bytes; ERROR_RESOURCE_TYPE_NOT_FOUND when
// the file has no such section or is no ELF file; ERROR_READ_FAULT when the
// headers point outside the file or the section is larger than a blob can be.
DWORD ReadVersionSection(const FileReader& read, std::vector<std::uint8_t>& bytes);

// The same of a file; a file that cannot be opened gives kNone, and
// ERROR_FILE_NOT_FOUND or ERROR_ACCESS_DENIED.
ExecutableKind ReadExecutableKind(const std::filesystem::path& file);
DWORD ReadVersionSection(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes);

}  // namespace winlayer
