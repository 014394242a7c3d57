// DIB sections, memory DCs and object selection rules.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/surface.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/kernel/last_error.h"

namespace {

using gdi_test::Canvas;

// Tests how bitmaps are laid out in memory and how DCs hold their objects. Info builds a zeroed
// header with room for a 256-entry colour table, and Section passes it to CreateDIBSection, which
// hands back the pixel memory. The DibSection tests check stride, row order, byte order and colour
// tables through that memory. The MemoryDc tests follow objects through selection, replacement and
// deletion, where order matters: a bitmap has to leave its DC before it can be deleted.
std::vector<std::uint8_t> Info(int width, int height, int bits) {
  std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  h->biSize = 40;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(bits);
  h->biCompression = BI_RGB;
  return info;
}

// Null section and offset 0 make CreateDIBSection allocate the pixel memory itself. The usage says
// whether the table after the header holds RGBQUADs or 16-bit palette indices, so a caller has to
// fill info to match before calling.
HBITMAP Section(HDC dc, std::vector<std::uint8_t>& info, void** bits, UINT usage = DIB_RGB_COLORS) {
  return CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(info.data()), usage, bits, nullptr, 0);
}

TEST(DibSection, RowsAreRoundedUpToFourBytes) {
  // The stride is (width * bits + 31) / 32 * 4 in whole numbers: 5 x 8 bits gives 71 / 32 = 2
  // units, 8 bytes; 401 x 8 gives 101 units, 404 bytes.
  const struct {
    int width;
    int bits;
    int stride;
  } kCases[] = {
      {1, 8, 4},  {3, 8, 4},   {4, 8, 4}, {5, 8, 8}, {401, 8, 404},  // the beam view's rounding
      {1, 32, 4}, {3, 32, 12},
  };
  HDC dc = CreateCompatibleDC(nullptr);
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.bits);
    // The negative height asks for a top-down section.
    auto info = Info(c.width, -3, c.bits);
    void* bits = nullptr;
    HBITMAP bitmap = Section(dc, info, &bits);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(bits, nullptr);
    BITMAP bm{};
    // On success GetObject returns the number of bytes it copied.
    ASSERT_EQ(GetObject(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, c.width);
    EXPECT_EQ(bm.bmHeight, 3);  // positive even for a top-down section
    EXPECT_EQ(bm.bmWidthBytes, c.stride);
    EXPECT_EQ(bm.bmBitsPixel, c.bits);
    EXPECT_EQ(bm.bmBits, bits);
    // Deleting works at once because the bitmap was never selected into a DC.
    EXPECT_TRUE(DeleteObject(bitmap));
  }
  DeleteDC(dc);
}

TEST(DibSection, RowOrderFollowsTheSignOfTheHeight) {
  Canvas top_down(5, 4, Canvas::Format::k8, true);
  Canvas bottom_up(5, 4, Canvas::Format::k8, false);
  for (Canvas* c : {&top_down, &bottom_up}) SetPixel(c->dc(), 1, 0, PALETTEINDEX(9));
  EXPECT_EQ(top_down.bits()[1], 9);
  // Rows 5 pixels wide take 8 bytes, so row 0 of the picture starts at byte 24 and the pixel is at
  // 25.
  EXPECT_EQ(bottom_up.bits()[3 * bottom_up.stride() + 1], 9);  // last row of memory is the top
}

TEST(DibSection, ThirtyTwoBitPixelsAreBlueGreenRedZero) {
  Canvas canvas(2, 1, Canvas::Format::k32);
  SetPixel(canvas.dc(), 1, 0, RGB(1, 2, 3));
  // Skips the first pixel, which takes 4 bytes.
  const std::uint8_t* p = canvas.bits() + 4;
  EXPECT_EQ(p[0], 3);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[2], 1);
  EXPECT_EQ(p[3], 0);
}

