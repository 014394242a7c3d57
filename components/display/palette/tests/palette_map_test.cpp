// The palette map: palette files in and out byte for byte, the text lines
// applied to the record, the shared palette object and the dark switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "components/display/palette/palette_map.h"
#include "testing/file_bytes.h"
#include "testing/temp_dir.h"

namespace components::display {
namespace {

class PaletteMapTest : public ::testing::Test {
 protected:
  // A palette file whose entry i is (i, 255 - i, i / 2), flags i % 8 and a
  // reserved word of its own: nothing of it is the component's doing.
  std::string WriteSample() {
    std::string bytes(1032, '\0');
    bytes[0] = 0x00, bytes[1] = 0x03, bytes[2] = 0x00, bytes[3] = 0x01;
    for (int i = 0; i < 256; ++i) {
      bytes[4 + 4 * i] = static_cast<char>(i);
      bytes[5 + 4 * i] = static_cast<char>(255 - i);
      bytes[6 + 4 * i] = static_cast<char>(i / 2);
      bytes[7 + 4 * i] = static_cast<char>(i % 8);
    }
    bytes[1028] = 0x12, bytes[1031] = 0x34;
    const std::string path = (dir_ / "sample.pal").string();
    testing_kit::WriteBytes(path, bytes);
    return path;
  }

