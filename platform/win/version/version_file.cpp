/*
 * Reads the few ELF structures needed to tell a program from a library and to find the version
 * section by name. The parsing works through a reader function that fetches bytes at an offset,
 * and the overloads for paths open the file and wrap it in such a reader. Header fields are
 * decoded byte by byte, and an offset past the end shows up as a failed read.
 */
#include "platform/win/version/version_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/win/kernel/last_error.h"

namespace winlayer {

namespace {

constexpr std::uint16_t ET_EXEC = 2;
constexpr std::uint16_t ET_DYN = 3;
constexpr std::uint32_t PT_INTERP = 3;
constexpr std::uint32_t SHT_NOBITS = 8;
// The sizes of the 64-bit ELF structures. A file may state larger entries, which are stepped over
// by the stated size, but smaller ones could not hold the fields read here.
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kSectionHeaderSize = 64;
constexpr std::size_t kProgramHeaderSize = 56;
// Far above any blob the build makes; a larger section is no blob of ours.
constexpr std::uint64_t kLargestSection = 1 << 20;

// Starts at the highest byte and shifts down to the lowest: the bytes 34 12 give 0x1234.
std::uint64_t Le(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

struct ElfHeader {
  std::uint16_t type = 0;
  std::uint64_t phoff = 0, shoff = 0;
  std::uint16_t phentsize = 0, phnum = 0, shentsize = 0, shnum = 0, shstrndx = 0;
};

// False for a file too short for the header as well as for one that is not the expected kind of
// ELF; callers treat the two alike.
bool ReadHeader(const FileReader& read, ElfHeader& h) {
  std::uint8_t b[kHeaderSize];
  if (!read(0, b, sizeof b)) return false;
  // 64-bit, little-endian, version 1.
  if (std::memcmp(b,
                  "\x7f"
                  "ELF",
                  4) != 0 ||
      b[4] != 2 || b[5] != 1 || b[6] != 1)
    return false;
  h.type = static_cast<std::uint16_t>(Le(b + 16, 2));
  // The numbers are the fields' byte offsets in the 64-bit header.
  h.phoff = Le(b + 32, 8);
  h.shoff = Le(b + 40, 8);
  h.phentsize = static_cast<std::uint16_t>(Le(b + 54, 2));
  h.phnum = static_cast<std::uint16_t>(Le(b + 56, 2));
  h.shentsize = static_cast<std::uint16_t>(Le(b + 58, 2));
  h.shnum = static_cast<std::uint16_t>(Le(b + 60, 2));
  h.shstrndx = static_cast<std::uint16_t>(Le(b + 62, 2));
  return true;
}

struct Section {
  std::uint32_t name = 0, type = 0;
  std::uint64_t offset = 0, size = 0;
};

bool ReadSection(const FileReader& read, const ElfHeader& h, unsigned index, Section& s) {
  std::uint8_t b[kSectionHeaderSize];
  // Steps by the entry size the file states, not by the 64 bytes read. The index is widened so
  // that the product is computed in 64 bits.
  if (!read(h.shoff + std::uint64_t{index} * h.shentsize, b, sizeof b)) return false;
  s.name = static_cast<std::uint32_t>(Le(b, 4));
  s.type = static_cast<std::uint32_t>(Le(b + 4, 4));
  // The flags and the address at bytes 8 to 23 are not needed and are passed over.
  s.offset = Le(b + 24, 8);
  s.size = Le(b + 32, 8);
  return true;
}

}  // namespace

// A position-independent program has the same type as a shared library, so for that type the
// program headers decide: one that names an interpreter makes it a program.
ExecutableKind ReadExecutableKind(const FileReader& read) {
  ElfHeader h;
  if (!ReadHeader(read, h)) return ExecutableKind::kNone;
  if (h.type == ET_EXEC) return ExecutableKind::kProgram;
  if (h.type != ET_DYN) return ExecutableKind::kNone;
  if (h.phentsize < kProgramHeaderSize) return ExecutableKind::kLibrary;
  for (unsigned i = 0; i < h.phnum; ++i) {
    // The type is the first field of a program header, so four bytes are enough.
    std::uint8_t b[4];
    // An unreadable program header ends the search, and the file counts as a library.
    if (!read(h.phoff + std::uint64_t{i} * h.phentsize, b, sizeof b)) break;
    if (Le(b, 4) == PT_INTERP) return ExecutableKind::kProgram;
  }
  return ExecutableKind::kLibrary;
}

DWORD ReadVersionSection(const FileReader& read, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  ElfHeader h;
  if (!ReadHeader(read, h) || h.shnum == 0) return ERROR_RESOURCE_TYPE_NOT_FOUND;
  // The section that holds the names must itself be in the table, or no section could be
  // identified.
  if (h.shentsize < kSectionHeaderSize || h.shstrndx >= h.shnum) return ERROR_READ_FAULT;
  Section names;
  if (!ReadSection(read, h, h.shstrndx, names)) return ERROR_READ_FAULT;
  // Thirteen characters and the zero that ends a name in the file, so that a longer name with the
  // same beginning does not match.
  const std::string wanted = std::string(kVersionSectionName) + '\0';
  for (unsigned i = 0; i < h.shnum; ++i) {
    Section s;
    if (!ReadSection(read, h, i, s)) return ERROR_READ_FAULT;
    // Names that start outside the name section or have fewer than 14 bytes left in it cannot
    // match and are skipped, not treated as faults. The first comparison keeps the subtraction
    // from wrapping.
    if (s.name >= names.size || names.size - s.name < wanted.size()) continue;
    std::string name(wanted.size(), '\0');
    if (!read(names.offset + s.name, name.data(), name.size())) return ERROR_READ_FAULT;
    if (name != wanted) continue;
    // A NOBITS section occupies no bytes in the file. The size is limited to 1 MiB before the
    // buffer is sized from it, so a wild header cannot demand a huge allocation.
    if (s.type == SHT_NOBITS || s.size > kLargestSection) return ERROR_READ_FAULT;
    bytes.resize(static_cast<std::size_t>(s.size));
    if (!read(s.offset, bytes.data(), bytes.size())) {
      // The buffer was already sized for the section; it is emptied so that a failure leaves no
      // partial data.
      bytes.clear();
      return ERROR_READ_FAULT;
    }
    return ERROR_SUCCESS;
  }
  return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File Open(const std::filesystem::path& file, DWORD& error) {
  File f(std::fopen(file.c_str(), "rb"), &std::fclose);
  // A path that runs through something other than a directory counts as not found. Any other
  // failure to open is reported as denied access, whatever its cause.
  error = f ? ERROR_SUCCESS : (errno == ENOENT || errno == ENOTDIR) ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
  return f;
}

// The reader borrows the file handle, which has to stay open while the reader is in use.
FileReader ReaderOf(std::FILE* f) {
  return [f](std::uint64_t offset, void* out, std::size_t size) {
    // File offsets are signed, so a larger value would turn negative in the cast.
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
    if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, size, f) == size;
  };
}

}  // namespace

ExecutableKind ReadExecutableKind(const std::filesystem::path& file) {
  DWORD error = 0;
  // Kept in a local so that the file stays open until the parsing is done, then closes on return.
  const File f = Open(file, error);
  return f ? ReadExecutableKind(ReaderOf(f.get())) : ExecutableKind::kNone;
}

DWORD ReadVersionSection(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes) {
  // Emptied here too, because a failed open returns without reaching the parser.
  bytes.clear();
  DWORD error = 0;
  const File f = Open(file, error);
  return f ? ReadVersionSection(ReaderOf(f.get()), bytes) : error;
}

}  // namespace winlayer
