// Writes the palette files into <program folder>/Palette at build time:
//
//   display_palette_files <program folder>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "components/display/palette/palette_designs.h"

int main(int argc, char** argv) {
  // Exit code 2 stands for a wrong call, 1 for a folder or file that could not be made.
  if (argc != 2) {
    std::fprintf(stderr, "usage: display_palette_files <program folder>\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Palette";
  std::error_code error;
  // A folder that already exists is no error, so the program can run again.
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "display_palette_files: cannot make %s\n", folder.c_str());
    return 1;
  }
  for (const auto& design : components::display::PaletteDesigns()) {
    // A fresh map for each design, so nothing carries over from the one before.
    components::display::TPaletteMap map(nullptr);
    map.SetPalette(design.Palette);
    const std::filesystem::path file = folder / design.FileName;
    map.SavePalette(file.string());
    // SavePalette swallows stream errors, so a missing or short file has to be noticed here; when
    // file_size itself fails, its return value differs from the expected size too.
    if (std::filesystem::file_size(file, error) != sizeof design.Palette) {
      std::fprintf(stderr, "display_palette_files: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
