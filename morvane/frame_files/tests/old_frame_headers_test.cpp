// The binary headers of earlier releases, built byte by byte at the offsets
// those releases wrote, and their conversion into the current header.
#include "morvane/frame_files/old_frame_headers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Where one release put its fields (offsets from the start of the header).
struct OldLayout {
  // Written at offset 0 as the header's version text; ConvertAny also picks the old header type by
  // it.
  const char* version;
  // Counted from the camera-special record at 630, unlike the offsets below, which count from the
  // start of the header.
  std::size_t special_pll;  // PLL inside the camera-special record
  std::size_t capture;      // the capture record
  // Also tells CaptureField which of its two offsets applies.
  bool per_input;           // 3.02: four values per camera input
  std::size_t interlaced;
  std::size_t m2;
  std::size_t quant;
  bool has_zone;
  // Zero can mean none because offset 0 holds the version text.
  std::size_t aperture;  // 0: none
  std::size_t flags;
  std::size_t comment;
  std::size_t exclude;
  std::size_t frame_number;
};

// In each row the four-byte frame number ends the header, so its offset plus 4 is the size of that
// release's struct: 1762 + 4 = 1766 here.
constexpr OldLayout k290{"m2.90", 139, 813, false, 1203, 1227, 1389, false, 0, 1489, 1505, 1761, 1762};
// The aperture record takes 53 bytes at 1489, where 2.90 had its flags, and moves the flags to
// 1542.
constexpr OldLayout k300{"m3.00", 139, 813, false, 1203, 1227, 1389, false, 1489, 1542, 1558, 1814, 1815};
// The four-byte zone at the end of the quant record moves the aperture and what follows it by 4.
constexpr OldLayout k301{"m3.01", 139, 813, false, 1203, 1227, 1389, true, 1493, 1546, 1562, 1818, 1819};
// Two more bytes in the camera-special record move the capture record from 813 to 815. The capture
// record itself is 92 bytes longer, so the interlaced field moves by 94, from 1203 to 1297.
constexpr OldLayout k302{"m3.02", 141, 815, true, 1297, 1321, 1483, true, 1587, 1640, 1656, 1912, 1913};

