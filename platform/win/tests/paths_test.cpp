/*
 * Checks the path routines: splitting and joining, the current directory, and the turning of
 * backslashes into native separators. Splitting and joining are pure string work driven by tables,
 * so their paths need not exist. The directory test works on real folders in a temporary
 * directory.
 */
#include "platform/win/paths.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/kernel/last_error.h"
#include "testing/temp_dir.h"

namespace {

// The parts keep their punctuation: the colon stays with the drive, the last separator with the
// folder and the dot with the extension. Joined again they give the original text.
TEST(Paths, SplitsWithEitherSeparator) {
  const struct {
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
  } kCases[] = {
      {"C:\\data\\run.bmp", "C:", "\\data\\", "run", ".bmp"},
      {"/opt/beam/cameras/camera1.cam", "", "/opt/beam/cameras/", "camera1", ".cam"},
      {"cameras\\sub/x.tar.gz", "", "cameras\\sub/", "x.tar", ".gz"},  // mixed separators, last dot
      {"noext", "", "", "noext", ""},
      {"dir.d/noext", "", "dir.d/", "noext", ""},  // a dot in the folder is no extension
      {"", "", "", "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(c.path, drive, dir, fname, ext);
    EXPECT_STREQ(drive, c.drive);
    EXPECT_STREQ(dir, c.dir);
    EXPECT_STREQ(fname, c.fname);
    EXPECT_STREQ(ext, c.ext);
  }
  char fname[_MAX_FNAME];
  _splitpath("a/b.c", nullptr, nullptr, fname, nullptr);  // outputs may be null
  EXPECT_STREQ(fname, "b");
}

// Missing punctuation is added and present punctuation is not doubled: D becomes D: and exe
// becomes .exe, while .CAM stays as it is. Null and empty parts add nothing.
TEST(Paths, MakesPathsWithTheUsualMerge) {
  const struct {
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
    const char* expected;
  } kCases[] = {
      {"", "cameras", "*", "CAM", "cameras/*.CAM"},                  // no separator yet: the native one
      {"", "C:\\data\\cams", "*", ".CAM", "C:\\data\\cams\\*.CAM"},  // keeps the folder's own separator
      {"", "/opt/beam/", "zevm2", "cfg", "/opt/beam/zevm2.cfg"},
      {"D", "\\bin\\", "X", "exe", "D:\\bin\\X.exe"},
      {nullptr, nullptr, "name", nullptr, "name"},
  };
  for (const auto& c : kCases) {
    char path[_MAX_PATH];
    _makepath(path, c.drive, c.dir, c.fname, c.ext);
    EXPECT_STREQ(path, c.expected);
  }
  char path[_MAX_PATH];
  // The folder alone is too long, so the result fills the buffer up to the terminating zero and
  // the name is lost.
  _makepath(path, "", std::string(400, 'd').c_str(), "f", "e");  // cut, never past _MAX_PATH
  EXPECT_EQ(std::strlen(path), static_cast<std::size_t>(_MAX_PATH - 1));
}

// The current directory belongs to the whole process, so the old one is saved first and put back
// at the end.
TEST(Paths, CurrentDirectoryFollowsSetCurrentDirectory) {
  testing_kit::TempDir dir("cwd");
  char saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectory(sizeof saved, saved), 0u);
  std::filesystem::create_directory(dir / "sub");
  ASSERT_TRUE(SetCurrentDirectory((dir.path().string() + "\\sub").c_str()));
  char now[MAX_PATH];
  const DWORD length = GetCurrentDirectory(sizeof now, now);
  // The canonical form is needed because the temporary folder may be reached through a symbolic
  // link.
  EXPECT_EQ(std::filesystem::path(now), std::filesystem::canonical(dir / "sub"));
  char tiny[2];
  // On success the length leaves out the terminating zero, but the size needed includes it, hence
  // the extra one.
  EXPECT_EQ(GetCurrentDirectory(sizeof tiny, tiny), length + 1);  // the size needed
  EXPECT_FALSE(SetCurrentDirectory((dir.path().string() + "/missing/deeper").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  ASSERT_TRUE(SetCurrentDirectory(saved));
}

TEST(Paths, NativePathTurnsBackslashes) {
  EXPECT_EQ(winlayer::NativePath("/opt/beam/cameras\\camera1.cam"), "/opt/beam/cameras/camera1.cam");
}

}  // namespace
