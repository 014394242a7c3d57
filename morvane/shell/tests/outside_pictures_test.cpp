// A picture in the outside client's block: header, colours and rows where the
// next reader expects them, and nothing written when it cannot be whole.
#include "morvane/shell/outside_pictures.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks how PutPicture lays a picture into a byte block at a given offset: a 40-byte header, 1024
// bytes of colours, then the rows, returning the offset just behind them or 0 on refusal. A
// fixture owns the colours and rows that its picture points into, so it must outlive that picture,
// and a copied fixture would still point at the first one's colours. Both tests fill the block
// with 0xEE first, so a stray write shows.
struct Fixture {
  std::array<RGBQUAD, 256> colours{};
  std::vector<unsigned char> bits;
  morvane::shell::SurfacePicture picture;
  // One byte a pixel without row padding, which suits only widths that are multiples of four, as
  // DIB rows end on four-byte bounds.
  Fixture(LONG width, LONG height) : bits(static_cast<std::size_t>(width * std::labs(height))) {
    for (int i = 0; i < 256; ++i) colours[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<unsigned char>(i * 7);
    picture = {width, height, colours.data(), bits.data()};
  }
};

TEST(OutsidePictures, HeaderColoursAndRowsFollowEachOther) {
  Fixture beam(8, -3);  // top-down
  Fixture plot(4, 2);
  std::vector<unsigned char> block(4096, 0xEE);
  const std::size_t at = 101;  // behind an odd number of pixel bytes
  const std::size_t behind_beam = morvane::shell::PutPicture(block.data(), block.size(), at, beam.picture);
  ASSERT_EQ(behind_beam, at + 40 + 1024 + 24);
  // The returned offset is the next picture's start: 101 + 1088 = 1189, then 1189 + 1072 = 2261.
  const std::size_t behind_plot = morvane::shell::PutPicture(block.data(), block.size(), behind_beam, plot.picture);
  ASSERT_EQ(behind_plot, behind_beam + 40 + 1024 + 8);

  BITMAPINFOHEADER header;
  // Copied out because offset 101 is not aligned for a header read in place.
  std::memcpy(&header, block.data() + at, sizeof header);
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 8);
  EXPECT_EQ(header.biHeight, -3);
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 8);
  EXPECT_EQ(header.biCompression, BI_RGB);
  EXPECT_EQ(header.biSizeImage, 24u);
  EXPECT_EQ(header.biXPelsPerMeter, 0);
  EXPECT_EQ(header.biYPelsPerMeter, 0);
  // Zero at 8 bits a pixel means the full table of 256 colours, hence the 1024 bytes.
  EXPECT_EQ(header.biClrUsed, 0u);
  EXPECT_EQ(header.biClrImportant, 0u);
  EXPECT_EQ(std::memcmp(block.data() + at + 40, beam.colours.data(), 1024), 0);
  EXPECT_EQ(std::memcmp(block.data() + at + 1064, beam.bits.data(), 24), 0);
  std::memcpy(&header, block.data() + behind_beam, sizeof header);
  EXPECT_EQ(header.biHeight, 2);  // bottom-up stays as the surface is
  EXPECT_EQ(std::memcmp(block.data() + behind_beam + 1064, plot.bits.data(), 8), 0);
  EXPECT_EQ(block[at - 1], 0xEE);
  EXPECT_EQ(block[behind_plot], 0xEE);
}

TEST(OutsidePictures, APictureThatCannotBeWholeWritesNothing) {
  Fixture beam(8, -3);
  const std::size_t needed = 40 + 1024 + 24;
  std::vector<unsigned char> block(needed + 10, 0xEE);
  // With 1098 bytes in the block and 1088 needed, offset 11 would end at 1099.
  const struct {
    const char* what;
    std::size_t at;
    morvane::shell::SurfacePicture picture;
  } cases[] = {
      {"one byte too far", 11, beam.picture},
      {"past the end", block.size() + 1, beam.picture},
      {"no surface", 0, {8, -3, beam.colours.data(), nullptr}},
      {"no colours", 0, {8, -3, nullptr, beam.bits.data()}},
      {"no rows", 0, {8, 0, beam.colours.data(), beam.bits.data()}},
      {"no width", 0, {0, -3, beam.colours.data(), beam.bits.data()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(morvane::shell::PutPicture(block.data(), block.size(), c.at, c.picture), 0u);
    EXPECT_EQ(std::count(block.begin(), block.end(), 0xEE), static_cast<long>(block.size()));
  }
  // Offset 10 ends exactly at 1098 and fits; it comes last because it overwrites the fill the loop
  // counts.
  EXPECT_EQ(morvane::shell::PutPicture(block.data(), block.size(), 10, beam.picture), block.size());
}

}  // namespace
