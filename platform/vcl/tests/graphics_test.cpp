// The canvas and the 8-bit bitmap: what is drawn lands in the pixels as
// palette indexes; text uses the drawing layer's metrics.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/gdi/wingdi.h"
#include "platform/vcl/bitmap.h"
#include "platform/vcl/exceptions.h"
#include "testing/file_bytes.h"

namespace vcl {
namespace {

// Index 0 black, 1 red, 2 green, 3 white, the rest grey.
HPALETTE FourColours() {
  // LOGPALETTE ends in an array declared with one entry, so the block is made large enough for all
  // 256 behind the header.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) palette->palPalEntry[i] = PALETTEENTRY{128, 128, 128, PC_NOCOLLAPSE};
  palette->palPalEntry[0] = PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE};
  palette->palPalEntry[1] = PALETTEENTRY{255, 0, 0, PC_NOCOLLAPSE};
  palette->palPalEntry[2] = PALETTEENTRY{0, 255, 0, PC_NOCOLLAPSE};
  palette->palPalEntry[3] = PALETTEENTRY{255, 255, 255, PC_NOCOLLAPSE};
  return CreatePalette(palette);
}

TEST(Bitmap, AnEightBitCanvasDrawsPaletteIndexes) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetSize(41, 20);
  bitmap.SetPalette(FourColours());
  // A row of 41 one-byte pixels is padded to a multiple of 4, hence 44.
  EXPECT_EQ(bitmap.ScanLineBytes(), 44);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.Color = clWhite;
  canvas.FillRect(Rect(0, 0, 41, 20));
  canvas.Pen.Color = clRed;
  canvas.MoveTo(0, 5);
  canvas.LineTo(10, 5);  // the end point is not drawn
  canvas.Brush.Style = bsClear;
  canvas.Pen.Color = RGB(0, 255, 0);
  canvas.Rectangle(20, 2, 30, 12);
  // Row 5 is red (1) from x 0 to 9; x 10, the line's end point, keeps the white (3) of the fill.
  EXPECT_EQ(bitmap.ScanLine(5)[0], 1);
  EXPECT_EQ(bitmap.ScanLine(5)[9], 1);
  EXPECT_EQ(bitmap.ScanLine(5)[10], 3);
  // Row 2 is the rectangle's top edge, drawn in green, which is index 2.
  EXPECT_EQ(bitmap.ScanLine(2)[25], 2);
  EXPECT_EQ(bitmap.ScanLine(6)[25], 3);  // a clear brush leaves the inside
  // The canvas answers with a colour, the index 1 looked up in the palette, while ScanLine gives
  // the index itself.
  EXPECT_EQ(canvas.Pixels(0, 5), RGB(255, 0, 0));

  // Rows written directly show through the canvas.
  bitmap.ScanLine(19)[40] = 2;
  // The last pixel of the last row: x 40 is within the width of 41 and not in the padding.
  EXPECT_EQ(canvas.Pixels(40, 19), RGB(0, 255, 0));
}

TEST(Bitmap, StretchDrawKeepsIndexesAndResizingKeepsPixels) {
  TBitmap source;
  source.SetPixelFormat(pf8bit);
  source.SetSize(2, 2);
  source.SetPalette(FourColours());
  source.ScanLine(0)[0] = 1;
  source.ScanLine(0)[1] = 2;
  source.ScanLine(1)[0] = 3;
  source.ScanLine(1)[1] = 0;
  TBitmap target;
  target.SetPixelFormat(pf8bit);
  target.SetSize(8, 8);
  target.SetPalette(FourColours());
  // Each source pixel becomes a 4x4 block, so (7,3) still shows the source's (1,0), index 2, and
  // row 7 shows its second row.
  target.Canvas().StretchDraw(Rect(0, 0, 8, 8), source);
  EXPECT_EQ(target.ScanLine(0)[0], 1);
  EXPECT_EQ(target.ScanLine(3)[7], 2);
  EXPECT_EQ(target.ScanLine(7)[0], 3);
  EXPECT_EQ(target.ScanLine(7)[7], 0);
  // Wider but lower: the top left 8x4 pixels stay where they were, and rows 0 to 3 are the valid
  // ones, so ScanLine(4) raises.
  target.SetSize(10, 4);
  EXPECT_EQ(target.ScanLine(0)[0], 1);
  EXPECT_EQ(target.ScanLine(3)[7], 2);
  EXPECT_THROW(target.ScanLine(4), EInvalidGraphic);

  TBitmap copy;
  copy.Assign(source);
  EXPECT_EQ(copy.PixelFormat(), pf8bit);
  EXPECT_EQ(copy.ScanLine(1)[0], 3);
  ASSERT_NE(copy.Palette(), nullptr);
  // The copy has a palette handle of its own and does not share the source's.
  EXPECT_NE(copy.Palette(), source.Palette());
}

TEST(Canvas, TextUsesTheLayersMetricsAndTheFontSize) {
  TBitmap bitmap;
  bitmap.SetSize(200, 60);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Font.Size = 10;
  const TSize small = canvas.TextExtent("XXXXXXXX");
  canvas.Font.Size = 24;
  const TSize large = canvas.TextExtent("XXXXXXXX");
  EXPECT_GT(small.cx, 0);
  // 24 is 2.4 times 10, which leaves room for rounding above the factor of 2.
  EXPECT_GT(large.cx, 2 * small.cx);
  EXPECT_GT(large.cy, 2 * small.cy);
  EXPECT_EQ(canvas.TextWidth("XXXXXXXX"), large.cx);

  canvas.Brush.Color = clWhite;
  canvas.FillRect(Rect(0, 0, 200, 60));
  // With a clear brush the text is drawn without a background box, so the white fill stays around
  // the glyphs.
  canvas.Brush.Style = bsClear;
  canvas.Font.Color = clRed;
  canvas.TextOut(4, 4, "Pass");
  int red = 0;  // the glyphs' inside; their edges are blended
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      const COLORREF c = canvas.Pixels(x, y);
      red += GetRValue(c) > 240 && GetGValue(c) < 16 && GetBValue(c) < 16;
    }
  }
  // A loose bound, as the exact count depends on the font.
  EXPECT_GT(red, 20);
  EXPECT_EQ(canvas.Pixels(199, 59), RGB(255, 255, 255));
}

TEST(Bitmap, SavesAWindowsBitmapFile) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetSize(3, 2);
  bitmap.SetPalette(FourColours());
  bitmap.ScanLine(0)[0] = 1;
  const std::string name = std::string(std::getenv("WIN_LAYER_HOME")) + "/out.bmp";
  bitmap.SaveToFile(name);
  const std::string bytes = testing_kit::ReadBytes(name);
  // 14 bytes of file header, 40 of info header, 256 palette entries of 4 bytes, then two rows of 3
  // pixels, each padded to 4.
  ASSERT_EQ(bytes.size(), 14u + 40 + 1024 + 8);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  // Entries are stored blue, green, red, reserved: entry 1 starts 4 bytes into the table, and its
  // red is 2 further on.
  EXPECT_EQ(bytes[14 + 40 + 4 + 2], '\xFF');  // entry 1's red
  // Row 1 fills the first 4 pixel bytes, so row 0 begins at offset 4 and shows the index 1 set
  // above.
  EXPECT_EQ(bytes[14 + 40 + 1024 + 4], 1);    // the top row is stored last
}

}  // namespace
}  // namespace vcl