// A 2,048-byte header area written field by field, little-endian.
class OldHeader {
 public:
  // The area starts as zeros, so a field that a test does not write reads as zero or as an empty
  // text.
  explicit OldHeader(const OldLayout& layout) : layout_(layout), bytes_(kOldHeaderArea, 0) { Text(0, layout.version); }
  // The value is shifted as unsigned, lowest byte first, so the bytes do not depend on the host's
  // byte order: -12 becomes F4 FF FF FF.
  void I32(std::size_t at, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes_[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
  }
  // Goes through the double's bit pattern because the old offsets are packed and need not be
  // aligned for a double.
  void F64(std::size_t at, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i) bytes_[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  void Byte(std::size_t at, std::uint8_t value) { bytes_[at] = value; }
  // Writes no terminator. A shorter text is ended by the zeros already in the area, while one that
  // fills its field has none, which the last test relies on.
  void Text(std::size_t at, const std::string& text) { std::memcpy(&bytes_[at], text.data(), text.size()); }

  // Offsets of the capture record's single (or first-input) values.
  std::size_t CaptureField(std::size_t old_offset, std::size_t current_offset) const {
    // For CaptureSize.x, 3.00 gives 813 + 374 = 1187 and 3.02 gives 815 + 466 = 1281.
    return layout_.capture + (layout_.per_input ? current_offset : old_offset);
  }

  template <class Old>
  ZEVHeader Convert() const {
    Old old;
    // Takes just the part of the area that the release's header occupies, as the reader of real
    // files does.
    std::memcpy(old.bytes, bytes_.data(), sizeof old.bytes);
    ZEVHeader header;
    std::memset(&header, 0x5A, sizeof header);  // conversion starts from zero whatever was there
    ConvertOldHeader(&header, &old);
    return header;
  }
  ZEVHeader ConvertAny() const {
    // Comparing with a std::string compares the characters; two const char pointers would compare
    // addresses.
    if (layout_.version == std::string("m2.90")) return Convert<ZEVFileHeader290>();
    if (layout_.version == std::string("m3.00")) return Convert<ZEVFileHeader300>();
    if (layout_.version == std::string("m3.01")) return Convert<ZEVFileHeader301>();
    return Convert<ZEVFileHeader302>();
  }

  const OldLayout& layout() const { return layout_; }

 private:
  OldLayout layout_;
  std::vector<std::uint8_t> bytes_;
};

// Fills every field a release has with a value of its own.
OldHeader Filled(const OldLayout& layout) {
  OldHeader h(layout);
  h.I32(8, 2001), h.I32(12, 24), h.I32(16, 5);                             // Year, Day, Month
  h.Byte(20, 5), h.Byte(21, 9), h.Byte(22, 7), h.Byte(23, 3);              // min, hour, hund, sec
  h.Text(24, "Pulnix TM-745");                                             // CameraName
  h.Text(24 + 32, "C:\\Zentra\\cameras\\");                                // CAMPath
  h.Text(24 + 292, "A_CAMERA_FILE_NAME_OF_FORTY_CHARACTERS.CAM");          // CAMFile, 42 characters
  h.I32(24 + 552, 1);                                                      // Resolution
  h.Byte(24 + 564, 7);                                                     // FramesNotSize: any non-zero byte is true
  h.I32(24 + 569, -12);                                                    // PixelBits
  h.F64(24 + 573, 6.45);                                                   // PixelHScale
  h.F64(24 + 593, 0.8);                                                    // Gamma
  h.I32(626, 3);                                                           // PixelBitsFraction
  h.I32(630 + 2, 2), h.Byte(630 + 10, 1), h.Text(630 + 11 + 16, "1/125");  // TransferMode, Shutter, label 1
  // The second value is PLL[6], six four-byte entries after PLL[0]. HorizontalStart follows
  // directly at 28, so the first and last entries are both covered.
  h.I32(630 + layout.special_pll, 769), h.I32(630 + layout.special_pll + 24, 1024);
  h.I32(630 + layout.special_pll + 28, 112);                                   // HorizontalStart
  h.I32(630 + layout.special_pll + 40, 480);                                   // VerticalSize
  // Set so that the test can show the conversion dropping them. These are the two bytes by which
  // this record's PLL starts later in 3.02.
  if (layout.per_input) h.Byte(630 + 139, 1), h.Byte(630 + 140, 1);            // Integration, IntegrationPolarity
  h.I32(h.CaptureField(0, 0), 2);                                              // CaptureMethod
  h.Text(h.CaptureField(14, 18), "post.dat");                                  // PostFileName
  // From here on, some values are written that the conversion must not carry over: the input,
  // Results, ResultsFrames, Summing and Convolution. They differ from the expected results, so a
  // plain copy would fail the test.
  h.I32(h.CaptureField(282, 302), 2);                                          // CameraInput
  h.I32(h.CaptureField(317, 397), 9);                                          // IntegrateInterval
  h.I32(h.CaptureField(326, 418), 16);                                         // AverageFrames
  h.Byte(h.CaptureField(330, 422), 1);                                         // Results
  h.I32(h.CaptureField(331, 423), 8);                                          // ResultsFrames
  h.Byte(h.CaptureField(335, 427), 1);                                         // Summing
  h.I32(h.CaptureField(342, 434), 3);                                          // Convolution
  h.I32(h.CaptureField(374, 466), 320), h.I32(h.CaptureField(378, 470), 240);  // CaptureSize
  h.I32(h.CaptureField(386, 478), 12);                                         // MaxNumberFrames
  if (layout.per_input) {
    // Each input gets its own value, so swapped or repeated inputs show up. The entries are 4
    // bytes apart, or 8 for the doubles.
    for (int i = 0; i < 4; ++i) {
      h.I32(layout.capture + 306 + 4 * i, 10 + i);   // CameraShutter
      h.I32(layout.capture + 322 + 4 * i, 20 + i);   // CameraGain
      h.F64(layout.capture + 338 + 8 * i, 1.5 + i);  // CameraGainEffect
      h.I32(layout.capture + 370 + 4 * i, 256 + i);  // CameraBlack
      h.I32(layout.capture + 401 + 4 * i, 30 + i);   // VideoTriggerLevel
    }
  } else {
    // Shutter, gain and gain effect, then black level and trigger level below: one value each,
    // expected later at index 0 of the arrays.
    h.I32(layout.capture + 286, 10), h.I32(layout.capture + 290, 3), h.F64(layout.capture + 294, 1.5);
    h.I32(layout.capture + 302, 256), h.I32(layout.capture + 321, 30);
  }
  // The doubles directly follow a four-byte integer, so the record takes 24 bytes without padding:
  // 1203 + 24 = 1227, where M2 starts in the releases before 3.02.
  h.I32(layout.interlaced, 1), h.F64(layout.interlaced + 4, 2.5), h.F64(layout.interlaced + 12, 1e6);
  h.I32(layout.interlaced + 20, 4);
  h.Text(layout.m2, "HeNe"), h.F64(layout.m2 + 96, 632.8), h.F64(layout.m2 + 104, 500.0);
  h.Byte(layout.m2 + 117, 1), h.F64(layout.m2 + 126, 12.5), h.F64(layout.m2 + 154, 1.561);
  h.F64(layout.quant + 24, 250.0);                                    // Peak
  // The old header holds the peak location, and ZLocation below, as integers; the test compares
  // them with 12.0, 40.0 and -150.0.
  h.I32(layout.quant + 40, 12), h.I32(layout.quant + 44, 40);         // PeakLoc
  h.F64(layout.quant + 48, 160.5), h.F64(layout.quant + 56, 120.25);  // Centroid
  h.I32(layout.quant + 88, -150);                                     // ZLocation
  h.I32(layout.quant + 96, 7);                                        // WheelB
  if (layout.has_zone) h.I32(layout.quant + 100, 2);
  if (layout.aperture) {
    // The last double starts at 45 and ends at 53, the length of the aperture record.
    h.I32(layout.aperture, 3), h.F64(layout.aperture + 4, 16.0), h.F64(layout.aperture + 45, 2.0);
  }
  // The comment bit, 2, is left out on purpose, so that the conversion has to add it for the
  // comment written below.
  h.I32(layout.flags, 8);  // taken at the focal length
  h.I32(layout.flags + 4, 100), h.I32(layout.flags + 12, -1);
  h.Text(layout.comment, "first frame");
  // This and the frame number are non-zero because the conversion must leave both at zero.
  h.Byte(layout.exclude, 1);
  h.I32(layout.frame_number, 77);
  return h;
}

// One list of expectations serves the four releases, so a wrong offset in any of them fails under
// its version's trace.
TEST(OldFrameHeadersTest, EveryReleaseConvertsFieldByField) {
  for (const OldLayout* layout : {&k290, &k300, &k301, &k302}) {
    SCOPED_TRACE(layout->version);
    const ZEVHeader h = Filled(*layout).ConvertAny();
    EXPECT_STREQ(h.HeaderVersion, layout->version);
    // The unary plus passes gtest a plain value instead of a reference to the field; a byte-sized
    // field also becomes an int and prints as a number.
    EXPECT_EQ(+h.Date.Year, 2001u);
    EXPECT_EQ(+h.Date.Day, 24u);
    EXPECT_EQ(+h.Date.Month, 5u);
    EXPECT_EQ(+h.Time.ti_min, 5);
    EXPECT_EQ(+h.Time.ti_hour, 9);
    EXPECT_EQ(+h.Time.ti_hund, 7);
    EXPECT_EQ(+h.Time.ti_sec, 3);
    EXPECT_STREQ(h.Camera.CameraName, "Pulnix TM-745");
    EXPECT_STREQ(h.Camera.CAMPath, "C:\\Zentra\\cameras\\");
    EXPECT_STREQ(h.Camera.CAMFile, "A_CAMERA_FILE_NAME_OF_FORTY_CHARACTERS.CAM");  // whole
    EXPECT_EQ(+h.Camera.Resolution, 1);
    // Looks at the raw byte, as a test for true would not tell a stored 7 from a 1.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&h.Camera)[564], 1);  // a bool is stored as 1
    EXPECT_EQ(+h.Camera.PixelBits, -12);
    EXPECT_EQ(+h.Camera.PixelHScale, 6.45);
    EXPECT_EQ(+h.Camera.Gamma, 0.8);
    EXPECT_EQ(+h.PixelBitsFraction, 3);
    EXPECT_EQ(+h.CameraSpecial.TransferMode, 2);
    EXPECT_TRUE(h.CameraSpecial.Shutter);
    EXPECT_STREQ(h.CameraSpecial.ShutterLabels[1], "1/125");
    EXPECT_EQ(+h.CameraSpecial.PLL[0], 769);
    EXPECT_EQ(+h.CameraSpecial.PLL[6], 1024);
    EXPECT_EQ(+h.CameraSpecial.HorizontalStart, 112);
    EXPECT_EQ(+h.CameraSpecial.VerticalSize, 480);
    EXPECT_FALSE(h.CameraSpecial.Integration);  // also when 3.02 had it set
    EXPECT_FALSE(h.CameraSpecial.IntegrationPolarity);
    EXPECT_EQ(+h.Capture.CaptureMethod, 2);
    EXPECT_STREQ(h.Capture.PostFileName, "post.dat");
    // Two fields of the current header are filled from the one old interval.
    EXPECT_EQ(+h.Capture.Integration, 9);  // the old integrate interval
    EXPECT_EQ(+h.Capture.IntegrateInterval, 9);
    EXPECT_EQ(+h.Capture.CameraInput, 0);  // whatever the old input was
    const std::int32_t first_only[4] = {1, 0, 0, 0};
    // Compares the whole list: input 1 is on and the other three are off, although the old header
    // named input 2.
    EXPECT_EQ(std::memcmp(h.Capture.CameraInputList, first_only, sizeof first_only), 0);
    EXPECT_EQ(+h.Capture.AverageFrames, 16);
    EXPECT_FALSE(h.Capture.Results);
    // The old count of 8 is replaced by 1, not by zero.
    EXPECT_EQ(+h.Capture.ResultsFrames, 1);
    EXPECT_FALSE(h.Capture.Summing);
    EXPECT_EQ(+h.Capture.SummingFrames, 0);
    EXPECT_EQ(+h.Capture.Convolution, 0);
    EXPECT_EQ(+h.Capture.CaptureSize.x, 320);
    EXPECT_EQ(+h.Capture.CaptureSize.y, 240);
    EXPECT_EQ(+h.Capture.MaxNumberFrames, 12);
    EXPECT_EQ(+h.Interlaced, 1);
    EXPECT_EQ(+h.EnergyOfBeam, 2.5);
    EXPECT_EQ(+h.EnergyOfFrame, 1e6);
    EXPECT_EQ(+h.EnergyUnits, 4);
    EXPECT_STREQ(h.M2.LaserModel, "HeNe");
    EXPECT_EQ(+h.M2.WaveLength, 632.8);
    EXPECT_EQ(+h.M2.FocalLength, 500.0);
    EXPECT_TRUE(h.M2.KDisplay);
    EXPECT_EQ(+h.M2.Spacers, 12.5);
    // Filled writes nothing for this field, so zero here shows that the 0x5A pattern was cleared.
    EXPECT_EQ(+h.M2.ZLens, 0.0);
    EXPECT_EQ(+h.M2.Multiplier, 1.561);
    EXPECT_EQ(+h.Quant.Peak, 250.0);
    EXPECT_EQ(+h.Quant.PeakLoc.x, 12.0);
    EXPECT_EQ(+h.Quant.PeakLoc.y, 40.0);
    EXPECT_EQ(+h.Quant.Centroid.x, 160.5);
    EXPECT_EQ(+h.Quant.Centroid.y, 120.25);
    EXPECT_EQ(+h.Quant.ZLocation, -150.0);
    EXPECT_EQ(+h.Quant.WheelB, 7);
    EXPECT_EQ(+h.Quant.Zone, 0);  // 3.01 and 3.02 had 2
    EXPECT_EQ(+h.Flags, 8 | 2);   // the comment bit joins the others
    EXPECT_EQ(+h.AC, 100);
    EXPECT_EQ(+h.GC, -1);
    EXPECT_STREQ(h.CommentLine, "first frame");
    // The file had 1 here and 77 as its frame number; neither is taken over.
    EXPECT_FALSE(h.Exclude);
    EXPECT_EQ(+h.FrameNumber, 0);
  }
}

TEST(OldFrameHeadersTest, PerInputValuesGoToTheFirstInputUpTo301) {
  for (const OldLayout* layout : {&k290, &k300, &k301}) {
    SCOPED_TRACE(layout->version);
    const ZEVHeader h = Filled(*layout).ConvertAny();
    const std::int32_t gain[4] = {3, 0, 0, 0};
    // Covers the four entries at once, so a gain copied to the other inputs would fail too.
    EXPECT_EQ(std::memcmp(h.Capture.CameraGain, gain, sizeof gain), 0);
    EXPECT_EQ(+h.Capture.CameraShutter[0], 10);
    EXPECT_EQ(+h.Capture.CameraGainEffect[0], 1.5);
    EXPECT_EQ(+h.Capture.CameraGainEffect[1], 0.0);
    EXPECT_EQ(+h.Capture.CameraBlack[0], 256);
    EXPECT_EQ(+h.Capture.VideoTriggerLevel[0], 30);
    EXPECT_EQ(+h.Capture.VideoTriggerLevel[3], 0);
  }
  // In 3.02 each input keeps its own values, so nothing is gathered into the first one.
  const ZEVHeader h = Filled(k302).ConvertAny();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(+h.Capture.CameraShutter[i], 10 + i);
    EXPECT_EQ(+h.Capture.CameraGain[i], 20 + i);
    EXPECT_EQ(+h.Capture.CameraGainEffect[i], 1.5 + i);
    EXPECT_EQ(+h.Capture.CameraBlack[i], 256 + i);
    EXPECT_EQ(+h.Capture.VideoTriggerLevel[i], 30 + i);
  }
}

TEST(OldFrameHeadersTest, TheApertureComesFrom300On) {
  const ZEVHeader old = Filled(k290).ConvertAny();
  const ApertureStruct zero{};
  // Compares the record byte by byte; any 0x5A left from before the conversion would fail.
  EXPECT_EQ(std::memcmp(&old.Aperture, &zero, sizeof zero), 0);
  for (const OldLayout* layout : {&k300, &k301, &k302}) {
    SCOPED_TRACE(layout->version);
    const ZEVHeader h = Filled(*layout).ConvertAny();
    EXPECT_EQ(+h.Aperture.DrawShape, 3);
    EXPECT_EQ(+h.Aperture.CenterXLoc, 16.0);
    // The last field of the record, so a wrong offset near its end is noticed.
    EXPECT_EQ(+h.Aperture.AutoApertureMult, 2.0);
  }
}

TEST(OldFrameHeadersTest, TheCommentBitFollowsTheComment) {
  const struct {
    std::int32_t flags;
    const char* comment;
    std::int32_t expected;
  } kCases[] = {
      {0, "a comment", 2},
      {8, "", 8},           // no comment: flags as they were
      {2, "a comment", 2},  // already set: never turned into the generated-comment bit
      {2 | 4, "x", 2 | 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.flags);
    OldHeader h(k301);
    h.I32(k301.flags, c.flags);
    // An empty text writes nothing and leaves the zeros, which the conversion takes as no comment.
    h.Text(k301.comment, c.comment);
    EXPECT_EQ(+h.ConvertAny().Flags, c.expected);
  }
}

TEST(OldFrameHeadersTest, TextsWithoutTerminatorAreCutToTheirField) {
  OldHeader h(k300);
  // The 32 characters reach up to CAMPath at offset 56, so no terminator lies inside the field.
  // One character has to give way to it, and 31 remain.
  h.Text(24, std::string(32, 'N'));  // CameraName fills its field
  // Likewise 256 characters run from 1558 up to the exclude byte at 1814, and 255 remain.
  h.Text(k300.comment, std::string(256, 'c'));
  const ZEVHeader converted = h.ConvertAny();
  EXPECT_EQ(std::string(converted.Camera.CameraName), std::string(31, 'N'));
  EXPECT_EQ(std::string(converted.CommentLine), std::string(255, 'c'));
}

}  // namespace
