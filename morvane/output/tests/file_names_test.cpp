/*
 * Checks how an export file's name is built from a base path, a format, a frame index and a flag
 * for several frames. One test goes through a table of cases, and the other checks very long paths
 * together with the length test that callers use.
 */
#include "morvane/output/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using morvane::output::MakeFileName;

TEST(MakeFileNameTest, IndexPlotAndExtensionByFormat) {
  struct Case {
    const char* path;
    int format;
    int index;
    bool multi;
    const char* expected;
  };
  // Indexes are padded to six digits, but 1234567 keeps all seven. Index -1 names the plot, the
  // unknown format 64 leaves the path unchanged, and the dot in the folder "a.b" is not taken for
  // an extension.
  const Case cases[] = {
      {"C:\\data\\beam.txt", morvane::output::kExportCMA, 12, true, "C:\\data\\beam000012.cma"},
      {"C:\\data\\beam.txt", morvane::output::kExportCMA, 12, false, "C:\\data\\beam.cma"},
      {"C:\\data\\beam.txt", morvane::output::kExportBMP, -1, true, "C:\\data\\beam Plot.bmp"},
      {"C:\\data\\beam.txt", 64, 3, false, "C:\\data\\beam.txt"},
      {"C:\\data\\run.bmp", morvane::output::kExportBMP, 7, true, "C:\\data\\run000007.bmp"},
      {"/tmp/out/run", morvane::output::kExportSUM, 1234567, true, "/tmp/out/run1234567.sum"},
      {"/tmp/a.b/run", morvane::output::kExportFROG, 0, false, "/tmp/a.b/run.frg"},
      {"C:beam.spc", morvane::output::kExportCUR, 1, true, "C:beam000001.cur"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeFileName(c.path, c.format, c.index, c.multi), c.expected) << c.path << " " << c.format;
  }
}

// A long base path no longer overruns a fixed buffer: the whole name is
// built, and the callers refuse what the platform cannot open.
TEST(MakeFileNameTest, LongPathsAreBuiltWholeAndReportedTooLong) {
  const std::string folder = "/tmp/" + std::string(250, 'f') + "/";
  const std::string base = folder + std::string(255, 'n') + ".txt";
  const std::string name = MakeFileName(base, morvane::output::kExportCMA, 5, true);
  EXPECT_EQ(name, folder + std::string(255, 'n') + "000005.cma");
  EXPECT_FALSE(morvane::output::PathTooLong(name));
  // The finished name has 4090 + 14 = 4104 characters.
  const std::string deep = std::string(4090, 'd') + "/run.txt";
  EXPECT_TRUE(morvane::output::PathTooLong(MakeFileName(deep, morvane::output::kExportBMP, 1, true)));
}

}  // namespace
