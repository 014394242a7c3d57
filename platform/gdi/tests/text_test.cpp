// Fonts, metrics, TextOut and DrawText, checked by the layer's own metrics.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdi/cp1252.h"
#include "platform/gdi/internal/font_engine.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/gdi/wingdi.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Selected;

// Checks font choice, metrics and text drawing without fixed pixel widths: expected positions are
// computed from GetTextMetrics and Extent for the same font, so the tests do not depend on exact
// glyph sizes. Font shortens CreateFont to the arguments that vary here, and Extent measures with
// the font currently selected, so the font has to be selected first. Opaque text fills its whole
// cell, which lets the bounding box of the changed pixels show where text was placed. The DrawText
// tests add line breaking, prefixes, alignment, clipping and path shortening.
HFONT Font(const char* face, int height, int weight = FW_NORMAL, bool italic = false, bool underline = false) {
  return CreateFont(height, 0, 0, 0, weight, italic, underline, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

// Measures with the DC's current font. The length is passed explicitly, so the result does not
// depend on a terminator.
SIZE Extent(HDC dc, const std::string& text) {
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size));
  return size;
}

TEST(Text, FaceNamesMapToDejaVuFiles) {
  const struct {
    const char* face;
    // 600 counts as bold, so the bold file is chosen for semi-bold weights too.
    int weight;
    // The pitch matters for an unknown face: "Some Face" with FIXED_PITCH falls back to the
    // monospaced file, while the empty name with no pitch gets the sans one.
    BYTE pitch;
    const char* file;
  } kCases[] = {
      {"MS Sans Serif", FW_NORMAL, 0, "DejaVuSans.ttf"},
      {"MS Sans Serif", FW_BOLD, 0, "DejaVuSans-Bold.ttf"},
      {"Arial", 600, 0, "DejaVuSans-Bold.ttf"},
      {"arial", FW_NORMAL, 0, "DejaVuSans.ttf"},  // names are matched without case
      {"Courier New", FW_NORMAL, 0, "DejaVuSansMono.ttf"},
      {"Some Face", FW_NORMAL, FIXED_PITCH, "DejaVuSansMono.ttf"},
      {"Times New Roman", FW_BOLD, 0, "DejaVuSerif-Bold.ttf"},
      {"", FW_NORMAL, 0, "DejaVuSans.ttf"},
  };
  for (const auto& c : kCases) {
    LOGFONTA lf{};
    lf.lfWeight = c.weight;
    lf.lfPitchAndFamily = c.pitch;
    // Copies at most LF_FACESIZE - 1 characters into a zeroed struct, so the name stays
    // terminated.
    std::strncpy(lf.lfFaceName, c.face, LF_FACESIZE - 1);
    const std::string path = gdi::internal::FontFileFor(lf);
    // The directory depends on the system, so the file name alone is compared. Without a slash,
    // npos + 1 wraps to 0 and the whole string is taken.
    EXPECT_EQ(path.substr(path.rfind('/') + 1), c.file) << c.face;
  }
  // Italic takes the oblique file where one is installed, else the upright one.
  LOGFONTA lf{};
  lf.lfItalic = 1;
  const std::string italic = gdi::internal::FontFileFor(lf);
  EXPECT_TRUE(italic.ends_with("DejaVuSans-Oblique.ttf") || italic.ends_with("DejaVuSans.ttf")) << italic;
}

TEST(Text, HeightsAreCharacterOrCellHeights) {
  Canvas canvas(8, 8);
  for (int height : {-10, -13, -24, -36, 10, 13, 16, 40}) {
    SCOPED_TRACE(height);
    Selected font(canvas.dc(), Font("MS Sans Serif", height));
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(canvas.dc(), &tm));
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    // A negative height asks for the character height, the cell without its internal leading; a
    // positive one asks for the whole cell. For -13 the cell is 13 plus the leading, for 13 it is
    // exactly 13.
    if (height < 0) {
      EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -height);
    } else {
      EXPECT_EQ(tm.tmHeight, height);
    }
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  }
}

