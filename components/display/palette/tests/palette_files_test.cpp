// The palette files of the program folder, as the build writes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "components/display/palette/palette_map.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace components::display {
namespace {

TEST(PaletteFiles, EveryNamedFileIsWrittenAndReadsBack) {
  testing_kit::TempDir dir;
  const auto result = testing_kit::RunChild({DISPLAY_PALETTE_FILES, dir.path().string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::set<std::string> names{"~Default.pal",        "Color 2D.pal",           "Grayscale 2D.pal",
                                    "Color 3D.pal",        "Grayscale 3D Solid.pal", "Grayscale 3D Wire.pal",
                                    "Yellow 3D Solid.pal", "Yellow 3D Wire.pal",     "Green 3D Solid.pal",
                                    "Green 3D Wire.pal"};
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "Palette")) {
    found.insert(entry.path().filename().string());
    EXPECT_EQ(entry.file_size(), 1032u) << entry.path();
  }
  EXPECT_EQ(found, names);

  TPaletteMap map(nullptr);
  ASSERT_NE(map.LoadPalette((dir / "Palette" / "Grayscale 2D.pal").string()), nullptr);
  EXPECT_EQ(map.GetPaletteColor(0), 0);
  EXPECT_EQ(map.GetPaletteColor(127), 0xFFFFFF);
  EXPECT_EQ(map.Saturation(), 0x0000FF);  // red stands out of grey
  EXPECT_EQ(map.GetLogPalette()->palVersion, 0x300);
  ASSERT_NE(map.LoadPalette((dir / "Palette" / "Color 2D.pal").string()), nullptr);
  map.FreePalette();
  EXPECT_NE(map.Aperture2D(), map.Background2D());
  EXPECT_NE(map.TextColor2D(), map.Background2D());
  EXPECT_NE(map.XCurveColor(), map.YCurveColor());
}

}  // namespace
}  // namespace components::display
