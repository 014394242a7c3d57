// The header image: every member at its fixed offset, and an image read back
// with its texts empty and its texts always ending.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "components/display/frame/vcl_header.h"

namespace components::display {
namespace {

// Copies the bytes out instead of casting the pointer, because members after Circular sit at
// unaligned offsets such as 441. The type the caller names sets how many bytes are read.
template <class T>
T At(const VCLHeaderImage& image, std::size_t offset) {
  T value;
  std::memcpy(&value, image.data() + offset, sizeof value);
  return value;
}

// Walks the records in offset order and expects each to start where the last one ended, so a wrong
// offset in either entry table shows as a gap or an overlap.
TEST(ResultsRecord, EntriesTileTheRecordIn889Bytes) {
  struct Span {
    // Ordering looks at the offset alone, so two entries with the same offset collapse into one
    // and the count of 47 below fails.
    std::size_t offset, size;
    bool operator<(const Span& o) const { return offset < o.offset; }
  };
  std::set<Span> spans{{kResultsFrameNumberOffset, 4}, {kResultsCircularOffset, 1}};
  for (const auto& e : kDoubleEntries) spans.insert({e.Offset, kDoubleStructImageSize});
  for (const auto& e : kIntEntries) spans.insert({e.Offset, kIntStructImageSize});
  ASSERT_EQ(spans.size(), 47u);
  std::size_t next = 0;
  // FrameNumber takes 4 bytes from offset 0, so the next record must start at 4, which is
  // FrameTotal at byte 56 of the header image.
  for (const Span& s : spans) {
    EXPECT_EQ(s.offset, next) << "gap or overlap before offset " << s.offset;
    next = s.offset + s.size;
  }
  // The record begins at header byte 52, so its 889 bytes end at 941, where FlagPass is stored.
  EXPECT_EQ(next, kResultsImageSize);
}

// Reads the image at literal offsets, not through the constants the code uses, so an edit to a
// shared constant cannot move both sides at once.
TEST(HeaderImage, MembersLandAtTheirOffsets) {
  VCLHeader h;
  std::memcpy(h.Version, "f3.00", 6);
  h.DateTime = 46000.25;
  h.Height = 480;
  h.Width = 640;
  h.PixelBits = -12;
  h.CaptureResolution = 2;
  h.PixelHScale = 9.9;
  h.PixelVScale = 8.8;
  h.Interlaced = 1;
  h.Results.FrameNumber = 17;
  h.Results.FrameTotal.Value = 1.5;
  // Set to show that text is dropped: the slot at 72 stays zero and the text reads back empty.
  h.Results.FrameTotal.Text = "not stored";
  h.Results.PeakLocX.Value = 300;
  h.Results.ZLocation.Value = -12.5;
  h.Results.WheelA.Value = 4;
  h.Results.WheelA.WorldValue = 5;
  h.Results.Circular = true;
  h.Results.Rotation.Value = 0.75;
  h.Results.DivergenceY.Value = 2.5;
  h.Results.BloomingBottom.WorldValue = 6.5;
  h.FlagPass = 1;
  h.FlagEffectiveArea = 8;
  h.Aperture = {2, 320.5, 240.5, 100, 50, 0.5};
  std::strcpy(h.Notes, "hello");
  h.Flags = kFlagComplete | kFlagIBP;
  h.AC = 256;
  h.RS = 3;
  h.Mean = 1.25;
  h.Deviation = 0.5;
  h.Exclude = true;
  h.StoreNumber = 9;
  h.CameraInput = 2;
  // Differs from Version in its first letter, so mixing up the two fields would show.
  std::memcpy(h.VersionCopy, "y3.00", 6);

  const VCLHeaderImage image = SaveHeaderImage(h);
  EXPECT_EQ(std::memcmp(image.data(), "f3.00\0\0\0", 8), 0);
  EXPECT_EQ(At<double>(image, 8), 46000.25);
  EXPECT_EQ(At<std::int32_t>(image, 16), 480);
  EXPECT_EQ(At<std::int32_t>(image, 20), 640);
  EXPECT_EQ(At<std::int32_t>(image, 24), -12);
  EXPECT_EQ(At<std::int32_t>(image, 28), 2);
  EXPECT_EQ(At<double>(image, 32), 9.9);
  EXPECT_EQ(At<double>(image, 40), 8.8);
  EXPECT_EQ(At<std::int32_t>(image, 48), 1);
  EXPECT_EQ(At<std::int32_t>(image, 52), 17);
  EXPECT_EQ(At<double>(image, 56), 1.5);        // FrameTotal
  EXPECT_EQ(At<std::uint32_t>(image, 72), 0u);  // its text slot
  EXPECT_EQ(At<double>(image, 136), 300);       // PeakLocX
  EXPECT_EQ(At<double>(image, 336), -12.5);     // ZLocation
  EXPECT_EQ(At<std::int32_t>(image, 356), 4);   // WheelA
  EXPECT_EQ(At<std::int32_t>(image, 360), 5);
  // One byte only, which is why Rotation follows at 441.
  EXPECT_EQ(image[440], 1);                    // Circular
  EXPECT_EQ(At<double>(image, 441), 0.75);     // Rotation
  EXPECT_EQ(At<double>(image, 881), 2.5);      // DivergenceY
  EXPECT_EQ(At<double>(image, 921 + 8), 6.5);  // BloomingBottom's world value
  EXPECT_EQ(At<std::int32_t>(image, 941), 1);
  EXPECT_EQ(At<std::int32_t>(image, 969), 8);
  EXPECT_EQ(At<std::int32_t>(image, 973), 2);
  EXPECT_EQ(At<double>(image, 977), 320.5);
  EXPECT_EQ(At<double>(image, 985), 240.5);
  EXPECT_EQ(At<double>(image, 993), 100);
  EXPECT_EQ(At<double>(image, 1001), 50);
  EXPECT_EQ(At<double>(image, 1009), 0.5);
  // Six bytes take in the ending NUL as well as the five letters.
  EXPECT_EQ(std::memcmp(image.data() + 1017, "hello", 6), 0);
  EXPECT_EQ(At<std::int32_t>(image, 2044), kFlagComplete | kFlagIBP);
  EXPECT_EQ(At<std::int32_t>(image, 2048), 256);
  EXPECT_EQ(At<std::int32_t>(image, 2052), 3);
  EXPECT_EQ(At<double>(image, 2056), 1.25);
  EXPECT_EQ(At<double>(image, 2064), 0.5);
  EXPECT_EQ(image[2072], 1);
  EXPECT_EQ(At<std::int32_t>(image, 2076), 9);
  EXPECT_EQ(At<std::int32_t>(image, 2080), 2);
  EXPECT_EQ(std::memcmp(image.data() + 2084, "y3.00", 6), 0);
  // Notes ends at 1017 + 1024 = 2041 and Flags starts at 2044; Exclude's single byte leaves three
  // before StoreNumber; VersionCopy ends at 2092. The bytes between must not carry leftovers from
  // memory.
  for (std::size_t padding : {2041u, 2042u, 2043u, 2073u, 2074u, 2075u, 2092u, 2095u}) EXPECT_EQ(image[padding], 0);

  const VCLHeader back = LoadHeaderImage(image);
  // Comparing images covers all stored members at once, and works although FrameTotal's text is
  // gone, since no text reaches the image.
  EXPECT_EQ(SaveHeaderImage(back), image);
  EXPECT_EQ(back.Results.FrameTotal.Text, "");
  EXPECT_EQ(back.Results.Rotation.Value, 0.75);
  EXPECT_TRUE(back.Results.Circular);
  EXPECT_STREQ(back.Notes, "hello");
}

// Images come from files: texts without their end are cut, not overrun.
TEST(HeaderImage, UnterminatedTextsAreCutAtTheirLastByte) {
  VCLHeaderImage image;
  // With no zero byte in the image, only the loader's own terminators can end the texts: 8 bytes
  // leave 7 characters and 1024 leave 1023.
  image.fill('x');
  const VCLHeader h = LoadHeaderImage(image);
  EXPECT_EQ(std::strlen(h.Version), 7u);
  EXPECT_EQ(std::strlen(h.Notes), 1023u);
  // The stored byte is 'x', not 1; a nonzero value is enough to read as true.
  EXPECT_TRUE(h.Exclude);
}

}  // namespace
}  // namespace components::display
