// BitBlt, StretchBlt, PatBlt and StretchDIBits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gdi/tests/canvas.h"
#include "platform/gdi/wingdi.h"

namespace {

using gdi_test::Canvas;

// A canvas whose pixel (x, y) holds index 16 * y + x + 1.
void Number(Canvas& canvas) {
  // Numbering from 1 keeps every pixel different from the 0 of an untouched canvas. Values are
  // unique up to 16 columns and must fit a byte: the largest canvas here, 12 x 12, ends at 16 * 11
  // + 11 + 1 = 188.
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) SetPixel(canvas.dc(), x, y, PALETTEINDEX(16 * y + x + 1));
  }
}

// The source pixel under the centre of destination pixel i, computed in
// floating point.
int Under(int i, int source_count, int dest_count) {
  // Halving 8 pixels to 4 maps i = 1 to 1.5 * 8 / 4 = 3; growing 3 to 7 maps i = 3 to 3.5 * 3 / 7
  // = 1.5, so pixel 1.
  return static_cast<int>(std::floor((i + 0.5) * source_count / dest_count));
}

TEST(StretchBlt, KeepsPaletteIndicesAndSamplesPixelCentres) {
  const struct {
    int sw, sh, dw, dh;
  } kCases[] = {
      {4, 4, 8, 8},    // doubling repeats each pixel
      {8, 8, 4, 4},    // halving keeps the pixels under the centres
      {7, 5, 7, 5},    // same size is a copy
      {3, 3, 7, 11},   // uneven growth
      {10, 9, 3, 4},   // uneven shrink
      {12, 12, 5, 1},  // to a single row
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
    Canvas source(c.sw, c.sh);
    Number(source);
    Canvas dest(c.dw, c.dh);
    // COLORONCOLOR drops or repeats pixels without combining them, so each result is an index that
    // exists in the source and can be compared exactly.
    SetStretchBltMode(dest.dc(), COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dest.dc(), 0, 0, c.dw, c.dh, source.dc(), 0, 0, c.sw, c.sh, SRCCOPY));
    for (int y = 0; y < c.dh; ++y) {
      for (int x = 0; x < c.dw; ++x) {
        ASSERT_EQ(dest.At(x, y), source.At(Under(x, c.sw, c.dw), Under(y, c.sh, c.dh))) << x << "," << y;
      }
    }
  }
}

TEST(StretchBlt, ASourceRectangleAndMirroring) {
  Canvas source(8, 8);
  Number(source);
  Canvas dest(4, 2);
  // The sizes match, so this is a plain copy of the source rectangle with corners (2, 3) and (5,
  // 4).
  StretchBlt(dest.dc(), 0, 0, 4, 2, source.dc(), 2, 3, 4, 2, SRCCOPY);
  EXPECT_EQ(dest.At(0, 0), source.At(2, 3));
  EXPECT_EQ(dest.At(3, 1), source.At(5, 4));
  // A negative destination width mirrors left to right.
  StretchBlt(dest.dc(), 3, 0, -4, 2, source.dc(), 2, 3, 4, 2, SRCCOPY);
  // Starting at x = 3 with width -4 covers columns 3 down to 0, so source column 2 lands on column
  // 3 and source column 5 on column 0. The rows keep their order.
  EXPECT_EQ(dest.At(0, 0), source.At(5, 3));
  EXPECT_EQ(dest.At(3, 0), source.At(2, 3));
  EXPECT_EQ(dest.At(3, 1), source.At(2, 4));
}

TEST(StretchBlt, SourcePixelsOutsideTheSourceLeaveTheDestinationAlone) {
  Canvas source(4, 4);
  Number(source);
  Canvas dest(8, 8);
  dest.Clear(200);
  // Destination (x, y) reads source (x - 2, y - 2), so only 2 to 5 on each axis has a source
  // pixel. The fill value 200 cannot come from the source, whose largest index is 16 * 3 + 4 = 52.
  BitBlt(dest.dc(), 0, 0, 8, 8, source.dc(), -2, -2, SRCCOPY);
  EXPECT_EQ(dest.At(1, 1), 200u);
  EXPECT_EQ(dest.At(2, 2), source.At(0, 0));
  EXPECT_EQ(dest.At(5, 5), source.At(3, 3));
  EXPECT_EQ(dest.At(6, 6), 200u);
}

TEST(StretchBlt, ClipsToTheDestinationClip) {
  Canvas source(8, 8);
  Number(source);
  Canvas dest(8, 8);
  IntersectClipRect(dest.dc(), 2, 2, 4, 4);
  BitBlt(dest.dc(), 0, 0, 8, 8, source.dc(), 0, 0, SRCCOPY);
  // The clip's right and bottom edges are exclusive, leaving columns and rows 2 and 3. No source
  // pixel is 0, so every copied pixel is counted.
  EXPECT_EQ(dest.Marked().size(), 4u);
  EXPECT_EQ(dest.At(3, 3), source.At(3, 3));
}

