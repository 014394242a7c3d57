/*
 * These tests build a small sample blob in memory, check that writing and reading agree byte for
 * byte, and then query values by path in the written bytes. Damaged copies of the same bytes must
 * be refused as a whole. The later tests read the version section and the executable kind from
 * probe files made by the build, and from memory images whose headers point past their end. The
 * bytes a section read yields go through the same blob reader and path queries as the sample.
 */
#include "platform/win/version/version_blob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/win/kernel/last_error.h"
#include "platform/win/version/version_file.h"
#include "testing/temp_dir.h"

namespace winlayer {
namespace {

// Two languages share one code page. The blob comes to 154 bytes: 72 up to and including the table
// count, 45 for the first table and 37 for the second.
VersionBlob Sample() {
  VersionBlob blob;
  blob.fixed.dwSignature = VS_FFI_SIGNATURE;
  // Each half packs two 16-bit numbers, high one first, so this is version 2.5.3.17.
  blob.fixed.dwFileVersionMS = 2 << 16 | 5;
  blob.fixed.dwFileVersionLS = 3 << 16 | 17;
  blob.fixed.dwFileType = VFT_APP;
  blob.translations = {{0x0409, 0x04E4}, {0x0407, 0x04E4}};
  // The empty value is deliberate: it is stored as a lone terminator with length 1, which must
  // stay distinct from a missing entry.
  blob.tables = {{"040904E4", {{"ProductName", "Tablix"}, {"Comments", ""}}},
                 {"040704E4", {{"ProductName", "Tablix (de)"}}}};
  return blob;
}

// Gives "(none)" when the path finds nothing, so that a missing entry can be told from an empty
// one. The text is built up to the first zero and its size compared with the reported length.
std::string BlobText(std::span<const std::uint8_t> blob, const char* path) {
  const void* value = nullptr;
  unsigned length = 0;
  if (!QueryVersionValue(blob, path, &value, &length)) return "(none)";
  const std::string text(static_cast<const char*>(value));
  EXPECT_EQ(length, text.size() + 1);  // the terminator counts
  return text;
}

TEST(VersionBlob, ReadsBackWhatWasWrittenAndAnswersItsPathsInPlace) {
  const std::vector<std::uint8_t> bytes = WriteVersionBlob(Sample());
  const std::optional<VersionBlob> read = ReadVersionBlob(bytes);
  ASSERT_TRUE(read);
  // Writing what was read must give identical bytes, which covers every field without comparing
  // them one by one.
  EXPECT_EQ(WriteVersionBlob(*read), bytes);
  const std::span<const std::uint8_t> blob = bytes;

  const void* value = nullptr;
  unsigned length = 0;
  ASSERT_TRUE(QueryVersionValue(blob, "\\", &value, &length));
  ASSERT_EQ(length, 52u);
  const VersionBlob sample = Sample();
  EXPECT_EQ(std::memcmp(value, &sample.fixed, 52), 0);
  // Four bytes of magic and four of size come before the fixed information.
  EXPECT_EQ(value, bytes.data() + 8);  // where it lies in the blob
  ASSERT_TRUE(QueryVersionValue(blob, "\\VarFileInfo\\Translation", &value, &length));
  // Two pairs of four bytes each; the second one starts at offset 4.
  ASSERT_EQ(length, 8u);
  VersionTranslation second{};
  std::memcpy(&second, static_cast<const char*>(value) + 4, sizeof second);
  EXPECT_EQ(second.language, 0x0407);

  EXPECT_EQ(BlobText(blob, "\\StringFileInfo\\040904E4\\ProductName"), "Tablix");
  // The block name, the key and the entry name all match regardless of case.
  EXPECT_EQ(BlobText(blob, "\\stringfileinfo\\040904e4\\PRODUCTNAME"), "Tablix");
  EXPECT_EQ(BlobText(blob, "\\StringFileInfo\\040704E4\\ProductName"), "Tablix (de)");
  EXPECT_EQ(BlobText(blob, "\\StringFileInfo\\040904E4\\Comments"), "");
  EXPECT_EQ(BlobText(blob, "\\StringFileInfo\\040904E4\\CompanyName"), "(none)");
  EXPECT_EQ(BlobText(blob, "\\StringFileInfo\\000004B0\\ProductName"), "(none)");
  // A key without a name leaves an empty name to look for, and no entry of the sample has one.
  EXPECT_EQ(BlobText(blob, "\\StringFileInfo\\040904E4"), "(none)");
  // Without the leading backslash a path is refused before the blob is looked at.
  EXPECT_EQ(BlobText(blob, "StringFileInfo\\040904E4\\ProductName"), "(none)");

  // A blob with no translations is whole, yet its translation path finds nothing rather than an
  // empty array.
  EXPECT_FALSE(QueryVersionValue(WriteVersionBlob({}), "\\VarFileInfo\\Translation", &value, &length));
  std::vector<std::uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(QueryVersionValue(longer, "\\", &value, &length));  // no whole blob: nothing is answered
  EXPECT_EQ(TranslationKey({0, 0x04B0}), "000004B0");
}

TEST(VersionBlob, RefusesWhatIsNotOneWholeBlob) {
  const std::vector<std::uint8_t> good = WriteVersionBlob(Sample());
  // Tries every proper prefix of the 154 bytes, the empty one included.
  for (std::size_t size = 0; size < good.size(); ++size) {
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    // With its size field patched, a cut blob gets past the size comparison, so the refusal has to
    // come from a later field running out of bytes. Two bytes are enough to patch because the
    // sample is far below 65536 bytes and the upper two are already zero.
    if (cut.size() >= 8) {  // a size field that agrees
      cut[4] = static_cast<std::uint8_t>(size);
      cut[5] = static_cast<std::uint8_t>(size >> 8);
    }
    EXPECT_FALSE(ReadVersionBlob(cut)) << size;
  }
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_FALSE(ReadVersionBlob(longer));  // the size field says less

  VersionBlob bad_key = Sample();
  // The length is right at eight characters, but X is no hexadecimal digit; the writer throws
  // instead of producing a blob the reader would refuse.
  bad_key.tables[0].key = "0409XXE4";
  EXPECT_THROW(WriteVersionBlob(bad_key), std::length_error);
  // The same rule on the reading side: the key becomes "0409X4E4" in the finished bytes, with all
  // lengths and the size field still correct.
  std::vector<std::uint8_t> patched = good;
  const std::string text(patched.begin(), patched.end());
  const std::size_t at = text.find("040904E4");
  ASSERT_NE(at, std::string::npos);
  patched[at + 4] = 'X';
  EXPECT_FALSE(ReadVersionBlob(patched));

  VersionBlob inner_zero = Sample();
  // The explicit count of 7 keeps the inner zero in the string. The writer accepts it and stores
  // length 8, but the reader finds the first zero at index 3 instead of 7 and refuses the blob.
  inner_zero.tables[0].strings[0].value = std::string("Tab\0lix", 7);
  EXPECT_FALSE(ReadVersionBlob(WriteVersionBlob(inner_zero)));
}

TEST(VersionFile, FindsTheBlobTheBuildPutIntoProgramsAndLibraries) {
  EXPECT_EQ(ReadExecutableKind(std::filesystem::path(PROBE_PROGRAM)), ExecutableKind::kProgram);
  EXPECT_EQ(ReadExecutableKind(std::filesystem::path(PROBE_LIBRARY)), ExecutableKind::kLibrary);
  testing_kit::TempDir dir;
  std::ofstream(dir / "notes.txt") << "not a program\n";
  // Text shorter than an ELF header and a file that cannot be opened both end as kNone, without an
  // error to tell them apart.
  EXPECT_EQ(ReadExecutableKind(dir / "notes.txt"), ExecutableKind::kNone);
  EXPECT_EQ(ReadExecutableKind(dir / "missing"), ExecutableKind::kNone);

  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(ReadVersionSection(std::filesystem::path(PROBE_PROGRAM), bytes), ERROR_SUCCESS);
  std::optional<VersionBlob> blob = ReadVersionBlob(bytes);
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->fixed.dwFileVersionMS, 3u << 16 | 1);
  EXPECT_EQ(blob->fixed.dwFileVersionLS, 4u << 16 | 1);
  EXPECT_EQ(blob->fixed.dwProductVersionLS, 4u << 16 | 1);  // the file version when not given
  EXPECT_EQ(blob->fixed.dwFileType, VFT_APP);
  EXPECT_EQ(BlobText(bytes, "\\StringFileInfo\\040704E4\\ProductName"), "Probe Program");

