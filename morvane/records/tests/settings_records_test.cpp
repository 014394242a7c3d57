// The built-in settings records, checked byte for byte against the defaults and
// offsets of their layouts: every listed field at its offset, every other byte
// zero (empty texts are all-zero arrays).
#include "morvane/records/settings_records.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Value = std::variant<std::int32_t, double, bool, std::string, POINT>;

// One expected field. The type held in value decides how many bytes are written and compared, so
// it must match the field: 13.0 gives eight bytes, 13 gives four, true gives one. Texts are
// spelled as std::string because a bare literal may turn into a bool instead.
struct Default {
  // Used just to name the field in a failure message; the offset alone decides where the bytes go.
  const char* field;
  // Written as a number and not taken from offsetof, so a field that moves in the record makes the
  // test fail instead of moving the expectation along with it.
  std::size_t offset;
  Value value;
};

// The record as it must be: zeros, with each listed value written at its offset.
std::vector<unsigned char> ExpectedImage(std::size_t size, const std::vector<Default>& defaults) {
  // Starting from zeros makes each byte that no entry covers an expectation too: unlisted fields,
  // empty texts and the unused tail of a text must all be zero. Each offset plus the size of its
  // value must stay within size, since the writes below do not check it.
  std::vector<unsigned char> image(size, 0);
  for (const Default& d : defaults) {
    // The lambda is compiled once for each type the variant can hold, and the if constexpr
    // branches leave just the matching write in each version.
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // Just the characters are written. The terminator and the rest of the field come from
          // the zeros already there, so "None" at offset 11 leaves bytes 15 to 26 zero.
          if constexpr (std::is_same_v<T, std::string>) {
            std::memcpy(&image[d.offset], v.data(), v.size());
          } else if constexpr (std::is_same_v<T, bool>) {
            // A flag is one byte holding exactly 0 or 1, so another non-zero byte in the record
            // counts as a mismatch.
            image[d.offset] = v ? 1 : 0;
          } else {
            // Copies four bytes for an int32 and eight for a double or a POINT. memcpy is needed
            // because packed fields sit at offsets such as 45, where a double cannot be stored
            // through an ordinary pointer.
            std::memcpy(&image[d.offset], &v, sizeof(v));
          }
        },
        d.value);
  }
  return image;
}

// Checks a record in two passes over the same image. The first goes through the listed fields and
// can name the one that differs; the second goes through all bytes and catches what the list
// leaves out. A wrong listed value is thus reported by both passes.
template <class Record>
void ExpectDefaults(const Record& record, const std::vector<Default>& defaults) {
  // Copying the record out as raw bytes is defined just for trivially copyable types.
  static_assert(std::is_trivially_copyable_v<Record>);
  const std::vector<unsigned char> expected = ExpectedImage(sizeof(Record), defaults);
  std::vector<unsigned char> actual(sizeof(Record));
  std::memcpy(actual.data(), &record, sizeof(Record));
  for (const Default& d : defaults) {
    SCOPED_TRACE(d.field);
    // A text is compared with its terminator, so "None" takes five bytes. A stored text that
    // merely begins with the expected one then fails here, under its field name, and not just in
    // the byte pass.
    std::size_t length = std::visit(
        [](const auto& v) -> std::size_t {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
            return v.size() + 1;
          else
            return sizeof(v);
        },
        d.value);
    // EXPECT and not ASSERT, so one wrong field does not keep the following ones from being
    // reported.
    EXPECT_EQ(0, std::memcmp(&actual[d.offset], &expected[d.offset], length));
  }
  // Covers the fields no entry lists, where a stray non-zero value would otherwise go unnoticed.
  for (std::size_t i = 0; i < sizeof(Record); ++i) {
    if (actual[i] != expected[i]) {
      // The casts print the bytes as numbers; an unsigned char would be streamed as a character.
      ADD_FAILURE() << "byte " << i << " is " << int(actual[i]) << ", expected " << int(expected[i]);
      // Stops at the first difference. A shifted field would otherwise add a failure for nearly
      // each byte after it.
      return;
    }
  }
}