TEST(Text, ExtentsAddUpAndFollowWeightAndPitch) {
  Canvas canvas(8, 8);
  Selected font(canvas.dc(), Font("MS Sans Serif", -13, FW_BOLD));
  TEXTMETRIC tm{};
  GetTextMetrics(canvas.dc(), &tm);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  const SIZE whole = Extent(canvas.dc(), "-4.444e+444");
  // Holds as long as advances are whole pixels and there is no kerning across the split; callers
  // can then add up the widths of pieces.
  EXPECT_EQ(whole.cx, Extent(canvas.dc(), "-4.444").cx + Extent(canvas.dc(), "e+444").cx);
  EXPECT_EQ(whole.cy, tm.tmHeight);
  EXPECT_EQ(Extent(canvas.dc(), "").cx, 0);

  HDC dc = canvas.dc();
  // Measured before the regular font is selected, because Extent uses whatever font the DC holds.
  const LONG bold = Extent(dc, "XXXXXX").cx;
  Selected regular(dc, Font("MS Sans Serif", -13, FW_NORMAL));
  EXPECT_GT(bold, Extent(dc, "XXXXXX").cx);
  Selected mono(dc, Font("Courier New", -13));
  // In a monospaced font the narrowest and widest letters advance equally.
  EXPECT_EQ(Extent(dc, "iiii").cx, Extent(dc, "WWWW").cx);
}

TEST(Text, CodePage1252BecomesUnicodeAtTheFont) {
  EXPECT_EQ(gdi::UnicodeOfCp1252(0x80), U'\u20AC');
  EXPECT_EQ(gdi::UnicodeOfCp1252(0x9F), U'\u0178');
  // 0x81 has no character in the code page, so it maps to the code point of the same value.
  EXPECT_EQ(gdi::UnicodeOfCp1252(0x81), U'\u0081');  // unassigned bytes stay themselves
  EXPECT_EQ(gdi::UnicodeOfCp1252(0xB2), U'\u00B2');
  EXPECT_EQ(gdi::UnicodeOfCp1252('A'), U'A');
  EXPECT_EQ(gdi::Utf8OfCp1252("M\xB2"), "M\xC2\xB2");
  // The euro sign, U+20AC, needs three bytes in UTF-8, so the text can grow threefold.
  EXPECT_EQ(gdi::Utf8OfCp1252("\x80"), "\xE2\x82\xAC");

  // "M²" measures as M plus the superscript two, which has a glyph of its own.
  Canvas canvas(8, 8);
  Selected font(canvas.dc(), Font("MS Sans Serif", -13));
  EXPECT_GT(Extent(canvas.dc(), "\xB2").cx, 0);
  // Read as UTF-8, a lone 0xB2 would be an invalid byte; the sum holds because it is converted
  // from the code page first.
  EXPECT_EQ(Extent(canvas.dc(), "M\xB2").cx, Extent(canvas.dc(), "M").cx + Extent(canvas.dc(), "\xB2").cx);
}

TEST(Text, TextOutStaysInItsCellAndFillsItWhenOpaque) {
  Canvas canvas(120, 40);
  Selected font(canvas.dc(), Font("MS Sans Serif", -13, FW_BOLD));
  // Palette indices for text and background make the pixel values exact, with no colour matching
  // in between.
  SetTextColor(canvas.dc(), PALETTEINDEX(1));
  SetBkColor(canvas.dc(), PALETTEINDEX(2));
  const std::string text = "Grid Scale";
  const SIZE size = Extent(canvas.dc(), text);
  ASSERT_TRUE(TextOut(canvas.dc(), 7, 5, text.c_str(), static_cast<int>(text.size())));
  // Opaque: the cell box exactly, holding only text and background pixels.
  EXPECT_EQ(canvas.Box().left, 7);
  EXPECT_EQ(canvas.Box().top, 5);
  EXPECT_EQ(canvas.Box().right, 7 + size.cx);
  EXPECT_EQ(canvas.Box().bottom, 5 + size.cy);
  int ink = 0;
  for (const auto& [x, y] : canvas.Marked()) {
    const auto v = canvas.At(x, y);
    // An 8-bit surface gets no blended edges, so a third value would mean anti-aliasing or a wrong
    // colour.
    EXPECT_TRUE(v == 1 || v == 2);
    ink += v == 1 ? 1 : 0;
  }
  // Without this, a cell filled with background alone would pass the checks above.
  EXPECT_GT(ink, 20);

  // The bounding box covers whatever differs from the background, so the opaque cell has to go
  // first.
  canvas.Clear(0);
  SetBkMode(canvas.dc(), TRANSPARENT);
  TextOut(canvas.dc(), 7, 5, text.c_str(), static_cast<int>(text.size()));
  for (const auto& [x, y] : canvas.Marked()) EXPECT_EQ(canvas.At(x, y), 1u);
  const RECT box = canvas.Box();
  // Transparent text marks just the glyph pixels, which may be smaller than the cell, so these are
  // limits and not exact positions.
  EXPECT_GE(box.left, 7);
  EXPECT_GE(box.top, 5);
  EXPECT_LE(box.right, 7 + size.cx);
  EXPECT_LE(box.bottom, 5 + size.cy);
}

