// Logical palettes, the system palette, nearest colours and device caps.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/tests/canvas.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/kernel/last_error.h"

namespace {

using gdi_test::Canvas;

// A 256-entry palette laid out like the beam windows': the 20 static colours
// at both ends with flags 0, a red ramp with PC_NOCOLLAPSE in between.
std::vector<std::uint8_t> BeamPalette() {
  // LOGPALETTE declares one entry, so the 4-byte header and all 256 entries of 4 bytes are laid
  // out in a byte buffer.
  std::vector<std::uint8_t> memory(4 + 256 * 4);
  auto* lp = reinterpret_cast<LOGPALETTE*>(memory.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  // Fills all 256 entries, although only the static colours at 0 to 9 and 246 to 255 survive the
  // loop below. It depends on the screen being a palette device; otherwise nothing is copied.
  GetSystemPaletteEntries(screen, 0, 256, lp->palPalEntry);
  DeleteDC(screen);
  // The flag matters at i = 128: {128, 0, 0} equals a static colour and would collapse onto it,
  // shifting the rest of the ramp by one slot.
  for (int i = 10; i < 246; ++i) lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, 0, PC_NOCOLLAPSE};
  return memory;
}

class PaletteTest : public testing::Test {
 protected:
  // Settings, system palette and listener are process-wide, so each test has to put them back for
  // the next. The listener must go in particular because a test may install one that refers to its
  // own local variables.
  void TearDown() override {
    gdi::SetScreenSettings(gdi::ScreenSettings{});
    gdi::ResetSystemPalette();
    gdi::SetSystemPaletteListener(nullptr);
  }
};

TEST_F(PaletteTest, TheDisplayIsAPaletteDeviceWithTwentyStaticColours) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), 20);
  EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS) / 2, 10);  // the beam palette's base
  EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 256);
  EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);

  PALETTEENTRY system[256] = {};
  ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, system), 256u);
  const PALETTEENTRY kExpected[] = {
      {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
      {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
      {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
      {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
  };
  for (int i = 0; i < 20; ++i) {
    // Static colours 10 to 19 sit at the top of the system palette, so i = 10 is read from entry
    // 246 and i = 19 from entry 255.
    const PALETTEENTRY& got = system[i < 10 ? i : 236 + i];
    EXPECT_EQ(got.peRed, kExpected[i].peRed) << i;
    EXPECT_EQ(got.peGreen, kExpected[i].peGreen) << i;
    EXPECT_EQ(got.peBlue, kExpected[i].peBlue) << i;
  }

  // The DC created earlier reports the new values at once, so the capabilities are looked up when
  // asked for and not fixed at creation.
  gdi::SetScreenSettings(gdi::ScreenSettings{800, 600, false});
  EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);
  EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
  // Without a palette device there are no system palette entries to copy, and the call returns 0
  // although the handle is valid.
  EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 256, system), 0u);
  DeleteDC(dc);
}

