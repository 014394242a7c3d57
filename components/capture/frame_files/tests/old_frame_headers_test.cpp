// The older headers, each from a record built byte by byte.
#include "components/capture/frame_files/old_frame_headers.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vcl/date_time.h"
#include "platform/vcl/exceptions.h"

namespace {

namespace cap = components::capture;
using components::display::VCLHeader;

// A zeroed 2,048-byte record whose Put calls can be chained. The span points into the block's own
// vector, so the block must outlive it; a temporary block lasts until the end of the call it is
// passed to.
struct Block {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(2048, 0);
  template <class T>
  Block& Put(std::size_t at, T v) {
    std::memcpy(bytes.data() + at, &v, sizeof v);
    return *this;
  }
  cap::OldHeaderBlock span() const { return cap::OldHeaderBlock(bytes.data(), 2048); }
};

// Each version is given flags at its own offset. The stored 0x100 gains the complete bit and
// becomes 0x110, and AC is taken from four bytes further on.
TEST(OldFrameHeaders, MorvaneRecordsTakeTheirFlagsFromTheirOwnOffsets) {
  VCLHeader m290;
  cap::ConvertHeaderM290(m290, Block().Put<std::int32_t>(1489, 0x100).Put<std::int32_t>(1493, 5).span());
  EXPECT_EQ(m290.Flags, 0x110);
  EXPECT_EQ(m290.AC, 5);

  VCLHeader m301;
  Block b301;
  // The value at 1542 is a decoy: that is where m3.00 keeps its flags, so reading the wrong offset
  // would bring 0x7777 into the result.
  b301.Put<std::int32_t>(1546, 2).Put<std::int32_t>(1542, 0x7777);  // aperture bytes before
  cap::ConvertHeaderM301(m301, b301.span());
  EXPECT_EQ(m301.Flags, 0x12);

  VCLHeader m300;
  Block b300;
  b300.Put<std::int32_t>(1429, 12).Put<std::int32_t>(1433, 34).Put<std::int32_t>(1187, 640);
  b300.Put<std::int32_t>(1191, 480).Put<double>(1413, 4000.5).Put<std::int32_t>(593, 10);
  cap::ConvertHeaderM300(m300, b300.span());
  EXPECT_EQ(m300.Results.PeakLocX.Value, 12.0);
  EXPECT_EQ(m300.Results.PeakLocY.Value, 34.0);
  EXPECT_EQ(m300.Width, 640);
  EXPECT_EQ(m300.Height, 480);
  EXPECT_EQ(m300.Results.Peak.Value, 4000.5);
  EXPECT_EQ(m300.PixelBits, 10);
  // The m-record converter does not touch the date.
  EXPECT_EQ(m300.DateTime, 0);
}

TEST(OldFrameHeaders, VRecordsSignExtendAndSetTheCompleteBit) {
  VCLHeader v080;
  // As a signed 16-bit number 0xFFFE is -2; without sign extension the height would be 65534.
  cap::ConvertHeaderV080(v080, Block().Put<std::uint16_t>(580, 0xFFFE).Put<std::int16_t>(578, 64).span());
  EXPECT_EQ(v080.Height, -2);
  EXPECT_EQ(v080.Width, 64);
  EXPECT_EQ(v080.Flags, 0x10);

  VCLHeader v100;
  cap::ConvertHeaderV100(v100, Block().Put<std::int32_t>(1218, 320).Put<std::int32_t>(1258, 1).span());
  EXPECT_EQ(v100.Width, 320);
  EXPECT_EQ(v100.Flags, 0x11);

  VCLHeader v250;
  Block b250;
  // The extra 0x10000 must be masked off to leave the year 2001. The day stands at 12, before the
  // month at 16.
  b250.Put<std::uint32_t>(8, 0x10000 + 2001).Put<std::uint32_t>(12, 3).Put<std::uint32_t>(16, 4);
  b250.bytes[21] = 13;
  b250.bytes[20] = 45;
  b250.bytes[23] = 30;
  b250.bytes[22] = 50;
  // Goes through the overload that cuts the 2,048-byte block down to the record's 1,499 bytes.
  cap::ConvertHeaderV250(v250, b250.span());
  EXPECT_NEAR(v250.DateTime, vcl::EncodeDate(2001, 4, 3) + vcl::EncodeTime(13, 45, 30, 500), 1e-9);
}

// Runs both halves of the INI route, text to record and record to header, so an offset changed on
// one side only shows up here.
TEST(OldFrameHeaders, TheOlderIniDateReadsTwoDigitsOfEachNumber) {
  const struct {
    const char* date;
    int year, month, day;
  } cases[] = {{"12/25/99", 99, 12, 25}, {"12/25/1999", 19, 12, 25}, {"1/2/3", 3, 1, 2}};
  for (const auto& c : cases) {
    cap::VFileHeader250 record;
    cap::ReadOldIniHeader(record, std::string("[Header]\r\nDate=") + c.date +
                                      "\r\nTime=13:45:30.50\r\nFlags=1\r\n[Capture]\r\nCaptureSize=64,48\r\n"
                                      "[Camera]\r\nPixelBits=12\r\n");
    VCLHeader h;
    cap::ConvertHeaderV250(h, std::span<const std::uint8_t, 1499>(record.bytes));
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0, ms = 0;
    vcl::DecodeDate(h.DateTime, y, m, d);
    vcl::DecodeTime(h.DateTime, hh, mm, ss, ms);
    EXPECT_EQ(y, c.year) << c.date;
    EXPECT_EQ(m, c.month) << c.date;
    EXPECT_EQ(d, c.day) << c.date;
    // Packs the time into one number: 13 hours, 45 minutes, 30 seconds and 500 ms make 134530500,
    // the ".50" being hundredths.
    EXPECT_EQ(hh * 10000000 + mm * 100000 + ss * 1000 + ms, 134530500) << c.date;
    EXPECT_EQ(h.Width, 64);
    EXPECT_EQ(h.Height, 48);
    EXPECT_EQ(h.PixelBits, 12);
    EXPECT_EQ(h.Flags, 0x11);
  }
  // Without a date, year, month and day stay 0. Reading the text succeeds; the error comes from
  // the conversion, which encodes the date before the time.
  cap::VFileHeader250 undated;
  cap::ReadOldIniHeader(undated, "[Header]\r\nTime=13:45:30.50\r\n");
  VCLHeader h;
  try {
    cap::ConvertHeaderV250(h, std::span<const std::uint8_t, 1499>(undated.bytes));
    ADD_FAILURE();
  } catch (const vcl::EConvertError& e) {
    EXPECT_STREQ(e.what(), "Invalid argument to date encode");
  }
}

TEST(OldFrameHeaders, AnImageGivesEveryFieldButTheTexts) {
  VCLHeader h;
  h.Height = 3;
  h.Flags = 0x10;
  h.StoreNumber = 9;
  std::strcpy(h.VersionCopy, "y2.90");
  h.Results.Peak.Value = 1.5;
  h.Results.Peak.Text = "1.5 mW";
  const auto image = components::display::SaveHeaderImage(h);
  EXPECT_EQ(image.size(), 2096u);
  std::int32_t flags = 0, store = 0;
  // Fixed positions in the image: flags at 2044, store number at 2076 and version copy at 2084.
  std::memcpy(&flags, image.data() + 2044, 4);
  std::memcpy(&store, image.data() + 2076, 4);
  EXPECT_EQ(flags, 0x10);
  EXPECT_EQ(store, 9);
  // Six bytes, so the terminating zero is compared too.
  EXPECT_EQ(std::memcmp(image.data() + 2084, "y2.90", 6), 0);
  VCLHeader back;
  cap::CopyFileHeader(back, image);
  EXPECT_EQ(back.Height, 3);
  EXPECT_EQ(back.StoreNumber, 9);
  EXPECT_EQ(back.Results.Peak.Value, 1.5);
  // The number 1.5 travels with the image, its text "1.5 mW" does not.
  EXPECT_EQ(back.Results.Peak.Text, "");
}

}  // namespace
