/*
 * These tests run TVersionInfo against sample programs named by macros and against the test
 * program itself, which carries its own version data. Content appears only while the component is
 * enabled and a program with version data has been read; the tests set name and enabled state in
 * both orders. They cover the decoded numbers, the string entries, the count of change
 * notifications, the files that leave the component empty, and the error raised for a damaged
 * blob.
 */
#include "components/shared/version_info/version_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <array>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/vcl/exceptions.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace components::shared {
namespace {

// Counts the change notifications.
struct Changes {
  // The lambda holds a pointer to this counter, so the counter must not be copied or moved, and
  // must outlive the last change made to info.
  explicit Changes(TVersionInfo& info) {
    info.OnChange = [this](vcl::TObject*) { ++count; };
  }
  int count = 0;
};

TEST(VersionInfo, ReadsTheNumbersFlagsAndEntriesOfAProgram) {
  TVersionInfo info(nullptr);
  info.SetFileName(FULL_PROGRAM);
  EXPECT_FALSE(info.HasVersionInfo());  // nothing before it is enabled
  info.SetEnabled(true);
  ASSERT_TRUE(info.HasVersionInfo());
  EXPECT_EQ((std::array{info.FileVersionMajor(), info.FileVersionMinor(), info.FileVersionRelease(),
                        info.FileVersionBuild()}),
            (std::array<std::uint32_t, 4>{2, 5, 3, 17}));
  EXPECT_EQ((std::array{info.ProductVersionMajor(), info.ProductVersionMinor(), info.ProductVersionRelease(),
                        info.ProductVersionBuild()}),
            (std::array<std::uint32_t, 4>{2, 5, 0, 0}));
  // Four 16-bit parts from high to low: 2, 5, 3 and 17 (0x11) give 0002 0005 0003 0011.
  EXPECT_EQ(info.GetRawFileVersion(), 0x0002000500030011u);
  EXPECT_TRUE(info.IsPreRelease());
  EXPECT_TRUE(info.IsPrivateBuild());
  EXPECT_FALSE(info.IsDebugBuild() || info.IsPatched() || info.IsSpecialBuild() || info.IsDll());
  ASSERT_EQ(info.Translations().Count(), 1);
  // Language 0x0409 followed by code page 0x04E4, which is 1252.
  EXPECT_EQ(info.Translations()[0], "040904E4");
  EXPECT_EQ(info.LanguageCharsetIndex, 0);
  EXPECT_EQ(info.CompanyName(), "Quorveld Instruments");
  EXPECT_EQ(info.OriginalFileName(), "Tablix.exe");
  EXPECT_EQ(info.QueryStringValue("NoSuchEntry"), "");
  EXPECT_EQ(info.GetAboutBoxString(),
            "Tablix\nVersion: 2.5.3.17\n\nCopyright 2026 Quorveld, Tablix & Zentra\n\nQuorveld Instruments"
            "\n\nTable and filter-wheel utility\nPre-release build");
  // A raw date of 0 converts to the start of the file-time scale, 1 January 1601, and not to an
  // error or an empty date.
  EXPECT_EQ(info.FileDate(), vcl::EncodeDate(1601, 1, 1));  // the build sets no date

  // The table has one row, so index 3 fails the range check in QueryStringValue before a path is
  // built.
  info.LanguageCharsetIndex = 3;  // beyond the table: no entry rather than a wild read
  EXPECT_EQ(info.ProductName(), "");
}

TEST(VersionInfo, WithoutATranslationTheNeutralUnicodeEntryAnswers) {
  TVersionInfo info(nullptr);
  info.SetEnabled(true);
  // Enabling has already loaded the test program's own data, so this second read must replace it.
  info.SetFileName(BARE_PROGRAM);
  ASSERT_TRUE(info.HasVersionInfo());
  ASSERT_EQ(info.Translations().Count(), 1);
  // This key is made up by the reader when the file has no table: language 0 and code page 0x04B0
  // (1200, Unicode).
  EXPECT_EQ(info.Translations()[0], "000004B0");
  // Only the product name and the comments exist here; an absent entry drops its separator too, so
  // no blank lines or bare "Version:" remain.
  EXPECT_EQ(info.GetAboutBoxString(), "Beam Probe\nNo translation table");
  EXPECT_FALSE(info.IsDll());  // a driver's file type
  EXPECT_EQ(info.FileVersionMajor(), 1u);
}

TEST(VersionInfo, EnablingReadsTheRunningProgramAndTellsOnce) {
  TVersionInfo info(nullptr);
  Changes changes(info);
  EXPECT_EQ(info.LanguageCharsetIndex, -1);
  EXPECT_EQ(info.ProductName(), "");
  info.SetEnabled(true);
  // Setting the same state again returns early, so the count stays at 1.
  info.SetEnabled(true);
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(info.ProductName(), "Version tests");
  EXPECT_EQ(info.FileVersionBuild(), 4u);

  // The name is trimmed before it is stored, and being enabled makes the new file load at once.
  info.SetFileName("  " + std::string(FULL_PROGRAM) + " \t");
  EXPECT_EQ(info.FileName(), FULL_PROGRAM);
  EXPECT_EQ(info.ProductName(), "Tablix");
  EXPECT_EQ(changes.count, 2);

  info.SetEnabled(false);
  EXPECT_EQ(changes.count, 3);
  EXPECT_FALSE(info.HasVersionInfo());
  EXPECT_EQ(info.ProductName(), "");
  EXPECT_EQ(info.FileVersionMajor(), 0u);
  EXPECT_EQ(info.LanguageCharsetIndex, -1);
}

TEST(VersionInfo, FilesItDoesNotReadLeaveItEmpty) {
  testing_kit::TempDir dir;
  std::ofstream(dir / "notes.txt") << "ProductName\n";
  const std::string files[] = {PROBE_LIBRARY, PLAIN_PROGRAM, (dir / "notes.txt").string(),
                               (dir / "missing.exe").string()};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    TVersionInfo info(nullptr);
    // Enabling first loads the test program's data, so the checks below also prove that an unread
    // file wipes what was there.
    info.SetEnabled(true);
    info.SetFileName(file);
    EXPECT_FALSE(info.HasVersionInfo());
    EXPECT_EQ(info.LanguageCharsetIndex, -1);
    EXPECT_EQ(info.ProductName(), "");
    EXPECT_EQ(info.FileVersionMajor(), 0u);
  }
}