TEST(Text, AlignmentPlacesTheCell) {
  Canvas canvas(200, 80);
  Selected font(canvas.dc(), Font("MS Sans Serif", -13));
  // Opaque background paints the whole cell, so the box edges below are the cell's and not those
  // of the first glyph.
  SetBkColor(canvas.dc(), PALETTEINDEX(2));
  TEXTMETRIC tm{};
  GetTextMetrics(canvas.dc(), &tm);
  const SIZE size = Extent(canvas.dc(), "Frame");
  const struct {
    // The point (100, 40) is the anchor. Left and top are found by taking off the full or half
    // width, and the cell height or the ascent.
    UINT align;
    LONG left, top;
  } kCases[] = {
      {TA_LEFT | TA_TOP, 100, 40},
      {TA_RIGHT | TA_TOP, 100 - size.cx, 40},
      {TA_CENTER | TA_TOP, 100 - size.cx / 2, 40},
      {TA_LEFT | TA_BOTTOM, 100, 40 - tm.tmHeight},
      {TA_LEFT | TA_BASELINE, 100, 40 - tm.tmAscent},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.align);
    canvas.Clear(0);
    // Each call replaces the whole alignment, so no flag carries over from the previous case.
    SetTextAlign(canvas.dc(), c.align);
    TextOut(canvas.dc(), 100, 40, "Frame", 5);
    EXPECT_EQ(canvas.Box().left, c.left);
    EXPECT_EQ(canvas.Box().top, c.top);
  }
  SetTextAlign(canvas.dc(), TA_UPDATECP);
  MoveToEx(canvas.dc(), 10, 10, nullptr);
  // With TA_UPDATECP the coordinates passed are ignored: text starts at the current position (10,
  // 10), which then moves right by the width and keeps its y.
  TextOut(canvas.dc(), 0, 0, "Frame", 5);
  POINT at{};
  GetCurrentPositionEx(canvas.dc(), &at);
  EXPECT_EQ(at.x, 10 + size.cx);
  EXPECT_EQ(at.y, 10);
}

TEST(Text, ThirtyTwoBitTextIsAntiAliasedAndUnderlined) {
  Canvas canvas(100, 30, Canvas::Format::k32);
  // A white background under the default black text, so blended edges come out grey.
  canvas.Clear(0x00FFFFFF);
  Selected font(canvas.dc(), Font("Arial", -13, FW_NORMAL, false, true));
  SetBkMode(canvas.dc(), TRANSPARENT);
  TextOut(canvas.dc(), 2, 2, "Saturation", 10);
  bool grey = false;
  // Marked leaves out white, so a pixel that is neither black nor tinted in its two low bytes is a
  // blended edge.
  for (const auto& [x, y] : canvas.Marked(0x00FFFFFF)) {
    const auto v = canvas.At(x, y);
    grey = grey || (v != 0 && (v & 0xFF) == ((v >> 8) & 0xFF));
  }
  EXPECT_TRUE(grey);
  // The underline runs the whole width in one row below the baseline.
  const SIZE size = Extent(canvas.dc(), "Saturation");
  TEXTMETRIC tm{};
  GetTextMetrics(canvas.dc(), &tm);
  EXPECT_EQ(tm.tmUnderlined, 1);
  bool found = false;
  // Searches from the first row under the baseline to the end of the cell and stops at the first
  // row that is black over the full text width. Glyph descenders alone could not fill a row.
  for (int y = 2 + tm.tmAscent; y < 2 + tm.tmHeight && !found; ++y) {
    int run = 0;
    for (int x = 2; x < 2 + size.cx; ++x) run += canvas.At(x, y) == 0 ? 1 : 0;
    found = run == size.cx;
  }
  EXPECT_TRUE(found);
}