TEST(DibSection, ColourTableComesFromTheInfoAndCanBeReplaced) {
  auto info = Info(4, -4, 8);
  // The colour table follows the 40-byte header directly.
  auto* table = reinterpret_cast<RGBQUAD*>(info.data() + 40);
  // The order is blue, green, red, reserved. The nonzero reserved byte shows that it is kept as
  // given.
  table[5] = RGBQUAD{30, 20, 10, 4};
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = Section(dc, info, &bits);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RGBQUAD read[256] = {};
  EXPECT_EQ(GetDIBColorTable(dc, 0, 256, read), 256u);
  EXPECT_EQ(read[5].rgbRed, 10);
  EXPECT_EQ(read[5].rgbBlue, 30);
  EXPECT_EQ(read[5].rgbReserved, 4);

  RGBQUAD replacement[10] = {};
  for (auto& q : replacement) q = RGBQUAD{1, 2, 3, 0};
  // 250 + 10 would run to 260, so entries 250 to 255 are written and the count returned is 6.
  EXPECT_EQ(SetDIBColorTable(dc, 250, 10, replacement), 6u);  // cut at entry 255
  EXPECT_EQ(GetDIBColorTable(dc, 255, 1, read), 1u);
  EXPECT_EQ(read[0].rgbRed, 3);
  // A start past the last entry yields no entries and a count of 0.
  EXPECT_EQ(GetDIBColorTable(dc, 256, 1, read), 0u);

  // The section has to leave the DC before DeleteObject can succeed, and the next check needs the
  // default bitmap back.
  SelectObject(dc, old);
  EXPECT_EQ(SetDIBColorTable(dc, 0, 1, replacement), 0u);  // the monochrome default is not a section
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST(DibSection, PaletteColoursIndexTheDcsPalette) {
  auto info = Info(4, -4, 8);
  // With DIB_PAL_COLORS the table holds 16-bit indices into the DC's palette, not colours.
  auto* words = reinterpret_cast<WORD*>(info.data() + 40);
  words[0] = 1;   // (128, 0, 0) of the default palette
  words[1] = 19;  // white
  words[2] = 20;  // past the default palette's 20 entries: black
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = Section(dc, info, &bits, DIB_PAL_COLORS);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RGBQUAD read[3] = {};
  GetDIBColorTable(dc, 0, 3, read);
  EXPECT_EQ(read[0].rgbRed, 128);
  EXPECT_EQ(read[1].rgbGreen, 255);
  // The three channels cannot be negative, so a sum of 0 means black.
  EXPECT_EQ(read[2].rgbRed + read[2].rgbGreen + read[2].rgbBlue, 0);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST(DibSection, RefusesFormatsAndSizesItCannotHold) {
  const struct {
    int width;
    int height;
    int bits;
  } kCases[] = {{4, 4, 24}, {4, 4, 1}, {0, 4, 8}, {4, 0, 8}, {-4, 4, 8}};
  HDC dc = CreateCompatibleDC(nullptr);
  for (const auto& c : kCases) {
    auto info = Info(c.width, c.height, c.bits);
    // Starts as a non-null value so that the check below proves the failing call sets it to null.
    void* bits = reinterpret_cast<void*>(1);
    // Reset on each pass so that the code from the previous case cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(Section(dc, info, &bits), nullptr);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  DeleteDC(dc);
}

TEST(MemoryDc, SelectObjectHandsBackWhatItReplaced) {
  HDC dc = CreateCompatibleDC(nullptr);
  auto info = Info(4, -4, 8);
  void* bits = nullptr;
  HBITMAP bitmap = Section(dc, info, &bits);
  // A new memory DC already holds a 1 x 1 monochrome bitmap, which comes back here and has to be
  // kept for restoring.
  HGDIOBJ monochrome = SelectObject(dc, bitmap);
  ASSERT_NE(monochrome, nullptr);
  BITMAP bm{};
  GetObject(monochrome, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(SelectObject(dc, monochrome), bitmap);

  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  // The first selection of each kind returns the DC's default: black pen, white brush, system
  // font.
  EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)), GetStockObject(SYSTEM_FONT));
  EXPECT_TRUE(DeleteObject(pen));
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST(MemoryDc, ABitmapLivesInOneDcAndCannotBeDeletedThere) {
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(nullptr);
  auto info = Info(4, -4, 8);
  void* bits = nullptr;
  HBITMAP bitmap = Section(first, info, &bits);
  HGDIOBJ old = SelectObject(first, bitmap);
  // The bitmap is still in the first DC, so the second one refuses it and keeps its own.
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);
  // The refused deletion leaves the handle valid, as the object type confirms.
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(GetObjectType(bitmap), OBJ_BITMAP);
  SelectObject(first, old);
  EXPECT_NE(SelectObject(second, bitmap), nullptr);
  EXPECT_TRUE(DeleteDC(second));  // lets the bitmap go
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(GetObjectType(bitmap), 0u);
  // The handle died with the first deletion, so a second one fails.
  EXPECT_FALSE(DeleteObject(bitmap));
  DeleteDC(first);
}

TEST(MemoryDc, APenDeletedWhileSelectedStillDraws) {
  Canvas canvas(4, 1);
  HPEN pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(7));
  SelectObject(canvas.dc(), pen);
  // Pens differ from bitmaps here: deletion succeeds and the handle is dead at once, yet the DC
  // goes on drawing with the pen until another is selected.
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  LineTo(canvas.dc(), 3, 0);
  // LineTo leaves out its end point, so (2, 0) is the last pixel drawn.
  EXPECT_EQ(canvas.At(2, 0), 7u);
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
}