// The centre of 16.0 and 15.0 lies outside the 1 .. 10 of the aperture range table, and the range
// table test relies on that. Bytes 36 to 44, between Minor and AutoApertureMult, are not listed
// and so must be zero.
TEST(SettingsDefaults, Aperture) {
  ExpectDefaults(morvane::DefaultApertureStruct(), {
                                                       {"CenterXLoc", 4, 16.0},
                                                       {"CenterYLoc", 12, 15.0},
                                                       {"Major", 20, 8.0},
                                                       {"Minor", 28, 8.0},
                                                       {"AutoApertureMult", 45, 2.0},
                                                   });
}

// CAMPath is not listed, so its bytes 32 to 291 must be zero. The offsets follow from the packed
// sizes: 32 + 260 = 292 for CAMFile and 292 + 260 = 552 for Resolution.
TEST(SettingsDefaults, Camera) {
  ExpectDefaults(morvane::DefaultCameraStruct(), {
                                                     {"CameraName", 0, std::string("Pulnix TM-745")},
                                                     {"CAMFile", 292, std::string("~NONE.CAM")},
                                                     {"Resolution", 552, 2},
                                                     {"FrameBufferSize", 556, 128},
                                                     {"NumberFrames", 560, 4},
                                                     {"FramesNotSize", 564, true},
                                                     {"SyncSource", 565, 0},
                                                     {"PixelBits", 569, 8},
                                                     {"PixelHScale", 573, 13.0},
                                                     {"PixelVScale", 581, 13.0},
                                                     {"PixelUnits", 589, 1},
                                                     {"Gamma", 593, 1.0},
                                                     {"Lens", 601, true},
                                                 });
}

// Label i lies at 11 + 16 * i and PLL[i] at 141 + 4 * i, so PLL[6] is at 165 and HorizontalStart
// follows at 169. Start and size give the window 112 .. 743 by 32 .. 511, since 112 + 632 - 1 =
// 743 and 32 + 480 - 1 = 511.
TEST(SettingsDefaults, CameraSpecial) {
  // Entries with a zero value, such as PLL[3], add nothing to the expected image. They are listed
  // so that a wrong value is reported by name.
  ExpectDefaults(morvane::DefaultCameraSpecialStruct(), {
                                                            {"TransferMode", 2, 2},
                                                            {"Shutter", 10, true},
                                                            {"ShutterLabels[0]", 11, std::string("None")},
                                                            {"ShutterLabels[1]", 27, std::string("1/125")},
                                                            {"ShutterLabels[2]", 43, std::string("1/250")},
                                                            {"ShutterLabels[3]", 59, std::string("1/500")},
                                                            {"ShutterLabels[4]", 75, std::string("1/1000")},
                                                            {"ShutterLabels[5]", 91, std::string("1/2000")},
                                                            {"ShutterLabels[6]", 107, std::string("1/4000")},
                                                            {"ShutterLabels[7]", 123, std::string("1/10000")},
                                                            {"PLL[0]", 141, 769},
                                                            {"PLL[1]", 145, 3},
                                                            {"PLL[2]", 149, 6},
                                                            {"PLL[3]", 153, 0},
                                                            {"PLL[4]", 157, 1909},
                                                            {"PLL[5]", 161, 1489},
                                                            {"PLL[6]", 165, 1024},
                                                            {"HorizontalStart", 169, 112},
                                                            {"HorizontalSize", 173, 632},
                                                            {"VerticalStart", 177, 32},
                                                            {"VerticalSize", 181, 480},
                                                        });
}