TEST_F(PaletteTest, CreatePaletteChecksItsRecord) {
  auto memory = BeamPalette();
  auto* lp = reinterpret_cast<LOGPALETTE*>(memory.data());
  HPALETTE palette = CreatePalette(lp);
  ASSERT_NE(palette, nullptr);
  WORD count = 0;
  // For a palette, GetObject delivers just the entry count as a 2-byte WORD and returns the bytes
  // written.
  EXPECT_EQ(GetObject(palette, sizeof count, &count), 2);
  EXPECT_EQ(count, 256);
  PALETTEENTRY e{};
  EXPECT_EQ(GetPaletteEntries(palette, 100, 1, &e), 1u);
  EXPECT_EQ(e.peRed, 100);
  EXPECT_EQ(e.peFlags, PC_NOCOLLAPSE);
  // A null buffer with a count of 0 asks for the palette's size.
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 256u);
  DeleteObject(palette);

  const struct {
    WORD version;
    WORD count;
  } kBad[] = {{0x200, 16}, {0x300, 0}, {0x300, 257}};
  // Each record breaks one rule: an unsupported version, no entries, or more than 256. The buffer
  // has room for 256 entries only, so a count of 257 has to be refused before the entries are
  // copied.
  for (const auto& b : kBad) {
    lp->palVersion = b.version;
    lp->palNumEntries = b.count;
    // Cleared each time so that an error left by the previous case cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(CreatePalette(lp), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST_F(PaletteTest, NearestIndexIsTheSmallestSquaredDistanceLowestIndexFirst) {
  std::vector<std::uint8_t> memory(4 + 4 * 4);
  auto* lp = reinterpret_cast<LOGPALETTE*>(memory.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  lp->palPalEntry[0] = {0, 0, 0, 0};
  lp->palPalEntry[1] = {100, 100, 100, 0};
  lp->palPalEntry[2] = {200, 0, 0, 0};
  (&lp->palPalEntry[0])[3] = {100, 100, 100, 0};  // a duplicate of entry 1
  HPALETTE palette = CreatePalette(lp);
  const struct {
    COLORREF colour;
    UINT index;
  } kCases[] = {
      {RGB(0, 0, 0), 0},       {RGB(100, 100, 100), 1},  // exact; the duplicate at 3 loses the tie
      {RGB(49, 49, 49), 0},    {RGB(51, 51, 51), 1},    {RGB(150, 20, 20), 2},
      {RGB(255, 255, 255), 1}, {RGB(50, 50, 50), 0},  // exactly between 0 and 1: the lower index
  };
  // (150, 20, 20) is 2500 + 400 + 400 = 3300 from entry 2 but 15300 from entry 1. White is 72075
  // from entry 1 and 133075 from entry 2, so it goes to the grey. (50, 50, 50) is 7500 from both 0
  // and 1.
  for (const auto& c : kCases) EXPECT_EQ(GetNearestPaletteIndex(palette, c.colour), c.index) << std::hex << c.colour;
  DeleteObject(palette);
  // A deleted palette's handle is no longer valid, and the lookup answers CLR_INVALID and not an
  // index.
  EXPECT_EQ(GetNearestPaletteIndex(palette, 0), CLR_INVALID);
}

TEST_F(PaletteTest, ForegroundRealisationOnTheDisplayFillsTheFreeEntries) {
  auto memory = BeamPalette();
  auto* lp = reinterpret_cast<LOGPALETTE*>(memory.data());
  // Entry 20 is an exact static colour without PC_NOCOLLAPSE: it collapses
  // onto the static entry and takes no slot of its own.
  lp->palPalEntry[20] = PALETTEENTRY{255, 0, 0, 0};
  HPALETTE palette = CreatePalette(lp);
  std::vector<HDC> notified;
  // Captures the local vector by reference, which is sound because TearDown removes the listener
  // before another test can trigger it.
  gdi::SetSystemPaletteListener([&](HDC dc) { notified.push_back(dc); });

  // Memory DCs and background palettes leave the system palette alone.
  HDC memory_dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectPalette(memory_dc, palette, FALSE), GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(memory_dc), 256u);
  HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  // TRUE forces the palette into the background, so realising it must neither change the system
  // palette nor call the listener.
  SelectPalette(display, palette, TRUE);
  RealizePalette(display);
  EXPECT_TRUE(notified.empty());

  // Selecting the same palette again returns it as the previous one; what changes is that it now
  // counts as a foreground palette.
  EXPECT_EQ(SelectPalette(display, palette, FALSE), palette);
  RealizePalette(display);
  ASSERT_EQ(notified.size(), 1u);
  EXPECT_EQ(notified[0], display);
  PALETTEENTRY system[256] = {};
  GetSystemPaletteEntries(display, 0, 256, system);
  EXPECT_EQ(system[10].peRed, 10);
  EXPECT_EQ(system[19].peRed, 19);
  // The static entries at both ends collapse and so does entry 20, which leaves 235 entries for
  // the 236 free slots. From entry 21 on each lands one slot lower, the last being entry 245 in
  // slot 244.
  EXPECT_EQ(system[20].peRed, 21);  // after the collapsed entry
  EXPECT_EQ(system[244].peRed, 245);
  EXPECT_EQ(system[245].peRed, 0);  // one slot left over
  EXPECT_EQ(system[255].peGreen, 255);

  // The table comes out with the same colours, so the listener is not called again.
  RealizePalette(display);  // nothing changes the second time
  EXPECT_EQ(notified.size(), 1u);
  // Both DCs get the default palette back before the test palette is deleted, so it is not
  // selected anywhere at that point.
  SelectPalette(display, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  SelectPalette(memory_dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteDC(display);
  DeleteDC(memory_dc);
  DeleteObject(palette);
}

TEST_F(PaletteTest, NearestColourMatchesWhatDrawingWrites) {
  Canvas canvas(4, 1);  // grey ramp
  const COLORREF overlay = RGB(200, 30, 60);
  const COLORREF shown = GetNearestColor(canvas.dc(), overlay);
  EXPECT_EQ(shown, RGB(97, 97, 97));  // (200 + 30 + 60) / 3 rounded to the nearest grey
  SetPixel(canvas.dc(), 0, 0, overlay);
  EXPECT_EQ(canvas.At(0, 0), 97u);

  // The overlay's lookup: nearest colour on the surface, then its index in a
  // palette holding the same colours.
  std::vector<std::uint8_t> memory(4 + 256 * 4);
  auto* lp = reinterpret_cast<LOGPALETTE*>(memory.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
  HPALETTE palette = CreatePalette(lp);
  // The colour shown is an exact grey in this palette, so both steps together end at the index
  // that SetPixel wrote.
  EXPECT_EQ(GetNearestPaletteIndex(palette, shown), 97u);
  DeleteObject(palette);

  // On an indexed surface PALETTEINDEX is looked up in the surface's own colour table.
  EXPECT_EQ(GetNearestColor(canvas.dc(), PALETTEINDEX(33)), RGB(33, 33, 33));
  Canvas true_colour(1, 1, Canvas::Format::k32);
  // A 32-bit surface can show every RGB colour, so the colour comes back unchanged.
  EXPECT_EQ(GetNearestColor(true_colour.dc(), overlay), overlay);
  EXPECT_EQ(GetNearestColor(true_colour.dc(), PALETTEINDEX(13)), RGB(255, 0, 0));  // default palette
}

TEST_F(PaletteTest, PaletteIndexDrawsTheIndexItselfOnEightBits) {
  Canvas canvas(2, 1);
  RGBQUAD same[2] = {{5, 5, 5, 0}, {5, 5, 5, 0}};
  // The ramp's entry 5 has this colour too, so three entries are now equal and a search by colour
  // cannot yield 41.
  SetDIBColorTable(canvas.dc(), 40, 2, same);  // entries 40 and 41 alike
  SetPixel(canvas.dc(), 0, 0, PALETTEINDEX(41));
  EXPECT_EQ(canvas.At(0, 0), 41u);
  SetPixel(canvas.dc(), 1, 0, RGB(5, 5, 5));
  EXPECT_EQ(canvas.At(1, 0), 5u);  // the first of the equal colours: grey entry 5
}

}  // namespace
