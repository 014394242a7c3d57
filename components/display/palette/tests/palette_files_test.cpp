// The palette files of the program folder, as the build writes them.
#include <gtest/gtest.h>

#include <algorithm>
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

// The 3-D view lights its solid surface in colour-index mode: a facet's entry
// runs from the ramp's first (unlit) towards the saturation entry as more
// light falls on it. So a palette the 3-D view takes must brighten along its
// ramp, or the lit floor and the shaded flanks come out in unrelated hues;
// and the ramp starts dark, the colour of the wire frame's floor.
TEST(PaletteFiles, TheRampsOfThe3DPalettesBrightenFromADarkFloor) {
  testing_kit::TempDir dir;
  const auto result = testing_kit::RunChild({DISPLAY_PALETTE_FILES, dir.path().string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  for (const char* name : {"Color 3D.pal", "Grayscale 3D Solid.pal", "Grayscale 3D Wire.pal", "Yellow 3D Solid.pal",
                           "Yellow 3D Wire.pal", "Green 3D Solid.pal", "Green 3D Wire.pal"}) {
    SCOPED_TRACE(name);
    TPaletteMap map(nullptr);
    ASSERT_NE(map.LoadPalette((dir / "Palette" / name).string()), nullptr);
    // Brightness as colour-index lighting weighs a colour, in 1/100 of a count.
    auto brightness = [&](int level) {
      const vcl::TColor c = map.GetPaletteColor(level);
      return 30 * (c & 0xFF) + 59 * ((c >> 8) & 0xFF) + 11 * ((c >> 16) & 0xFF);
    };
    EXPECT_LE(brightness(0), 100 * 16);
    EXPECT_GE(brightness(map.GetPaletteEntries() - 1), 100 * 150);
    // Rounding the colour's three parts apart may cost a count.
    int brightest = 0, first_darker = -1;
    for (int level = 0; level < map.GetPaletteEntries() && first_darker < 0; ++level) {
      if (brightness(level) < brightest - 100) first_darker = level;
      brightest = std::max(brightest, brightness(level));
    }
    EXPECT_EQ(first_darker, -1);
  }
}

}  // namespace
}  // namespace components::display
