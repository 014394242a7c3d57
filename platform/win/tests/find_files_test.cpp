/*
 * Checks directory searches with wildcards: which names match, in what order they come, what is
 * reported about each file, and which error a fruitless search gives. SetUp fills a folder with
 * names that differ in case, extension and leading character. Find runs one complete search there
 * and returns the names, or an empty list with the error kept in last_error_.
 */
#include "platform/win/find_files.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"
#include "testing/temp_dir.h"

namespace {

class FindFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"zevm2.cfg", "B.CFG", "~old.cfg", "notes.txt", "a.cfgx", "README"}) {
      std::ofstream(dir_ / name) << "x";
    }
    std::filesystem::create_directory(dir_ / "cameras");
  }
  // last_error_ is written only when the search cannot start, so it means something only after an
  // empty result.
  std::vector<std::string> Find(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATA data;
    HANDLE search = FindFirstFile((dir_.path().string() + "\\" + pattern).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
      last_error_ = GetLastError();
      return names;
    }
    // FindFirstFile already delivers the first entry, so it has to be stored before asking for the
    // next.
    do names.push_back(data.cFileName);
    while (FindNextFile(search, &data));
    // Read before FindClose, so that the code is the one that ended the loop; any other code would
    // mean a listing cut short.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    return names;
  }
  testing_kit::TempDir dir_{"find"};
  DWORD last_error_ = 0;
};

using Names = std::vector<std::string>;

// The order ignores case as well: "cameras" comes before "README", which byte order would reverse.
// "a.cfgx" shows that "*.CFG" must match the whole extension.
TEST_F(FindFiles, MatchesWithoutRegardToCaseAndSorts) {
  EXPECT_EQ(Find("*.CFG"), (Names{"B.CFG", "zevm2.cfg", "~old.cfg"}));
  EXPECT_EQ(Find("~*.CFG"), (Names{"~old.cfg"}));
  EXPECT_EQ(Find("?.cfg"), (Names{"B.CFG"}));
  EXPECT_EQ(Find("readme.*"), (Names{"README"}));                  // ".*" also matches no extension
  EXPECT_EQ(Find("*."), (Names{".", "..", "cameras", "README"}));  // a final dot: no extension
  EXPECT_EQ(Find("ZEVM2.CFG"), (Names{"zevm2.cfg"}));              // a plain name is looked up the same way
  // Six files and one folder make seven, and the two dot entries bring it to nine.
  EXPECT_EQ(Find("*.*").size(), 9u);                               // with "." and "..", as Windows lists them
}

TEST_F(FindFiles, ReportsWhatTheFileIs) {
  std::ofstream(dir_ / "data.bin") << std::string(1234, 'd');
  WIN32_FIND_DATA data;
  HANDLE search = FindFirstFile((dir_ / "DATA.BIN").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 1234u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  // The high half counts steps of 2^32 ticks of 100 ns, about seven minutes each, so any
  // present-day time makes it nonzero.
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  FindClose(search);
  search = FindFirstFile((dir_ / "cameras").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(search);
}

// A missing folder and a folder without matches must give different codes.
TEST_F(FindFiles, FailsWithTheCodesCallersTellApart) {
  const struct {
    std::string pattern;
    DWORD error;
  } kCases[] = {
      {"*.cam", ERROR_FILE_NOT_FOUND},
      {"new.csv", ERROR_FILE_NOT_FOUND},
      {"missing\\*.cfg", ERROR_PATH_NOT_FOUND},
      {"notes.txt\\x", ERROR_PATH_NOT_FOUND},  // a file used as a folder
      {"bad|dir\\x.csv", ERROR_BAD_PATHNAME},
      {"w*ld\\x.csv", ERROR_BAD_PATHNAME},  // wildcards only in the last component
      {"a<b>.csv", ERROR_FILE_NOT_FOUND},   // left to the caller's own name check
      {"", ERROR_FILE_NOT_FOUND},           // "folder\" alone names no file
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_TRUE(Find(c.pattern).empty());
    EXPECT_EQ(last_error_, c.error);
  }
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

}  // namespace
