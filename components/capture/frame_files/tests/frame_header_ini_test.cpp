// The header as INI text: the exact text of one header, the round trip of
// every keyed field, the truncated integers and the notes rules.
#include "components/capture/frame_files/frame_header_ini.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/vcl/date_time.h"
#include "platform/vcl/exceptions.h"

namespace {

namespace cap = components::capture;
using components::display::VCLHeader;

// The values are picked to strain the text form: a negative depth, fractions in fields written as
// integers, numbers that need an exponent, and a note with a quoted space.
VCLHeader Fixed() {
  VCLHeader h;
  std::strcpy(h.Version, "f3.00");
  h.DateTime = vcl::EncodeDate(1999, 12, 25) + vcl::EncodeTime(13, 45, 30, 500);
  h.Height = 480;
  h.Width = 640;
  h.PixelBits = -12;
  h.PixelHScale = 6.7;
  h.PixelVScale = 0.000001;
  h.Results.Peak.Value = 4095;
  // Written without its fraction, toward zero: 2.7 becomes 2 and the -2.7 below becomes -2, not
  // -3.
  h.Results.PeakLocX.Value = 2.7;
  h.Results.PeakLocY.Value = -2.7;
  h.Results.WheelA.Value = 3;
  h.Results.FilterA.Value = 1.9;
  h.Results.CentroidX.Value = 320.25;
  h.Aperture.Major = 1e20;
  // Appears in the text as decimal 24.
  h.Flags = 0x18;
  h.Exclude = true;
  std::strcpy(h.Notes, "a,\"b c\"");
  return h;
}

// Compares the complete text, so key order, CRLF line ends, number format and the closing blank
// line are all fixed by it. A new key in the writer has to be added here at its place.
TEST(FrameHeaderIni, OneHeaderGivesThisText) {
  const std::string text = cap::WriteFrameHeaderIni(Fixed());
  const std::string expected =
      "[Header]\r\nVersion=f3.00\r\nDateTime=12/25/1999 13:45:30.500\r\nHeight=480\r\nWidth=640\r\n"
      "PixelBits=-12\r\nCaptureResolution=0\r\nPixelHScale=6.7\r\nPixelVScale=1E-6\r\nInterlaced=0\r\n"
      "FrameTotal=0\r\nApertureTotal=0\r\nApertureFrac=0\r\nPeak=4095\r\nValley=0\r\nPeakLocX=2\r\n"
      "PeakLocY=-2\r\nCentroidX=320.25\r\nCentroidY=0\r\nBeamWidthX=0\r\nBeamWidthY=0\r\nDiameter=0\r\n"
      "ZLocation=0\r\nWheelA=3\r\nFilterA=1\r\nWheelB=0\r\nFilterB=0\r\nFilter=0\r\nDivergenceX=0\r\n"
      "DivergenceY=0\r\nEffectivePower=0\r\nFractionalPower=0\r\nCrossSectionalArea=0\r\n"
      "EffectiveIrradiationArea=0\r\nEffectiveAveragePower=0\r\nFlatnessFactor=0\r\nBeamUniformity=0\r\n"
      "PlateauUniformity=0\r\nEdgeSteepness=0\r\nMin=0\r\nMax=0\r\nFlagPass=0\r\nFlagFail=0\r\n"
      "FlagFrameTotal=0\r\nFlagBeamWidthX=0\r\nFlagBeamWidthY=0\r\nFlagDivergenceX=0\r\nFlagDivergenceY=0\r\n"
      "FlagEffectiveArea=0\r\nCenterXLoc=0\r\nCenterYLoc=0\r\nMajor=1E20\r\nMinor=0\r\nNotes0=a\r\n"
      "Notes1=b c\r\nFlags=24\r\nAC=0\r\nRS=0\r\nMean=0\r\nDeviation=0\r\nExclude=1\r\n\r\n";
  EXPECT_EQ(text, expected);
}

TEST(FrameHeaderIni, KeyedFieldsComeBackAndUnkeyedOnesStayZero) {
  VCLHeader h = Fixed();
  // Set only to show that a field without a key is lost on the way and comes back as 0.
  h.Results.ValleyLocX.Value = 5;  // unkeyed
  h.StoreNumber = 7;
  h.Results.Peak.Text = "4095 counts";
  VCLHeader back;
  cap::ReadIniFrameHeader(back, cap::WriteFrameHeaderIni(h));
  EXPECT_STREQ(back.Version, "");  // left to the caller
  // The tolerance is in days, about 0.09 ms, finer than the milliseconds the text keeps.
  EXPECT_NEAR(back.DateTime, h.DateTime, 1e-9);
  EXPECT_EQ(back.Height, 480);
  EXPECT_EQ(back.PixelBits, -12);
  // Exact equality is meant: the shortened text 1E-6 must read back as the same double.
  EXPECT_EQ(back.PixelVScale, 0.000001);
  EXPECT_EQ(back.Results.PeakLocX.Value, 2);
  EXPECT_EQ(back.Results.PeakLocY.Value, -2);
  EXPECT_EQ(back.Results.FilterA.Value, 1);
  EXPECT_EQ(back.Results.CentroidX.Value, 320.25);
  EXPECT_EQ(back.Aperture.Major, 1e20);
  EXPECT_EQ(back.Flags, 0x18);
  EXPECT_TRUE(back.Exclude);
  EXPECT_STREQ(back.Notes, "a,\"b c\"");
  EXPECT_EQ(back.Results.ValleyLocX.Value, 0);
  EXPECT_EQ(back.StoreNumber, 0);
  EXPECT_EQ(back.Results.Peak.Text, "");
}

// A space outside quotes separates notes just as a comma does, so "a b" returns as "a,b". In
// "a,,b" the empty second note ends the reading, and only "a" comes back.
TEST(FrameHeaderIni, NotesAreSplitAndJoinedByTheCommaRules) {
  const struct {
    const char* notes;
    const char* back;
  } cases[] = {{"a,b", "a,b"}, {"a b", "a,b"}, {"a,,b", "a"}, {"", ""}, {"\"x y\"", "\"x y\""}};
  for (const auto& c : cases) {
    VCLHeader h;
    std::strcpy(h.Notes, c.notes);
    const std::string text = cap::WriteFrameHeaderIni(h);
    VCLHeader back;
    cap::ReadIniFrameHeader(back, text);
    EXPECT_STREQ(back.Notes, c.back) << c.notes;
    // Empty notes write no key at all, not an empty Notes0.
    if (!*c.notes) {
      EXPECT_EQ(text.find("Notes"), std::string::npos);
    }
  }
  VCLHeader gap;
  // Notes1 is missing, so reading stops before Notes2. Exclude=yes does not count as set.
  cap::ReadIniFrameHeader(gap, "[Header]\r\nNotes0=x\r\nNotes2=y\r\nExclude=yes\r\nflags=0x20\r\n");
  EXPECT_STREQ(gap.Notes, "x");
  EXPECT_FALSE(gap.Exclude);
  EXPECT_EQ(gap.Flags, 0x20);  // keys without regard to case, hexadecimal values

  std::string lots = "[Header]\r\n";
  // Joined with commas these would make 300 * 9 - 1 = 2,699 characters; the reader has to stop at
  // 1,000.
  for (int i = 0; i < 300; ++i) lots += "Notes" + std::to_string(i) + "=abcdefgh\r\n";
  VCLHeader cut;
  cap::ReadIniFrameHeader(cut, lots);
  EXPECT_EQ(std::strlen(cut.Notes), 1000u);
}

// A date that is present but unreadable throws; the header texts above without any DateTime are
// read without complaint.
TEST(FrameHeaderIni, AnUnreadableDateIsAnError) {
  VCLHeader h;
  EXPECT_THROW(cap::ReadIniFrameHeader(h, "[Header]\r\nDateTime=yesterday\r\n"), vcl::EConvertError);
}

}  // namespace