// The arrays hold four elements each: CameraGainEffect steps by 8 bytes from 338 and ends at 370,
// where CameraBlack begins and steps by 4. PostFile at 17 is followed by a 260-byte name, which
// puts PostStart at 18 + 260 = 278.
TEST(SettingsDefaults, Capture) {
  // CameraInputList lists just element 0, so its other elements must be zero. CaptureLoc and
  // CaptureSize are POINTs of eight bytes: 458 + 8 = 466 and 466 + 8 = 474 for CaptureResolution.
  ExpectDefaults(morvane::DefaultCaptureStruct(), {
                                                      {"CaptureInterval", 4, 1},
                                                      {"BlockLength", 8, 1},
                                                      {"Integration", 12, 1},
                                                      {"PostFile", 17, true},
                                                      {"PostStart", 278, 1},
                                                      {"PostNumber", 282, 1},
                                                      {"CameraInputList[0]", 286, 1},
                                                      {"CameraGainEffect[0]", 338, 1.0},
                                                      {"CameraGainEffect[1]", 346, 1.0},
                                                      {"CameraGainEffect[2]", 354, 1.0},
                                                      {"CameraGainEffect[3]", 362, 1.0},
                                                      {"CameraBlack[0]", 370, 256},
                                                      {"CameraBlack[1]", 374, 256},
                                                      {"CameraBlack[2]", 378, 256},
                                                      {"CameraBlack[3]", 382, 256},
                                                      {"TriggerOutAlways", 390, true},
                                                      {"TriggerOutDelay", 391, true},
                                                      {"TriggerInterval", 393, 1},
                                                      {"IntegrateInterval", 397, 1},
                                                      {"AverageFrames", 418, 16},
                                                      {"ResultsFrames", 423, 16},
                                                      {"SummingFrames", 428, 16},
                                                      {"MaxHorizontal", 442, 128},
                                                      {"MaxVertical", 446, 120},
                                                      {"NumZooms", 454, 6},
                                                      {"CaptureLoc", 458, POINT{90, 32}},
                                                      {"CaptureSize", 466, POINT{128, 120}},
                                                      {"CaptureResolution", 474, 2},
                                                      {"MaxNumberFrames", 478, 0},
                                                  });
}

// Doubles are compared bit for bit, with no tolerance. A value such as 1.561 must be stored
// directly from the same constant, because a result that differs in its last bit would fail. Time
// is a count of seconds in four bytes, 123 to 126, so 300 is five minutes.
TEST(SettingsDefaults, Computations) {
  ExpectDefaults(morvane::DefaultComputationsStruct(), {
                                                           {"EnergyUnits", 32, 6},
                                                           {"Quant", 36, true},
                                                           {"ClipLow", 41, 10.0},
                                                           {"ClipHigh", 49, 90.0},
                                                           {"Multiplier", 57, 1.561},
                                                           {"FocalLength", 81, 0.5},
                                                           {"Separation", 89, 0.5},
                                                           {"BucketSize", 114, 16},
                                                           {"Time", 123, 300},
                                                           {"Frames", 127, 64},
                                                       });
}

// BeamView2D is a single byte, so the four-byte Cursors starts right after it at offset 1.
// LowerThreshold is not listed and must be zero, while UpperThreshold is 252.0 and not the table's
// limit of 255.
TEST(SettingsDefaults, Display) {
  ExpectDefaults(morvane::DefaultDisplayStruct(), {
                                                      {"BeamView2D", 0, true},
                                                      {"Cursors", 1, 1},
                                                      {"CursorProfiles", 5, true},
                                                      {"Origin", 6, 3},
                                                      {"ManualOrigin", 10, POINT{0, 0}},
                                                      {"BeamColors", 18, 1},
                                                      {"UpperThreshold", 46, 252.0},
                                                      {"ColorBar", 54, true},
                                                      {"CrossHatch", 64, true},
                                                      {"Contour", 65, false},
                                                      {"WireFrame", 66, true},
                                                      {"Rotate", 68, 45},
                                                      {"Tilt", 72, 15},
                                                      {"Slice", 76, 0},
                                                      {"LightBackground", 80, false},
                                                  });
}

// The serial number of -1 is stored as four bytes of 255, which is how the byte pass would print
// them. The unlisted stretches, such as the bytes between CameraBlack and ChopNegativePixels, must
// be zero.
TEST(SettingsDefaults, Misc) {
  ExpectDefaults(morvane::DefaultMiscStruct(), {
                                                   {"ConfigFileName", 0, std::string("zevm2.cfg")},
                                                   {"FrameGrabberModel", 525, 300},
                                                   {"FrameGrabberVersion", 529, 63},
                                                   {"FrameGrabberSerialNumber", 533, -1},
                                                   {"CameraGain1", 802, 0},
                                                   {"CameraGain4", 806, 383},
                                                   {"CameraBlack", 810, 0},
                                                   {"ChopNegativePixels", 850, false},
                                               });
}

// The file name in bytes 0 to 259 must be empty, and the four flags between BMP and ColumnRowSum
// must be off. StartFrame and NumberFrames are both 1, which the export range table refuses until
// its working limits are set.
TEST(SettingsDefaults, Export) {
  ExpectDefaults(morvane::DefaultExportStruct(), {
                                                     {"ExportPlot", 260, true},
                                                     {"ExportData", 261, false},
                                                     {"StartFrame", 262, 1},
                                                     {"NumberFrames", 266, 1},
                                                     {"BMP", 270, true},
                                                     {"ColumnRowSum", 275, false},
                                                 });
}