TEST(VersionInfo, ABrokenBlobRaisesTheWin32Error) {
  testing_kit::TempDir dir;
  std::ifstream in(FULL_PROGRAM, std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = image.find("BVIB");
  ASSERT_NE(at, std::string::npos);
  image[at + 4] = static_cast<char>(image[at + 4] + 1);  // the blob's size no longer agrees
  std::ofstream(dir / "broken", std::ios::binary) << image;
  // A newly written file normally has no execute permission, so it is added to make the copy a
  // program file like its source.
  std::filesystem::permissions(dir / "broken", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);

  TVersionInfo info(nullptr);
  info.SetEnabled(true);
  try {
    info.SetFileName((dir / "broken").string());
    ADD_FAILURE() << "no exception";
  } catch (const vcl::EWin32Error& e) {
    EXPECT_EQ(e.ErrorCode, 30u);
    // Searching with rfind from position 0 tests for a prefix; the system's own wording after it
    // is left open.
    EXPECT_EQ(e.Message.rfind("Win32 Error.  Code: 30.\n", 0), 0u) << e.Message;
  }
  // The flag is cleared before reading and set as the last step, so an exception on the way leaves
  // it false.
  EXPECT_FALSE(info.HasVersionInfo());
}

TEST(VersionInfo, TheAboutBoxShowsTheText) {
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  TVersionInfo info(nullptr);
  // While disabled the name is only stored; the read happens in SetEnabled on the next line.
  info.SetFileName(BARE_PROGRAM);
  info.SetEnabled(true);
  info.ShowAboutBox();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Beam Probe\nNo translation table");
  EXPECT_EQ(boxes.shown()[0].caption, "Information");
}

TEST(VersionInfo, LanguageNamesAndTheModuleFile) {
  EXPECT_EQ(TVersionInfo::TranslateVersionLanguageName(0x0409), "English (United States)");
  EXPECT_EQ(TVersionInfo::TranslateVersionLanguageName(0x7777), "");
  EXPECT_EQ(TVersionInfo::GetCurrentModuleFileName(),
            std::filesystem::canonical("/proc/self/exe").string());  // linked statically into the tests
}

}  // namespace
}  // namespace components::shared
