// MoveFileEx and ReplaceFile over real files in a private folder.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"
#include "testing/file_bytes.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_kit::ReadBytes;
using testing_kit::WriteBytes;

// googletest builds the fixture, and dir_ with it, anew for each test, so a test has to write
// every file it relies on.
class FileReplace : public ::testing::Test {
 protected:
  // The result is a temporary string: Path(...).c_str() is valid only until the end of the full
  // expression it appears in.
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  testing_kit::TempDir dir_{"replace"};
};

// The steps build on each other: the refused move must leave a.tmp in place for the replacing
// move, whose result is then moved into sub.
TEST_F(FileReplace, MoveFileExRenamesAndReplacesOnlyWhenAsked) {
  WriteBytes(Path("a.tmp"), "new");
  WriteBytes(Path("a.cfg"), "old");
  // Clearing the last error first makes sure that the code read below was set by this call.
  SetLastError(0);
  EXPECT_FALSE(MoveFileEx(Path("a.tmp").c_str(), Path("a.cfg").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadBytes(Path("a.cfg")), "old");

  EXPECT_TRUE(
      MoveFileEx(Path("a.tmp").c_str(), Path("a.cfg").c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(ReadBytes(Path("a.cfg")), "new");
  EXPECT_FALSE(fs::exists(Path("a.tmp")));

  // Windows-style separators name the same files.
  fs::create_directory(dir_ / "sub");
  // The folder part keeps the host's own separators while the tail uses backslashes, so one name
  // mixes both kinds. The move needs no flag because sub holds no b.cfg yet.
  const std::string windows_name = dir_.path().string() + "\\sub\\b.cfg";
  EXPECT_TRUE(MoveFileEx(Path("a.cfg").c_str(), windows_name.c_str(), 0));
  EXPECT_EQ(ReadBytes(dir_ / "sub" / "b.cfg"), "new");
}

// All rows share the one source file "a", so no failed move may remove or change it; the last
// check confirms that.
TEST_F(FileReplace, MoveFileExErrors) {
  WriteBytes(Path("a"), "a");
  const struct {
    const char* what;
    std::string from;
    std::string to;
    DWORD flags;
    DWORD error;
  } kCases[] = {
      {"missing source", Path("none"), Path("b"), 0, ERROR_FILE_NOT_FOUND},
      {"missing folder of the target", Path("a"), Path("no/b"), 0, ERROR_PATH_NOT_FOUND},
      {"a flag the layer does not know", Path("a"), Path("b"), 0x4, ERROR_INVALID_PARAMETER},
      {"a bad name", Path("a"), Path("b|c"), 0, ERROR_BAD_PATHNAME},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_FALSE(MoveFileEx(c.from.c_str(), c.to.c_str(), c.flags));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(ReadBytes(Path("a")), "a");
}

// Share mode 0 on the open handle denies other opens of a.cfg, so both ways of replacing it must
// fail while the handle lives. The new file has to survive as well, or the caller would lose its
// data.
TEST_F(FileReplace, AnOpenTargetIsNeitherReplacedNorMovedOver) {
  WriteBytes(Path("a.cfg"), "old");
  WriteBytes(Path("a.tmp"), "new");
  const HANDLE open =
      CreateFile(Path("a.cfg").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  SetLastError(0);
  EXPECT_FALSE(ReplaceFile(Path("a.cfg").c_str(), Path("a.tmp").c_str(), nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(MoveFileEx(Path("a.tmp").c_str(), Path("a.cfg").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(open);
  EXPECT_EQ(ReadBytes(Path("a.cfg")), "old");
  EXPECT_EQ(ReadBytes(Path("a.tmp")), "new");
}

// Replaces through a symbolic link. The link itself must stay a link, and the file it points to
// must get the new bytes while keeping its own mode.
TEST_F(FileReplace, ReplaceFileKeepsTheModeTheLinkAndABackup) {
  WriteBytes(Path("target.cfg"), "old");
  fs::permissions(dir_ / "target.cfg", fs::perms(0640));
  fs::create_symlink(dir_ / "target.cfg", dir_ / "link.cfg");
  WriteBytes(Path("new.tmp"), "new");
  // The two modes differ so that the check below can tell whose survived: 0640 from the target,
  // not 0600 from the replacement.
  fs::permissions(dir_ / "new.tmp", fs::perms(0600));

  ASSERT_TRUE(ReplaceFile(Path("link.cfg").c_str(), Path("new.tmp").c_str(), Path("backup.cfg").c_str(),
                          REPLACEFILE_WRITE_THROUGH, nullptr, nullptr));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.cfg"));
  EXPECT_EQ(ReadBytes(Path("target.cfg")), "new");
  EXPECT_EQ(fs::status(dir_ / "target.cfg").permissions(), fs::perms(0640));
  EXPECT_EQ(ReadBytes(Path("backup.cfg")), "old");
  EXPECT_FALSE(fs::exists(dir_ / "new.tmp"));
}

// ReplaceFile never creates a missing target, and a missing replacement must leave the old file as
// it was. Both cases give the same code, so the code does not say which file was absent.
TEST_F(FileReplace, ReplaceFileNeedsBothFiles) {
  WriteBytes(Path("new.tmp"), "new");
  SetLastError(0);
  EXPECT_FALSE(ReplaceFile(Path("none.cfg").c_str(), Path("new.tmp").c_str(), nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(fs::exists(dir_ / "none.cfg"));
  WriteBytes(Path("old.cfg"), "old");
  EXPECT_FALSE(ReplaceFile(Path("old.cfg").c_str(), Path("none.tmp").c_str(), nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadBytes(Path("old.cfg")), "old");
}

// A plain POSIX open of a FIFO for reading blocks until a writer appears. This test has no writer,
// so a blocking open would hang the run instead of failing it.
TEST_F(FileReplace, APipeNamedAsAFileNeitherHangsNorCountsAsAFile) {
  ASSERT_EQ(::mkfifo(Path("pipe.cfg").c_str(), 0600), 0);
  EXPECT_EQ(GetFileAttributes(Path("pipe.cfg").c_str()), FILE_ATTRIBUTE_DEVICE);
  const HANDLE pipe =
      CreateFile(Path("pipe.cfg").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);  // opened without waiting for a writer
  CloseHandle(pipe);
}

TEST_F(FileReplace, GetFileTimeGivesTheWriteTime) {
  WriteBytes(Path("a"), "a");
  // Fifty hours back, so that neither the creation time nor the present time could pass for the
  // write time.
  const fs::file_time_type when = fs::file_time_type::clock::now() - std::chrono::hours(50);
  fs::last_write_time(dir_ / "a", when);
  const HANDLE file = CreateFile(Path("a").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME written{};
  ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
  struct stat info {};
  ASSERT_EQ(::stat(Path("a").c_str(), &info), 0);
  // FILETIME comes in two 32-bit halves. The high one is widened before the shift, since shifting
  // a 32-bit value by 32 is undefined.
  const std::uint64_t ticks = (std::uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime;
  // FILETIME counts 100 ns ticks from 1601. Dividing by 10,000,000 gives seconds, and
  // 11,644,473,600 is the distance in seconds from 1601 to 1970: 116444736000000000 ticks come out
  // as Unix time 0. Fractions of a second drop out on both sides.
  EXPECT_EQ(ticks / 10000000 - 11644473600ULL, static_cast<std::uint64_t>(info.st_mtim.tv_sec));
  EXPECT_FALSE(GetFileTime(nullptr, nullptr, nullptr, &written));
}

}  // namespace