TEST(StretchBlt, ConvertsBetweenFormatsThroughTheColourTable) {
  Canvas indexed(2, 1);  // grey ramp
  SetPixel(indexed.dc(), 0, 0, PALETTEINDEX(40));
  SetPixel(indexed.dc(), 1, 0, PALETTEINDEX(200));
  Canvas true_colour(2, 1, Canvas::Format::k32);
  BitBlt(true_colour.dc(), 0, 0, 2, 1, indexed.dc(), 0, 0, SRCCOPY);
  // Index 40 is grey 40, or 0x28 in each channel, and index 200 is 0xC8.
  EXPECT_EQ(true_colour.At(0, 0), 0x00282828u);
  EXPECT_EQ(true_colour.At(1, 0), 0x00C8C8C8u);

  SetPixel(true_colour.dc(), 0, 0, RGB(10, 20, 33));
  Canvas back(2, 1);
  BitBlt(back.dc(), 0, 0, 2, 1, true_colour.dc(), 0, 0, SRCCOPY);
  // For a grey ramp the squared distance is smallest at the mean of the three channels, here 63 /
  // 3 = 21.
  EXPECT_EQ(back.At(0, 0), 21u);  // nearest grey to (10, 20, 33)
  EXPECT_EQ(back.At(1, 0), 200u);
}

TEST(StretchBlt, RasterOperationsActOnIndices) {
  const struct {
    DWORD rop;
    unsigned expected;  // source 0x5A over destination 0x36
  } kCases[] = {
      {SRCCOPY, 0x5A},          {SRCPAINT, 0x5A | 0x36},     {SRCAND, 0x5A & 0x36},
      {SRCINVERT, 0x5A ^ 0x36}, {NOTSRCCOPY, 0xFF & ~0x5Au}, {DSTINVERT, 0xFF & ~0x36u},
      {BLACKNESS, 0},           {WHITENESS, 0xFF},
  };
  // The operations work on the raw bytes and not on colours: SRCINVERT gives 0x5A ^ 0x36 = 0x6C.
  // The 0xFF masks in the table cut the complements back to one byte, so NOTSRCCOPY expects 0xA5.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rop);
    Canvas source(2, 2);
    source.Clear(0x5A);
    Canvas dest(2, 2);
    dest.Clear(0x36);
    ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 2, 2, source.dc(), 0, 0, c.rop));
    EXPECT_EQ(dest.At(1, 1), c.expected);
  }
  Canvas dest(2, 2);
  HBRUSH brush = CreateSolidBrush(PALETTEINDEX(7));
  HGDIOBJ old = SelectObject(dest.dc(), brush);
  EXPECT_TRUE(PatBlt(dest.dc(), 0, 0, 1, 2, PATCOPY));
  EXPECT_TRUE(BitBlt(dest.dc(), 1, 0, 1, 1, nullptr, 0, 0, PATCOPY));  // no source needed
  // PatBlt filled column 0 in both rows and BitBlt only the pixel (1, 0), so the last pixel keeps
  // its initial 0.
  EXPECT_EQ(dest.Picture(0, true), (std::vector<std::string>{"77", "7."}));
  // SRCCOPY needs source pixels, so it fails with a null source DC, and PatBlt, which has no
  // source at all, refuses it too.
  EXPECT_FALSE(BitBlt(dest.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  EXPECT_FALSE(PatBlt(dest.dc(), 0, 0, 1, 1, SRCCOPY));
  // The brush has to leave the DC before it is deleted, since GDI objects must not be deleted
  // while selected.
  SelectObject(dest.dc(), old);
  DeleteObject(brush);
}

TEST(StretchBlt, ASurfaceCopiedOntoItselfReadsTheOldPixels) {
  Canvas canvas(6, 1);
  Number(canvas);
  BitBlt(canvas.dc(), 1, 0, 5, 1, canvas.dc(), 0, 0, SRCCOPY);  // scroll right by one
  // Pixels 1 to 5 take the old pixels 0 to 4, and pixel 0 is not written. Copying left to right in
  // place would smear the first pixel into "111111".
  EXPECT_EQ(canvas.Picture(0, true)[0], "112345");
}

TEST(StretchDIBits, BottomUpSourceRowsCountFromTheBottom) {
  // A 2 x 4 bottom-up DIB: memory row r holds index 10 + r in both pixels.
  std::vector<std::uint8_t> info(40 + 256 * 4);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  *h = BITMAPINFOHEADER{40, 2, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  // A row of two one-byte pixels is padded to the 4-byte row alignment of a DIB, so four rows take
  // 16 bytes.
  std::vector<std::uint8_t> bits(4 * 4);
  for (int r = 0; r < 4; ++r)
    bits[static_cast<std::size_t>(4 * r)] = bits[static_cast<std::size_t>(4 * r + 1)] =
        static_cast<std::uint8_t>(10 + r);
  Canvas dest(2, 2);
  // The return value is the number of source rows used, not a plain success flag.
  EXPECT_EQ(StretchDIBits(dest.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits.data(), reinterpret_cast<BITMAPINFO*>(info.data()),
                          DIB_RGB_COLORS, SRCCOPY),
            2);
  // Source rows 0-1 are the bottom two; upright, memory row 1 is above row 0.
  EXPECT_EQ(dest.At(0, 0), 11u);
  EXPECT_EQ(dest.At(0, 1), 10u);

  h->biHeight = -4;  // top-down: rows count from the top
  StretchDIBits(dest.dc(), 0, 0, 2, 2, 0, 1, 2, 2, bits.data(), reinterpret_cast<BITMAPINFO*>(info.data()),
                DIB_RGB_COLORS, SRCCOPY);
  // With a source y of 1, memory rows 1 and 2 are used in their stored order, giving 11 above 12.
  EXPECT_EQ(dest.At(0, 0), 11u);
  EXPECT_EQ(dest.At(0, 1), 12u);

  // A 24-bit source is refused, which shows as 0 rows.
  h->biBitCount = 24;
  EXPECT_EQ(StretchDIBits(dest.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits.data(), reinterpret_cast<BITMAPINFO*>(info.data()),
                          DIB_RGB_COLORS, SRCCOPY),
            0);
}

}  // namespace
