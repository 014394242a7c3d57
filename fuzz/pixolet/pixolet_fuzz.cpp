// Pixolet's host input: the string a LabVIEW program hands the node (a stored
// 8-bit bitmap with its palette), run through the node library as the host
// loads it, with the host's own handles and NumericArrayResize.
//
// Input: the string's bytes (the host adds their count). Beyond the
// sanitizers it checks that a run without error leaves arrays whose sizes fit
// their blocks, holding the bitmap's pixels and a 256-entry colour table, and
// that a run with an error leaves both arrays empty.
#include <cstring>
#include <vector>

#include "fuzz/kit/fuzz_kit.h"
#include "pixolet/tests/packed_dib_builder.h"
#include "platform/lvhost/arrays.h"
#include "platform/lvhost/handle.h"
#include "platform/lvhost/node_library.h"

namespace {

lvhost::NodeLibrary& Node() {
  static const std::unique_ptr<lvhost::NodeLibrary> node = [] {
    lvhost::NodeOpenResult opened = lvhost::NodeLibrary::Open(PIXOLET_LIBRARY);
    if (!opened.node) fuzz_kit::Fail(opened.error);
    return std::move(opened.node);
  }();
  return *node;
}

std::int32_t ReadI32(const std::uint8_t* p) {
  std::int32_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lvhost::OwnedHandle input = lvhost::NewStringHandle(std::span(data, size));
  lvhost::OwnedHandle pixels = lvhost::NewArrayHandle(2);
  lvhost::OwnedHandle colours = lvhost::NewArrayHandle(1);
  const lvhost::MgErr error = Node().Run(input.get(), pixels.get(), colours.get());

  const std::optional<lvhost::U8Array2D> pixel_array = lvhost::ReadU8Array2D(pixels.get());
  const std::optional<std::vector<std::uint32_t>> colour_table = lvhost::ReadU32Array1D(colours.get());
  if (!pixel_array || !colour_table) fuzz_kit::Fail("the node's array sizes do not fit its blocks");
  if (error != lvhost::kNoErr || size < 40 + 1024 || ReadI32(data) != 40) {
    if (!pixel_array->elements.empty() || !colour_table->empty()) fuzz_kit::Fail("a refused input left output");
    return 0;
  }
  // The pixels are the bytes after the palette, as many as the header says.
  const std::size_t count = pixel_array->elements.size();
  if (pixel_array->columns != ReadI32(data + 4) || count > size - 1064 ||
      (count > 0 && std::memcmp(pixel_array->elements.data(), data + 1064, count) != 0)) {
    fuzz_kit::Fail("the pixel array is not the bitmap's pixels");
  }
  if (colour_table->size() != 256) fuzz_kit::Fail("the colour table does not have 256 entries");
  return 0;
}

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  using pixolet_test::DibShape;
  using pixolet_test::MakePackedDib;
  const auto seed = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
    fuzz_kit::WriteSeed(folder, name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  };
  seed("bottom-up-3x2", MakePackedDib({3, 2}, pixolet_test::CountingPixels(6)));
  seed("top-down-2x3", MakePackedDib({2, -3}, pixolet_test::CountingPixels(6, 100)));
  seed("empty", MakePackedDib({0, 0}, {}));
  seed("pixels-missing", MakePackedDib({4, 4}, pixolet_test::CountingPixels(10)));
  DibShape rle{2, 2};
  rle.compression = 1;
  seed("compressed", MakePackedDib(rle, pixolet_test::CountingPixels(4)));
  DibShape core{2, 2};
  core.header_size = 12;
  seed("other-header", MakePackedDib(core, pixolet_test::CountingPixels(4)));
  seed("short", {40, 0, 0, 0, 1, 0, 0, 0});
}
