#include "platform/win/ini_profile.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/kernel/last_error.h"
#include "platform/win/tests/helper_process.h"
#include "testing/file_bytes.h"
#include "testing/temp_dir.h"

namespace {

using testing_kit::ReadBytes;
using testing_kit::WriteBytes;

class IniProfile : public ::testing::Test {
 protected:
  testing_kit::TempDir dir_{"ini"};
  std::string file_ = (dir_ / "zevm2.cfg").string();
};

TEST_F(IniProfile, ReadsValuesAndFallsBackToTheDefault) {
  WriteBytes(file_, "[Camera]\r\nPixelBits=12\r\nEmpty=\r\n[M\xB2]\r\nZFix=165\r\n");
  char buffer[32];
  const struct {
    const char* section;
    const char* key;
    const char* default_value;
    const char* expected;
  } kCases[] = {
      {"camera", "PIXELBITS", "0", "12"},
      {"M\xB2", "zfix", "", "165"},  // the cp1252 section name matches byte for byte
      {"Camera", "Missing", "dflt", "dflt"},
      {"Missing", "PixelBits", nullptr, ""},     // a null default is empty
      {"Camera", "Missing", "dflt   ", "dflt"},  // trailing blanks of the default go
      {"Camera", "Empty", "dflt", ""},           // present but empty: not the default
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    std::memset(buffer, 'x', sizeof buffer);
    const DWORD length =
        GetPrivateProfileString(c.section, c.key, c.default_value, buffer, sizeof buffer, file_.c_str());
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(length, std::strlen(c.expected));
  }
}

TEST_F(IniProfile, AMissingFileGivesTheDefaultAndTheBufferMayBeTheDefault) {
  char buffer[16] = "keep me";
  // The configuration reader passes its buffer as the default: the text must survive.
  EXPECT_EQ(GetPrivateProfileString("A", "b", buffer, buffer, sizeof buffer, (dir_ / "none.ini").c_str()), 7u);
  EXPECT_STREQ(buffer, "keep me");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none.ini"));
}

TEST_F(IniProfile, CutsTheResultToTheBufferWithANul) {
  WriteBytes(file_, "[S]\r\nk=0123456789\r\n");
  char buffer[8];
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, sizeof buffer, file_.c_str()), 7u);
  EXPECT_STREQ(buffer, "0123456");
  char one[1] = {'x'};
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", one, 1, file_.c_str()), 0u);
  EXPECT_EQ(one[0], '\0');
}

TEST_F(IniProfile, ListsSectionsAndKeysAsNulSeparatedLists) {
  WriteBytes(file_, "[Setup]\r\nb=1\r\na=2\r\n[Camera]\r\nx=1\r\n");
  char buffer[64];
  DWORD length = GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, file_.c_str());
  EXPECT_EQ(std::string(buffer, length + 1), std::string("Setup\0Camera\0\0", 14));
  length = GetPrivateProfileString("SETUP", nullptr, "", buffer, sizeof buffer, file_.c_str());
  EXPECT_EQ(std::string(buffer, length + 1), std::string("b\0a\0\0", 5));
  // A list that does not fit is cut and ends with two NULs.
  char small[8];
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", small, sizeof small, file_.c_str()), 6u);
  EXPECT_EQ(std::string(small, 8), std::string("Setup\0\0\0", 8));
}