// The one-byte flag at 260 puts the three doubles at odd offsets eight bytes apart: 261, 269 and
// 277.
TEST(SettingsDefaults, FROG) {
  ExpectDefaults(morvane::DefaultFROGStruct(), {
                                                   {"UseHeaderInfo", 260, true},
                                                   {"DelayIncrement", 261, 10.0},
                                                   {"WavelengthIncrement", 269, 0.123},
                                                   {"CenterWavelength", 277, 413.7},
                                               });
}

// The six bytes ahead of StartFrame are not listed, so the print flags there must all be off.
TEST(SettingsDefaults, Print) {
  ExpectDefaults(morvane::DefaultPrintStruct(), {
                                                    {"StartFrame", 6, 1},
                                                    {"NumberFrames", 10, 0},
                                                    {"DarkBackground", 14, false},
                                                });
}

// StartRecord at 260 follows directly on a file name that must be empty.
TEST(SettingsDefaults, LoadSave) {
  ExpectDefaults(morvane::DefaultLoadSaveStruct(), {
                                                       {"StartRecord", 260, 1},
                                                       {"NumberRecords", 264, 1},
                                                       {"StartFrame", 268, 1},
                                                       {"Append", 272, false},
                                                   });
}

// The first 796 bytes are not listed and must be zero: three file names of 260 bytes make 780, and
// the logging modes and the results format take the other 16.
TEST(SettingsDefaults, Logging) {
  ExpectDefaults(morvane::DefaultLoggingStruct(), {
                                                      {"BMP", 796, true},
                                                      {"LoggingMethod", 801, 64},
                                                      {"NumberFrames", 805, 300},
                                                      {"SyncRemote", 821, 0},
                                                  });
}

// NDTable[i][j] lies at 190 + 32 * i + 4 * j, so NDTable[1][7] is at 190 + 32 + 28 = 250 and
// NDIndex follows at 254. NDTable[0][1] and NDTable[0][2] are not listed and must be zero.
TEST(SettingsDefaults, M2) {
  // This record does not pass its range table as it stands: ZCal is 0, NumberOfRuns is 1 and
  // StepRate, not listed, is 0. The range table test fills in these three first.
  ExpectDefaults(morvane::DefaultM2Struct(), {
                                                 {"WaveLength", 96, 670.0},
                                                 {"FocalLength", 104, 500},
                                                 {"ZStart", 116, 350},
                                                 {"ZStop", 120, 1200},
                                                 {"ZStep", 124, 10},
                                                 {"ZFix", 132, 1300},
                                                 {"ZCal", 144, 0},
                                                 {"M2Mode", 152, 1},
                                                 {"NumberOfRuns", 169, 1},
                                                 {"StepsMM", 174, 50},
                                                 {"StepsIndex", 182, 25},
                                                 // Wheel A position 0 is the shutter.
                                                 {"NDTable[0][0]", 190, 10000},
                                                 {"NDTable[0][3]", 202, 15},
                                                 {"NDTable[0][4]", 206, 30},
                                                 {"NDTable[0][5]", 210, 50},
                                                 {"NDTable[0][6]", 214, 70},
                                                 {"NDTable[0][7]", 218, 100},
                                                 {"NDTable[1][0]", 222, 0},
                                                 {"NDTable[1][1]", 226, 430},
                                                 {"NDTable[1][2]", 230, 400},
                                                 {"NDTable[1][3]", 234, 330},
                                                 {"NDTable[1][4]", 238, 300},
                                                 {"NDTable[1][5]", 242, 230},
                                                 {"NDTable[1][6]", 246, 200},
                                                 {"NDTable[1][7]", 250, 130},
                                                 {"NDIndex", 254, -1},
                                             });
}

// Since the rest is zero, each limit pair is 0 .. 0 with its flags off. Zero lies within the
// limits of each entry in the pass/fail range table, so this record passes there unchanged.
TEST(SettingsDefaults, PassFailIsZeroButBeep) { ExpectDefaults(morvane::DefaultPassFailStruct(), {{"Beep", 5, true}}); }

}  // namespace
