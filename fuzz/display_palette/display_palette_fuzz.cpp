// Palette files and edited text lines through the palette map.
//
// Input: the palette file (the first 1,032 bytes or fewer); the rest of the
// input, split at line ends, becomes text lines applied over it. Beyond the
// sanitizers it checks that a file read and saved again comes back the same.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "components/display/palette/palette_map.h"
#include "fuzz/kit/fuzz_input.h"
#include "fuzz/kit/fuzz_kit.h"

using namespace components::display;

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dir = fuzz_kit::ScratchHome();
  fuzz_kit::FuzzInput in(data, size);
  const auto file_bytes = in.TakeBytes(sizeof(LogPal));
  const std::string lines = in.TakeRest();
  const std::string path = (dir / "in.pal").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file_bytes.data()), static_cast<std::streamsize>(file_bytes.size()));

  TPaletteMap map(nullptr);
  if (!map.LoadPalette(path)) fuzz_kit::Fail("a palette file that exists was not read");
  map.SavePalette((dir / "out.pal").string());
  const std::string out = ReadAll(dir / "out.pal");
  if (out.size() != sizeof(LogPal) || std::memcmp(out.data(), file_bytes.data(), file_bytes.size()) != 0)
    fuzz_kit::Fail("a palette file saved again differs from the one read");

  std::size_t start = 0;
  for (int i = 0; start < lines.size(); ++i) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    map.Items().Put(i % 256, lines.substr(start, end - start));
    start = end + 1;
  }
  map.SetDark2DBackground(true);
  HPALETTE palette = map.GetAPalette();
  if (!palette || map.GetLogPalette()->palNumEntries != 256) fuzz_kit::Fail("no palette from the lines");
  map.ReturnPalette(palette);
  return 0;
}
