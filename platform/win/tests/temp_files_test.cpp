/*
 * Checks the temporary folder and the files made in it by looking at the results on disk,
 * including their permission bits. The folder path ends in a slash, and the second test passes it
 * on to build file names.
 */
#include "platform/win/temp_files.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/layer_home.h"

namespace {

TEST(TempFiles, TheTemporaryFolderIsPrivateToTheUser) {
  char folder[MAX_PATH];
  const DWORD length = GetTempPath(sizeof folder, folder);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(folder[length - 1], '/');
  EXPECT_EQ(std::string(folder, length - 1), (winlayer::LayerHome() / "tmp").string());
  struct stat info {};
  ASSERT_EQ(::stat(folder, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, ::geteuid());
  char tiny[4];
  // A buffer that is too small gets the size needed, terminator included, hence one more than the
  // length returned on success.
  EXPECT_EQ(GetTempPath(sizeof tiny, tiny), length + 1);
}

TEST(TempFiles, UniqueNamesAreCreatedAndNeverReused) {
  char folder[MAX_PATH];
  GetTempPath(sizeof folder, folder);
  char first[MAX_PATH];
  char second[MAX_PATH];
  // The number 0 asks for a fresh name and creates the file, so the second call with the same
  // arguments must arrive at another name.
  const UINT a = GetTempFileName(folder, "FrameHeader", 0, first);
  const UINT b = GetTempFileName(folder, "FrameHeader", 0, second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_STRNE(first, second);
  EXPECT_EQ(std::filesystem::path(first).filename().string().substr(0, 3), "Fra");
  EXPECT_EQ(std::filesystem::path(first).extension(), ".TMP");
  struct stat info {};
  ASSERT_EQ(::stat(first, &info), 0);
  EXPECT_EQ(info.st_size, 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  char named[MAX_PATH];
  // A number other than 0 goes into the name in hexadecimal, and no file is created.
  EXPECT_EQ(GetTempFileName(folder, "abc", 0x1F, named), 0x1Fu);  // only the name is built
  EXPECT_EQ(std::filesystem::path(named).filename(), "abc1F.TMP");
  EXPECT_FALSE(std::filesystem::exists(named));

  EXPECT_EQ(GetTempFileName("/no/such/folder", "x", 0, named), 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