TEST_F(IniProfile, AWriteKeepsEveryOtherLineAndCreatesFileAndSection) {
  ASSERT_TRUE(WritePrivateProfileString("Misc", "FileTest", "1", file_.c_str()));
  EXPECT_EQ(ReadBytes(file_), "[Misc]\r\nFileTest=1\r\n\r\n");

  WriteBytes(file_, "; settings\r\n[M\xB2]\r\nZFix = 100\r\nNDTable=1,2\r\n\r\n[Other]\r\nkept=yes\r\n");
  ASSERT_TRUE(WritePrivateProfileString("m\xB2", "zfix", "165", file_.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("M\xB2", "HomeOffset", "-3", file_.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Camera", "Path", "cameras\\", file_.c_str()));
  EXPECT_EQ(ReadBytes(file_),
            "; settings\r\n[M\xB2]\r\nZFix=165\r\nNDTable=1,2\r\nHomeOffset=-3\r\n\r\n"
            "[Other]\r\nkept=yes\r\n\r\n[Camera]\r\nPath=cameras\\\r\n\r\n");
}

TEST_F(IniProfile, NullValueDeletesTheKeyAndNullKeyTheSection) {
  WriteBytes(file_, "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
  ASSERT_TRUE(WritePrivateProfileString("A", "x", nullptr, file_.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("b", nullptr, nullptr, file_.c_str()));
  EXPECT_EQ(ReadBytes(file_), "[A]\r\ny=2\r\n");
  // Deleting from a file that does not exist creates nothing.
  const std::string missing = (dir_ / "missing.ini").string();
  EXPECT_TRUE(WritePrivateProfileString("A", "x", nullptr, missing.c_str()));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(IniProfile, ReadsIntegers) {
  WriteBytes(file_, "[S]\r\nplain=42\r\ntail=17abc\r\nword=abc\r\nnegative=-5\r\nempty=\r\n");
  const struct {
    const char* key;
    UINT expected;
  } kCases[] = {
      {"plain", 42},  {"tail", 17}, {"word", 0}, {"negative", 0},  // below zero reads as zero
      {"empty", 7},                                                // empty counts as missing
      {"missing", 7},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GetPrivateProfileInt("S", c.key, 7, file_.c_str()), c.expected);
  }
}

TEST_F(IniProfile, RefusesTextThatWouldAddForeignLines) {
  WriteBytes(file_, "[S]\r\nk=1\r\n");
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } kCases[] = {
      {"S", "k", "1\r\n[Evil]\r\nx=1"},
      {"S\n", "k", "1"},
      {"S]x", "k", "1"},
      {"S", "a=b", "1"},
      {"S", "[T]", "1"},
      {"S", "  ", "1"},
  };
  for (const auto& c : kCases) {
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file_.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(ReadBytes(file_), "[S]\r\nk=1\r\n");
}

TEST_F(IniProfile, AMissingFolderIsPathNotFound) {
  const std::string path = (dir_ / "no" / "such.ini").string();
  EXPECT_FALSE(WritePrivateProfileString("A", "b", "c", path.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// A write that fails part-way (here the process may not write files larger
// than the old one) leaves the old file whole and no temporary file behind.
TEST_F(IniProfile, AFailedWriteLeavesTheOldFileWhole) {
  const std::string old_text = "[A]\r\nx=1\r\n";
  WriteBytes(file_, old_text);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const BOOL written = WritePrivateProfileString("A", "y", std::string(200, 'v').c_str(), file_.c_str());
  const DWORD error = GetLastError();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(written);
  EXPECT_EQ(error, ERROR_FILE_TOO_LARGE);
  EXPECT_EQ(ReadBytes(file_), old_text);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

// Root writes into read-only folders, so as root the write is made by a
// helper process that has given up root for the unprivileged user 65534.
TEST_F(IniProfile, AReadOnlyFolderRefusesTheWriteAndKeepsTheFile) {
  const std::filesystem::path folder = dir_ / "readonly";
  std::filesystem::create_directory(folder);
  const std::string file = (folder / "zevm2.cfg").string();
  WriteBytes(file, "[A]\r\nx=1\r\n");
  if (::geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0711), 0);  // let the helper reach the folder
    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    const win_testing::HelperResult result =
        win_testing::RunHelper({"--uid", std::to_string(kNobody), "ini-write", file, "A", "x", "1"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, "error " + std::to_string(ERROR_ACCESS_DENIED) + "\n");
  } else {
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    EXPECT_FALSE(WritePrivateProfileString("A", "x0", "2", file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  ::chmod(folder.c_str(), 0700);
  EXPECT_EQ(ReadBytes(file), "[A]\r\nx=1\r\n");
}

TEST_F(IniProfile, TwoProcessesWritingDifferentKeysLoseNothing) {
  {
    win_testing::RunningHelper first({"ini-write", file_, "M\xB2", "first", "40"});
    win_testing::RunningHelper second({"ini-write", file_, "M\xB2", "second", "40"});
    EXPECT_EQ(first.Finish(), 0);
    EXPECT_EQ(second.Finish(), 0);
  }
  for (int i = 0; i < 40; ++i) {
    for (const char* prefix : {"first", "second"}) {
      const std::string key = prefix + std::to_string(i);
      EXPECT_EQ(GetPrivateProfileInt("M\xB2", key.c_str(), -1, file_.c_str()), static_cast<UINT>(i)) << key;
    }
  }
}

// A setup block: INI text, zero padding to a fixed size, then frame records.
// Rewriting the text must leave the records where they are.
TEST_F(IniProfile, ABlockInFrontOfOtherDataIsEditedInPlace) {
  std::string block = "[MainForm]\r\nSpeed=1\r\n";
  block.resize(96, '\0');
  const std::string frames = std::string("[Header]\r\nVersion=f3.00\r\n") + std::string(40, '\x7F');
  WriteBytes(file_, block + frames);

  char value[16];
  EXPECT_EQ(GetPrivateProfileString("MainForm", "Speed", "", value, sizeof value, file_.c_str()), 1u);
  EXPECT_EQ(GetPrivateProfileString("Header", "Version", "none", value, sizeof value, file_.c_str()), 4u);
  EXPECT_STREQ(value, "none");  // text after the first NUL is not part of the INI text

  ASSERT_TRUE(WritePrivateProfileString("MainForm", "Gain", "12", file_.c_str()));
  std::string expected = "[MainForm]\r\nSpeed=1\r\nGain=12\r\n";
  expected.resize(96, '\0');
  EXPECT_EQ(ReadBytes(file_), expected + frames);

  ASSERT_TRUE(WritePrivateProfileString("MainForm", "Gain", nullptr, file_.c_str()));  // shorter: zeros behind
  EXPECT_EQ(ReadBytes(file_), block + frames);

  EXPECT_FALSE(WritePrivateProfileString("MainForm", "Notes", std::string(80, 'n').c_str(), file_.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(ReadBytes(file_), block + frames);

  // Padding that runs to the end of the file leaves room to grow.
  std::string open_ended = "[A]\r\nx=1\r\n";
  open_ended.resize(20, '\0');
  WriteBytes(file_, open_ended);
  ASSERT_TRUE(WritePrivateProfileString("A", "y", std::string(30, 'y').c_str(), file_.c_str()));
  EXPECT_EQ(ReadBytes(file_), "[A]\r\nx=1\r\ny=" + std::string(30, 'y') + "\r\n");
}

// A text that would fill its padding to the last byte leaves no NUL to end
// it, and the data behind would then read as part of the text.
TEST_F(IniProfile, ABlockRewriteKeepsTheNulThatEndsTheText) {
  const std::string text = "[A]\r\nx=1\r\n";
  const std::string data = "[Header]\r\nVersion=f3.00\r\n";
  for (std::size_t padding : {3u, 4u}) {  // the new text needs three more bytes
    SCOPED_TRACE(padding);
    std::string block = text + std::string(padding, '\0');
    WriteBytes(file_, block + data);
    const BOOL written = WritePrivateProfileString("A", "x", "1234", file_.c_str());
    char value[16];
    EXPECT_EQ(GetPrivateProfileString("Header", "Version", "none", value, sizeof value, file_.c_str()), 4u);
    if (padding == 3) {
      EXPECT_FALSE(written);
      EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
      EXPECT_EQ(ReadBytes(file_), block + data);
    } else {
      EXPECT_TRUE(written);
      EXPECT_EQ(ReadBytes(file_), "[A]\r\nx=1234\r\n" + std::string(1, '\0') + data);
    }
  }
}

TEST_F(IniProfile, WinIniLivesInTheLayerHome) {
  ASSERT_TRUE(WriteProfileString("windows", "device", "PDF,pdf,FILE:"));
  char device[256];
  EXPECT_EQ(GetProfileString("windows", "device", "", device, sizeof device), 13u);
  EXPECT_STREQ(device, "PDF,pdf,FILE:");
}

}  // namespace
