/*
 * Checks the version reader on the raw input twice: once taken as a blob, once as an executable
 * file whose version section, if one is read, goes through the same blob check. An accepted blob
 * has to write back to the same bytes, and each of its strings has to be found by path inside
 * those bytes. The seed maker supplies a bare blob, the same blob in a small ELF image, and an
 * empty one.
 */
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz/kit/fuzz_kit.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/version/version_blob.h"
#include "platform/win/version/version_file.h"

namespace {

void CheckBlob(const std::uint8_t* data, std::size_t size) {
  const std::optional<winlayer::VersionBlob> blob = winlayer::ReadVersionBlob({data, size});
  if (!blob) return;
  const std::vector<std::uint8_t> again = winlayer::WriteVersionBlob(*blob);
  // The reader may refuse input freely, but may not accept a layout the writer would not produce.
  if (again.size() != size || std::memcmp(again.data(), data, size) != 0) {
    fuzz_kit::Fail("a blob read back to other bytes");
  }
  const void* value = nullptr;
  unsigned length = 0;
  const std::span<const std::uint8_t> bytes(data, size);
  for (const winlayer::VersionStringTable& table : blob->tables) {
    for (const winlayer::VersionString& s : table.strings) {
      const std::string path = "\\StringFileInfo\\" + table.key + "\\" + s.name;
      // Only place and length are checked, so of two entries with one name the lookup may return
      // the first both times.
      if (!winlayer::QueryVersionValue(bytes, path, &value, &length)) fuzz_kit::Fail("an entry is not found");
      const auto* text = static_cast<const char*>(value);
      if (text < reinterpret_cast<const char*>(data) || text + length > reinterpret_cast<const char*>(data) + size) {
        fuzz_kit::Fail("an entry lies outside the blob");
      }
      // The length counts the closing zero: "Tablix" must give 7.
      if (std::strlen(text) + 1 != length) fuzz_kit::Fail("an entry's length lies");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckBlob(data, size);

  const winlayer::FileReader read = [&](std::uint64_t offset, void* out, std::size_t n) {
    // The subtraction cannot wrap as offset + n could: at size 100, offset 90 leaves 10, so n = 11
    // is refused.
    if (offset > size || size - offset < n) return false;
    if (n > 0) std::memcpy(out, data + offset, n);
    return true;
  };
  winlayer::ReadExecutableKind(read);
  std::vector<std::uint8_t> section;
  const DWORD result = winlayer::ReadVersionSection(read, section);
  if (result == ERROR_SUCCESS) {
    if (section.size() > size) fuzz_kit::Fail("a section larger than the file");
    CheckBlob(section.data(), section.size());
  } else if (!section.empty()) {
    fuzz_kit::Fail("a failed read left bytes");
  }
  return 0;
}

namespace {

// Little-endian, lowest byte first: 0x0102 in 2 bytes becomes 02 01. The image must already reach
// past the field, as nothing grows it.
void Put(std::string& image, std::size_t at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) image[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// A minimal 64-bit ELF program: no code, the section-name table and one
// version section holding `blob`.
std::string ElfWith(const std::vector<std::uint8_t>& blob) {
  // The explicit 11 keeps the embedded zeros, which puts .shstrtab at offset 1 and the version
  // section's name at 11, the name offsets given to section below.
  const std::string names = std::string("\0.shstrtab\0", 11) + winlayer::kVersionSectionName + '\0';
  const std::size_t names_at = 64, blob_at = names_at + names.size();
  // Rounds up to a multiple of 8, so 100 becomes 104; three headers of 64 bytes follow, the first
  // left zero as ELF's null section.
  const std::size_t headers_at = (blob_at + blob.size() + 7) / 8 * 8;
  std::string image(headers_at + 3 * 64, '\0');
  std::memcpy(image.data(),
              "\x7f"
              "ELF\x02\x01\x01",
              7);
  Put(image, 16, 2, 2);  // a fixed-address program
  Put(image, 40, headers_at, 8);
  Put(image, 52, 64, 2);
  Put(image, 58, 64, 2);
  Put(image, 60, 3, 2);
  Put(image, 62, 1, 2);
  std::memcpy(image.data() + names_at, names.data(), names.size());
  std::memcpy(image.data() + blob_at, blob.data(), blob.size());
  const auto section = [&](int index, std::uint32_t name, std::uint64_t offset, std::uint64_t size) {
    const std::size_t at = headers_at + 64 * static_cast<std::size_t>(index);
    Put(image, at, name, 4);
    Put(image, at + 4, 1, 4);  // bits in the file
    Put(image, at + 24, offset, 8);
    Put(image, at + 32, size, 8);
  };
  section(1, 1, names_at, names.size());
  section(2, 11, blob_at, blob.size());
  return image;
}

}  // namespace

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  winlayer::VersionBlob blob;
  blob.fixed.dwSignature = VS_FFI_SIGNATURE;
  blob.fixed.dwFileVersionMS = 2 << 16 | 5;
  blob.fixed.dwFileVersionLS = 3 << 16 | 17;
  blob.fixed.dwFileType = VFT_APP;
  blob.translations = {{0x0409, 0x04E4}};
  // The key spells the translation pair above in hex: 0409, then 04E4.
  blob.tables = {{"040904E4", {{"ProductName", "Tablix"}, {"Comments", "Pre-release"}}}};
  const std::vector<std::uint8_t> bytes = winlayer::WriteVersionBlob(blob);
  fuzz_kit::WriteSeed(folder, "blob", std::string(bytes.begin(), bytes.end()));
  fuzz_kit::WriteSeed(folder, "elf-program", ElfWith(bytes));
  const std::vector<std::uint8_t> empty = winlayer::WriteVersionBlob({});
  fuzz_kit::WriteSeed(folder, "empty-blob", std::string(empty.begin(), empty.end()));
}