  testing_kit::TempDir dir_;
  TPaletteMap map_{nullptr};
};

TEST_F(PaletteMapTest, LoadThenSaveGivesTheFileBackByteForByte) {
  const std::string path = WriteSample();
  ASSERT_NE(map_.LoadPalette(path), nullptr);
  ASSERT_EQ(map_.Items().Count(), 256);
  EXPECT_EQ(map_.Items()[141], "141 141 114 70");
  EXPECT_EQ(map_.Items()[0], "0 0 255 0");
  map_.SavePalette((dir_ / "copy.pal").string());
  EXPECT_EQ(testing_kit::ReadBytes((dir_ / "copy.pal").string()), testing_kit::ReadBytes(path));
  EXPECT_FALSE(map_.Visible());
}

TEST_F(PaletteMapTest, AMissingFileLeavesNoLinesAndTheRecordAsItWas) {
  map_.LoadPalette(WriteSample());
  EXPECT_EQ(map_.LoadPalette((dir_ / "none.pal").string()), nullptr);
  EXPECT_EQ(map_.Items().Count(), 0);
  EXPECT_EQ(map_.MakeColor(141), 141 + 256 * 114 + 65536 * 70);
}

TEST_F(PaletteMapTest, AShortFileOverwritesOnlyWhatItHolds) {
  map_.LoadPalette(WriteSample());
  testing_kit::WriteBytes((dir_ / "short.pal").string(), std::string("\x00\x03\x00\x01\x09\x08\x07\x00", 8));
  ASSERT_NE(map_.LoadPalette((dir_ / "short.pal").string()), nullptr);
  EXPECT_EQ(map_.Items()[0], "0 9 8 7");
  EXPECT_EQ(map_.Items()[1], "1 1 254 0");
}

TEST_F(PaletteMapTest, TextLinesSetTheRecordByTheirLowBytes) {
  map_.LoadPalette(WriteSample());
  const struct {
    std::string line;
    int entry;
    vcl::TColor colour;
  } cases[] = {
      {"11 300 -1 12.9", 11, 44 + 256 * 255 + 65536 * 12},
      {"  20   1 2", 20, 1 + 256 * 2},  // a missing number reads 0
      {"21 red 5 5", 21, 0},            // so does one that is no number
      {"22 1e300 nan -256", 22, 0},     // and what has no low byte
      {"255 1 1 1", 255, 1 + 256 + 65536},
      {std::string(300, ' ') + "30 9 9 9", 30, 30 + 256 * 225 + 65536 * 15},  // past the buffer: unchanged
  };
  for (const auto& c : cases) map_.Items().Put(c.entry, c.line);
  map_.Items().Add("256 7 7 7");  // outside the record: ignored
  map_.Items().Add("-3 7 7 7");
  LogPal* record = map_.GetLogPalette();
  for (const auto& c : cases) EXPECT_EQ(map_.MakeColor(c.entry), c.colour) << c.line;
  EXPECT_EQ(record->palVersion, 0x300);
  EXPECT_EQ(record->palNumEntries, 256);
  EXPECT_EQ(record->palPalEntry[11].peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(record->Reserved, 0x34000012u);
  EXPECT_EQ(map_.GetPaletteColor(0), 44 + 256 * 255 + 65536 * 12);
}

TEST_F(PaletteMapTest, ThePaletteObjectLivesWhileItHasUsers) {
  map_.LoadPalette(WriteSample());
  HPALETTE first = map_.GetAPalette();
  HPALETTE second = map_.GetAPalette();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(map_.UseCount(), 2);
  map_.ReturnPalette(first);
  EXPECT_TRUE(map_.HasPaletteObject());
  map_.ReturnPalette(nullptr);  // not its own: no use less, and still users
  EXPECT_TRUE(map_.HasPaletteObject());
  map_.ReturnPalette(first);
  EXPECT_FALSE(map_.HasPaletteObject());
  EXPECT_EQ(map_.UseCount(), 0);

  PALETTEENTRY entry{};
  map_.GetAPalette();
  map_.GetAPalette();
  ASSERT_EQ(GetPaletteEntries(map_.GetAPalette(), 139, 1, &entry), 1u);
  EXPECT_EQ(entry.peRed, 139);
  map_.FreePalette();
  EXPECT_FALSE(map_.HasPaletteObject());
  EXPECT_EQ(map_.UseCount(), 0);
}

TEST_F(PaletteMapTest, AColourPropertyCreatesThePaletteAndCountsOneUse) {
  map_.LoadPalette(WriteSample());
  EXPECT_EQ(map_.GridColor(), 155 + 256 * 100 + 65536 * 77);
  EXPECT_TRUE(map_.HasPaletteObject());
  EXPECT_EQ(map_.UseCount(), 1);
  EXPECT_EQ(map_.Aperture2D(), 143 + 256 * 112 + 65536 * 71);
  EXPECT_EQ(map_.UseCount(), 1);
  EXPECT_EQ(map_.GetPaletteEntries(), 128);
}

TEST_F(PaletteMapTest, TheDarkSwitchesSwapLine11ForLightGrey) {
  map_.LoadPalette(WriteSample());
  map_.SetDark2DBackground(false);  // already off: nothing
  EXPECT_EQ(map_.Items()[11], "11 11 244 5");
  map_.SetDark2DBackground(true);  // nothing saved yet: an empty line
  EXPECT_EQ(map_.Items()[11], "");
  map_.SetDark2DBackground(false);
  EXPECT_EQ(map_.Items()[11], "11 192 192 192");
  map_.FreePalette();
  EXPECT_EQ(map_.GetPaletteColor(0), 192 + 256 * 192 + 65536 * 192);
  map_.SetDark2DBackground(true);
  EXPECT_EQ(map_.Items()[11], "");

  map_.LoadPalette(WriteSample());  // the flags stay: 2-D on
  map_.SetDark3DBackground(true);   // 2-D off first (line saved, grey in), then the saved line back
  EXPECT_TRUE(map_.Dark3DBackground());
  EXPECT_FALSE(map_.Dark2DBackground());
  EXPECT_EQ(map_.Items()[11], "11 11 244 5");
}

TEST_F(PaletteMapTest, TheLinesAreWrittenAsText) {
  map_.LoadPalette(WriteSample());
  map_.SaveToFile((dir_ / "lines.txt").string());
  const std::string text = testing_kit::ReadBytes((dir_ / "lines.txt").string());
  EXPECT_EQ(text.substr(0, 20), "0 0 255 0\r\n1 1 254 0");
  EXPECT_EQ(text.size(), text.find("255 255 0 127\r\n") + 15);
}

}  // namespace
}  // namespace components::display
