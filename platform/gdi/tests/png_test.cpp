// PNG dumps, read back with libpng.
#include "platform/gdi/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "platform/gdi/tests/canvas.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/kernel/last_error.h"
#include "testing/temp_dir.h"

namespace {

using gdi_test::Canvas;

// Checks gdi::WritePng by drawing a few known pixels on a small canvas, dumping it to a temporary
// directory and decoding the file again with libpng. ReadBack returns both how the file was stored
// (colour-mapped or not, and its table size) and the decoded RGB bytes, so a test can check the
// two separately. The last test covers the false return and the last-error code.
struct Read {
  bool colour_mapped = false;
  unsigned colours = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

Read ReadBack(const std::filesystem::path& path) {
  Read read;
  png_image image{};
  // libpng's simplified API requires the version before the first call; the rest of the struct
  // must be zero.
  image.version = PNG_IMAGE_VERSION;
  EXPECT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
  // Format and table size describe the file here, so they are saved before format is overwritten
  // with the output layout.
  read.colour_mapped = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  read.colours = image.colormap_entries;
  read.width = static_cast<int>(image.width);
  read.height = static_cast<int>(image.height);
  // Asking for RGB makes libpng expand any colour table. PNG_IMAGE_SIZE depends on this format, so
  // the buffer is sized afterwards: 3 x 2 pixels give 18 bytes.
  image.format = PNG_FORMAT_RGB;
  read.rgb.resize(PNG_IMAGE_SIZE(image));
  EXPECT_NE(png_image_finish_read(&image, nullptr, read.rgb.data(), 0, nullptr), 0);
  return read;
}

TEST(Png, AnEightBitSurfaceDumpsThroughItsColourTable) {
  testing_kit::TempDir dir;
  Canvas canvas(3, 2, Canvas::Format::k8, false);  // bottom-up in memory
  // RGBQUAD is ordered blue, green, red, so the third value is the red one.
  RGBQUAD red{0, 0, 255, 0};
  SetDIBColorTable(canvas.dc(), 7, 1, &red);
  SetPixel(canvas.dc(), 0, 0, PALETTEINDEX(7));
  SetPixel(canvas.dc(), 2, 1, PALETTEINDEX(200));
  ASSERT_TRUE(gdi::WritePng(canvas.dc(), dir / "frame.png"));
  const Read read = ReadBack(dir / "frame.png");
  EXPECT_TRUE(read.colour_mapped);
  EXPECT_EQ(read.colours, 256u);
  EXPECT_EQ(read.width, 3);
  EXPECT_EQ(read.height, 2);
  const std::vector<std::uint8_t> expected = {255, 0, 0, 0, 0, 0, 0,   0,   0,  // top row first
                                              0,   0, 0, 0, 0, 0, 200, 200, 200};
  EXPECT_EQ(read.rgb, expected);
}

TEST(Png, AThirtyTwoBitSurfaceDumpsAsRgb) {
  testing_kit::TempDir dir;
  Canvas canvas(2, 1, Canvas::Format::k32);
  SetPixel(canvas.dc(), 0, 0, RGB(1, 2, 3));
  SetPixel(canvas.dc(), 1, 0, RGB(250, 128, 0));
  // The bitmap overload is used while the bitmap is still selected in the canvas's DC.
  ASSERT_TRUE(gdi::WritePng(canvas.bitmap(), dir / "window.png"));
  const Read read = ReadBack(dir / "window.png");
  EXPECT_FALSE(read.colour_mapped);
  EXPECT_EQ(read.rgb, (std::vector<std::uint8_t>{1, 2, 3, 250, 128, 0}));
}

TEST(Png, FailuresAreReported) {
  testing_kit::TempDir dir;
  Canvas canvas(2, 2);
  SetLastError(0);
  EXPECT_FALSE(gdi::WritePng(canvas.dc(), dir / "missing" / "x.png"));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
  // The cast picks the HBITMAP overload, since a bare nullptr would fit the HDC one as well.
  EXPECT_FALSE(gdi::WritePng(static_cast<HBITMAP>(nullptr), dir / "y.png"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