TEST(DrawText, CalcRectMeasuresLinesAndPrefixes) {
  Canvas canvas(8, 8);
  Selected font(canvas.dc(), Font("MS Sans Serif", -13));
  TEXTMETRIC tm{};
  GetTextMetrics(canvas.dc(), &tm);
  const struct {
    const char* text;
    UINT format;
    // The widest line sets the width. "&File" measures as "File" because the prefix is not drawn,
    // "&&" counts as one ampersand, and "\r\n" is one break, not two.
    const char* widest;
    int lines;
  } kCases[] = {
      {"Pass", DT_SINGLELINE, "Pass", 1},
      {"&File", DT_SINGLELINE, "File", 1},
      {"&File", DT_SINGLELINE | DT_NOPREFIX, "&File", 1},
      {"A && B", DT_SINGLELINE, "A & B", 1},
      {"First\r\nSecond line", 0, "Second line", 2},
      {"one\ntwo\nthree", 0, "three", 3},
      {"", 0, "", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // Starts empty at (10, 20), so the checks see what DT_CALCRECT adds to the right and bottom.
    RECT r{10, 20, 10, 20};
    const int height = DrawText(canvas.dc(), c.text, -1, &r, c.format | DT_CALCRECT);
    // Empty text has no lines, so its height is 0 and not one line.
    EXPECT_EQ(height, c.lines * tm.tmHeight);
    EXPECT_EQ(r.bottom - r.top, height);
    EXPECT_EQ(r.right - r.left, Extent(canvas.dc(), c.widest).cx);
  }
}

TEST(DrawText, WordBreakKeepsLinesInsideTheWidth) {
  Canvas canvas(8, 8);
  Selected font(canvas.dc(), Font("MS Sans Serif", -13));
  const char* words[] = {"The", "beam", "is", "wider", "than", "the", "aperture"};
  // Two pixels of slack let "The beam" fit on one line.
  const LONG width = Extent(canvas.dc(), "The beam").cx + 2;
  // Greedy filling by the measured extents of whole lines.
  int lines = 1;
  std::string line;
  for (const char* w : words) {
    const std::string longer = line.empty() ? w : line + " " + w;
    // Breaks before the word that would overflow and leaves out the space in front of it. A first
    // word stays on its line even if it is too wide, so no empty line is made.
    if (!line.empty() && Extent(canvas.dc(), longer).cx > width) {
      ++lines;
      line = w;
    } else {
      line = longer;
    }
  }
  RECT r{0, 0, width, 0};
  const int height = DrawText(canvas.dc(), "The beam is wider than the aperture", -1, &r, DT_WORDBREAK | DT_CALCRECT);
  TEXTMETRIC tm{};
  GetTextMetrics(canvas.dc(), &tm);
  // Guards the test itself: the width has to force at least two breaks for the comparison to mean
  // anything.
  EXPECT_GE(lines, 3);
  EXPECT_EQ(height, lines * tm.tmHeight);
  // The measured width may shrink to the longest line, so this is a limit and not an equality.
  EXPECT_LE(r.right, width);
}

TEST(DrawText, AlignsAndClipsInTheRectangle) {
  Canvas canvas(200, 60);
  Selected font(canvas.dc(), Font("MS Sans Serif", -13));
  SetBkColor(canvas.dc(), PALETTEINDEX(2));
  SetTextColor(canvas.dc(), PALETTEINDEX(1));
  TEXTMETRIC tm{};
  GetTextMetrics(canvas.dc(), &tm);
  const SIZE size = Extent(canvas.dc(), "Value");
  RECT r{20, 10, 180, 50};
  // With DT_VCENTER the result runs from the top of the rectangle to the bottom of the text. With
  // a 16-pixel cell in the 40-pixel rectangle that is 12 + 16 = 28.
  EXPECT_EQ(DrawText(canvas.dc(), "Value", -1, &r, DT_RIGHT | DT_SINGLELINE | DT_VCENTER),
            (40 - tm.tmHeight) / 2 + tm.tmHeight);
  EXPECT_EQ(canvas.Box().right, 180);
  EXPECT_EQ(canvas.Box().left, 180 - size.cx);
  EXPECT_EQ(canvas.Box().top, 10 + (40 - tm.tmHeight) / 2);

  canvas.Clear(0);
  DrawText(canvas.dc(), "Value", -1, &r, DT_CENTER | DT_SINGLELINE | DT_BOTTOM);
  // The space left in the 160-pixel width is split in half, rounded down.
  EXPECT_EQ(canvas.Box().left, 20 + (160 - size.cx) / 2);
  EXPECT_EQ(canvas.Box().bottom, 50);

  canvas.Clear(0);
  // Ten pixels wide, less than the text needs, so the right edge shows whether clipping took
  // place.
  RECT narrow{20, 10, 30, 50};
  DrawText(canvas.dc(), "Value", -1, &narrow, DT_SINGLELINE);
  EXPECT_EQ(canvas.Box().right, 30);  // clipped to the rectangle
  canvas.Clear(0);
  DrawText(canvas.dc(), "Value", -1, &narrow, DT_SINGLELINE | DT_NOCLIP);
  // Without clipping the cell runs its full width past the rectangle.
  EXPECT_EQ(canvas.Box().right, 20 + size.cx);
  // The clip region is back as it was.
  RECT box{};
  GetClipBox(canvas.dc(), &box);
  // DrawText had to narrow the clip for the earlier call; the full canvas width shows that this
  // did not persist.
  EXPECT_EQ(box.right, 200);
}

// A path too wide for its rectangle keeps its last name, "..." standing for
// the end of what comes before it; one that fits, or no path, is drawn whole.
TEST(DrawText, PathEllipsisKeepsTheLastName) {
  // One canvas gets the path to be shortened, the other the expected text drawn plainly, and their
  // pictures must match.
  Canvas drawn(300, 30), expected(300, 30);
  for (Canvas* canvas : {&drawn, &expected}) SelectObject(canvas->dc(), Font("MS Sans Serif", -13));
  // Exactly the width of the shortened text, so one more kept character before the dots would not
  // fit.
  const int shortened = Extent(drawn.dc(), "/work/.../bin").cx;
  const struct {
    const char* text;
    // The second case is exactly as wide as its text and must stay whole. In the third, 20 pixels
    // are too few even for the last name, which is still kept in full. The fourth shows that the
    // cut may fall inside a name.
    int width;
    const char* shown;
  } kCases[] = {
      {"/work/main/build/ci-release/bin", shortened, "/work/.../bin"},
      {"/work/main/build/ci-release/bin", Extent(drawn.dc(), "/work/main/build/ci-release/bin").cx,
       "/work/main/build/ci-release/bin"},
      {"/a/b/a-folder-name-wider-than-all", 20, ".../a-folder-name-wider-than-all"},
      {"C:\\beam\\frames\\today", Extent(drawn.dc(), "C:\\b...\\today").cx, "C:\\b...\\today"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    drawn.Clear(0);
    expected.Clear(0);
    RECT r{10, 5, 10 + c.width, 25};
    // DT_NOCLIP lets the third case run past its rectangle, so that the whole name can be
    // compared.
    DrawText(drawn.dc(), c.text, -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_PATH_ELLIPSIS);
    DrawText(expected.dc(), c.shown, -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    EXPECT_EQ(drawn.Picture(), expected.Picture());
  }
}

}  // namespace
