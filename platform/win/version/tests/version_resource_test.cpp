/*
 * These tests go through the version calls as a program would: ask for the size, copy the block
 * into a buffer of that size, then query values in the copy. One test checks the values of the
 * probe program and library, the other that files without a whole block fail in both file calls
 * with the same last error. The damaged file is made by changing one byte of the probe program's
 * blob.
 */
#include "platform/win/version/version_resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/kernel/last_error.h"
#include "testing/temp_dir.h"

namespace {

// The block of `file` as a caller copies it; empty when it has none.
std::vector<char> CopiedBlock(const std::string& file) {
  // Starts at a value other than zero to show that the call overwrites it.
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSize(file.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  std::vector<char> block(size);
  if (size > 0) {
    // The size just returned is exactly enough; no extra room is needed.
    EXPECT_TRUE(GetFileVersionInfo(file.c_str(), handle, size, block.data()));
  }
  return block;
}

TEST(VersionResource, AFilesBlockIsCopiedOutAndQueriedByPath) {
  const std::vector<char> block = CopiedBlock(PROBE_PROGRAM);
  ASSERT_FALSE(block.empty());
  // One byte too few must be refused outright, not filled with a truncated block.
  std::vector<char> short_block(block.size() - 1);
  EXPECT_FALSE(GetFileVersionInfo(PROBE_PROGRAM, 0, static_cast<DWORD>(short_block.size()), short_block.data()));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValue(block.data(), "\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed{};
  // Copied out rather than read through a cast pointer, since the value lies inside a plain char
  // buffer.
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed.dwFileVersionMS, 3u << 16 | 1);
  EXPECT_EQ(fixed.dwFileType, VFT_APP);
  ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  // One language and code page pair, two words of two bytes.
  ASSERT_EQ(length, 4u);
  WORD words[2] = {};
  std::memcpy(words, value, sizeof words);
  EXPECT_EQ(words[0], 0x0407);
  // 1252 is 0x04E4, the second half of the key "040704e4" used below.
  EXPECT_EQ(words[1], 1252);
  ASSERT_TRUE(VerQueryValue(block.data(), "\\StringFileInfo\\040704e4\\fileversion", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "3.1.4.1");
  // Seven characters and the terminator.
  EXPECT_EQ(length, 8u);
  // The pointer must lead into this buffer, so it stays good only as long as the buffer does.
  EXPECT_GE(static_cast<const char*>(value), block.data());  // in the caller's copy
  EXPECT_LT(static_cast<const char*>(value), block.data() + block.size());
  // A name missing from an existing table and a table missing altogether both fail.
  EXPECT_FALSE(VerQueryValue(block.data(), "\\StringFileInfo\\040704e4\\SpecialBuild", &value, &length));
  EXPECT_FALSE(VerQueryValue(block.data(), "\\StringFileInfo\\040904e4\\ProductName", &value, &length));

  // A library's, read without loading it: no translation table.
  const std::vector<char> library = CopiedBlock(PROBE_LIBRARY);
  ASSERT_FALSE(library.empty());
  EXPECT_FALSE(VerQueryValue(library.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_TRUE(VerQueryValue(library.data(), "\\StringFileInfo\\000004b0\\ProductName", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "Probe Library");
}

TEST(VersionResource, FilesWithoutAWholeBlockHaveNone) {
  testing_kit::TempDir dir;
  std::ifstream in(PROBE_PROGRAM, std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = image.find("BVIB");
  ASSERT_NE(at, std::string::npos);
  // Raises the lowest byte of the size, which directly follows the four magic bytes. Even if it
  // wrapped from 255 to 0 the size would differ.
  image[at + 4] = static_cast<char>(image[at + 4] + 1);  // the blob's size no longer agrees
  // The temporary stream is closed at the end of this statement, so the whole image is on disk
  // before it is read back.
  std::ofstream(dir / "damaged", std::ios::binary) << image;

  struct Case {
    std::string file;
    // The last error that both the size call and the copy call must leave.
    DWORD error;
  };
  // The damaged file still has its section, so the fault shows up only when the blob is checked;
  // the empty name is refused before a file is opened.
  const Case cases[] = {
      {PLAIN_PROGRAM, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {(dir / "damaged").string(), ERROR_READ_FAULT},
      {(dir / "missing").string(), ERROR_FILE_NOT_FOUND},
      {"", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    DWORD handle = 7;
    EXPECT_EQ(GetFileVersionInfoSize(c.file.c_str(), &handle), 0u);
    EXPECT_EQ(GetLastError(), c.error);
    char block[4096];
    // The buffer is generous, so the failure cannot be mistaken for one of insufficient room.
    EXPECT_FALSE(GetFileVersionInfo(c.file.c_str(), handle, sizeof block, block));
    EXPECT_EQ(GetLastError(), c.error);
  }

  // The first four characters are not the magic, so the query ends there, whatever size the next
  // four bytes seem to give.
  const char junk[16] = "not a block";
  void* value = nullptr;
  UINT length = 0;
  EXPECT_FALSE(VerQueryValue(junk, "\\VarFileInfo\\Translation", &value, &length));
}

}  // namespace