TEST(MemoryDc, StockObjectsSurviveDeleteObject) {
  HGDIOBJ brush = GetStockObject(BLACK_BRUSH);
  // Deleting a stock object reports success but has no effect.
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
  EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST(MemoryDc, CompatibleBitmapsTakeTheDcsFormat) {
  Canvas indexed(4, 4);
  HBITMAP from_indexed = CreateCompatibleBitmap(indexed.dc(), 3, 3);
  auto surface = gdi::SurfaceOfBitmap(from_indexed);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->format(), gdi::PixelFormat::kIndexed8);
  EXPECT_EQ(surface->ColourOfPixel(200), RGB(200, 200, 200));  // the canvas's grey table

  HDC empty = CreateCompatibleDC(nullptr);
  HBITMAP monochrome = CreateCompatibleBitmap(empty, 3, 3);
  // Grey 200 is 55 per channel from white and 200 from black, so it maps to pixel 1.
  EXPECT_EQ(gdi::SurfaceOfBitmap(monochrome)->PixelOfColour(RGB(200, 200, 200)), 1u);  // white

  HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(GetObjectType(display), OBJ_DC);
  EXPECT_EQ(GetObjectType(empty), OBJ_MEMDC);
  // The bitmap follows the DC it is made for: the display DC gives 32 bits, while the memory DC
  // above gives monochrome from its default bitmap.
  HBITMAP true_colour = CreateCompatibleBitmap(display, 3, 3);
  EXPECT_EQ(gdi::SurfaceOfBitmap(true_colour)->format(), gdi::PixelFormat::kRgb32);
  EXPECT_EQ(CreateCompatibleBitmap(display, 0, 3), nullptr);
  // None of these bitmaps was selected into a DC, so they can be deleted in any order.
  for (HGDIOBJ o :
       {static_cast<HGDIOBJ>(from_indexed), static_cast<HGDIOBJ>(monochrome), static_cast<HGDIOBJ>(true_colour)}) {
    DeleteObject(o);
  }
  DeleteDC(empty);
  DeleteDC(display);
  EXPECT_EQ(CreateDC("PRINTER", nullptr, nullptr, nullptr), nullptr);
}

TEST(MemoryDc, UnknownHandlesFailWithTheWin32Error) {
  // A value that no call here returned as a handle; it must be rejected, not dereferenced.
  HDC bogus = reinterpret_cast<HDC>(0x1234);
  SetLastError(0);
  EXPECT_EQ(SelectObject(bogus, GetStockObject(BLACK_PEN)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(DeleteDC(bogus));
  EXPECT_FALSE(LineTo(bogus, 1, 1));
  EXPECT_EQ(GetDeviceCaps(bogus, LOGPIXELSX), 0);
}

}  // namespace