  ASSERT_EQ(ReadVersionSection(std::filesystem::path(PROBE_LIBRARY), bytes), ERROR_SUCCESS);
  blob = ReadVersionBlob(bytes);
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->fixed.dwFileType, VFT_DLL);
  // String tables are found by their key alone, so the lookup below succeeds although no
  // translation pair announces the table.
  EXPECT_TRUE(blob->translations.empty());
  EXPECT_EQ(BlobText(bytes, "\\StringFileInfo\\000004B0\\ProductName"), "Probe Library");

  // A proper program without the section and a file that is no ELF file give the same error; only
  // a file that is not there gives a different one.
  EXPECT_EQ(ReadVersionSection(std::filesystem::path(PLAIN_PROGRAM), bytes), ERROR_RESOURCE_TYPE_NOT_FOUND);
  EXPECT_EQ(ReadVersionSection(dir / "notes.txt", bytes), ERROR_RESOURCE_TYPE_NOT_FOUND);
  EXPECT_EQ(ReadVersionSection(dir / "missing", bytes), ERROR_FILE_NOT_FOUND);
}

TEST(VersionFile, HeadersPointingOutsideTheFileAreAReadFault) {
  std::ifstream in(PROBE_PROGRAM, std::ios::binary);
  std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(image.size(), 64u);
  // The returned reader refers to the vector and does not copy it, so the vector has to outlive
  // the call. The offset is compared first because the subtraction would wrap around for an offset
  // past the end.
  const auto reader = [&](const std::vector<std::uint8_t>& bytes) {
    return [&bytes](std::uint64_t offset, void* out, std::size_t size) {
      if (offset > bytes.size() || bytes.size() - offset < size) return false;
      std::memcpy(out, bytes.data() + offset, size);
      return true;
    };
  };
  std::vector<std::uint8_t> bytes;
  // The untouched image must succeed first, so that the failures below come from the changes made
  // to it.
  ASSERT_EQ(ReadVersionSection(reader(image), bytes), ERROR_SUCCESS);

  std::vector<std::uint8_t> far = image;
  // The offset is eight little-endian bytes at 40 to 47, so this sets its highest byte.
  far[47] = 0x7F;  // the section headers' offset beyond any file
  EXPECT_EQ(ReadVersionSection(reader(far), bytes), ERROR_READ_FAULT);
  // The ELF header survives whole, but the section headers it points to are gone.
  std::vector<std::uint8_t> cut(image.begin(), image.begin() + 64);
  EXPECT_EQ(ReadVersionSection(reader(cut), bytes), ERROR_READ_FAULT);
  // The successful read above had filled the vector; a failed one must not leave those bytes
  // behind.
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace winlayer
