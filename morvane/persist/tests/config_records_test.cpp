// The settings records as configuration sections: every stored field survives
// a save and a restore, the keys are the ones other programs and older files
// use, and a read changes only what the text holds.
#include "morvane/persist/config_records.h"
#include "morvane/persist/key_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "morvane/persist/config_ini_store.h"
#include "morvane/persist/config_keys.h"
#include "platform/win/ini_document.h"

namespace {

using morvane::IniTextStore;
using winlayer::IniDocument;

// Values that survive their text form exactly: doubles with at most six
// decimals that binary holds exactly, texts without blanks at their ends.
class Filler {
 public:
  // The draw modulo 2000001 is 0 to 2000000, and the cast comes before the subtraction so that it
  // is signed: the result lies in -1000000 to 1000000, at most eight characters as text.
  std::int32_t Int() { return static_cast<std::int32_t>(rng_() % 2000001) - 1000000; }
  // Dividing by 64 keeps the value exact in binary and in six decimals, since 1/64 is 0.015625. A
  // divisor of 128 would need a seventh decimal, which the text form drops, and the byte
  // comparison would then fail.
  double Dbl() { return static_cast<double>(static_cast<std::int32_t>(rng_() % 2000001) - 1000000) / 64.0; }
  bool Bool() { return rng_() % 2 == 1; }
  // Fills `field` with 1 to `max_length` characters. `max_length` must be at least 1, as it is a
  // divisor, and at most N - 1, the default, so that the last byte stays NUL.
  template <std::size_t N>
  void Text(char (&field)[N], std::size_t max_length = N - 1) {
    // The whole array is cleared, not just ended with a NUL, because SameBytes also compares the
    // bytes behind the text.
    std::memset(field, 0, N);
    const std::size_t length = 1 + rng_() % max_length;
    // The literal has 13 characters, so the index 0 to 12 never picks its NUL. It holds no comma,
    // which would split a shutter label in two, and no blank or line break.
    for (std::size_t i = 0; i < length; ++i) field[i] = "abcXYZ019_.\\:"[rng_() % 13];
  }
  // A braced list is evaluated from left to right, so the four draws always fall in the same
  // order; function arguments would not promise that.
  PassFailDbl Limits() { return PassFailDbl{Bool(), Bool(), Dbl(), Dbl()}; }
  POINT Point() { return POINT{Int(), Int()}; }

 private:
  // The seed is fixed and each test makes its own Filler, so a test sees the same values on every
  // run, whatever other tests ran before it.
  std::mt19937 rng_{20240524};
};

// Compares the raw bytes, so a double must come back bit for bit and the unused tail of a text
// counts too. It therefore needs records that start zeroed and are free of pointers.
template <class Record>
bool SameBytes(const Record& a, const Record& b) {
  return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// Saves `original` and restores it into an all-zero record: the two must be
// the same byte for byte (fields that are not stored are zero in `original`).
template <class Record>
void ExpectRoundTrip(const Record& original) {
  // The save goes to a document in memory, so no file is touched. A round trip cannot reveal a
  // misspelt key, because save and restore go by the same table; SectionsHoldTheSharedKeysInOrder
  // checks the names.
  IniDocument document;
  // The name must not end in .cam: a camera file names itself on a restore, and CAMFile would then
  // come back as the store's name instead of the saved text.
  IniTextStore store(document, "settings.cfg");
  morvane::SaveConfig(store, original);
  // Starting from zero, a non-zero field whose key is missing from the text stays zero and shows
  // up as a difference.
  Record restored{};
  morvane::RestoreConfig(store, restored);
  EXPECT_TRUE(SameBytes(original, restored)) << document.Format();
}

// Each record saved and restored into an all-zero one: every stored field
// comes back.
TEST(ConfigRecordRoundTrip, Aperture) {
  Filler f;
  ApertureStruct a{};
  a.DrawShape = f.Int();
  a.CenterXLoc = f.Dbl();
  a.CenterYLoc = f.Dbl();
  a.Major = f.Dbl();
  a.Minor = f.Dbl();
  a.Rotation = f.Int();
  a.DisplayShape = f.Int();
  a.AutoAperture = f.Bool();
  a.AutoApertureMult = f.Dbl();
  ExpectRoundTrip(a);
}

TEST(ConfigRecordRoundTrip, Camera) {
  Filler f;
  CameraStruct c{};  // CameraName is not stored
  // With the default length a text may fill its field up to the last byte before the NUL, so the
  // restore has to cope with the field's full length.
  f.Text(c.CAMPath);
  f.Text(c.CAMFile);
  c.Resolution = f.Int();
  c.FrameBufferSize = f.Int();
  c.NumberFrames = f.Int();
  c.FramesNotSize = f.Bool();
  c.SyncSource = f.Int();
  c.PixelBits = f.Int();
  c.PixelHScale = f.Dbl();
  c.PixelVScale = f.Dbl();
  c.PixelUnits = f.Int();
  c.Gamma = f.Dbl();
  c.Lens = f.Bool();
  ExpectRoundTrip(c);
}

TEST(ConfigRecordRoundTrip, CameraSpecial) {
  Filler f;
  CameraSpecialStruct s{};
  s.SyncPolarity = f.Bool();
  s.ERCPolarity = f.Bool();
  s.TransferMode = f.Int();
  s.ScanMode = f.Int();
  s.Shutter = true;                                      // labels are read only for a camera with a shutter
  // Eight labels of six characters make 48, and the comma after each adds 8: 56 at the most.
  for (auto& label : s.ShutterLabels) f.Text(label, 6);  // eight labels and commas fit 63 characters
  s.Integration = f.Bool();
  s.IntegrationPolarity = f.Bool();
  for (int i = 0; i < 7; ++i) s.PLL[i] = f.Int();
  s.HorizontalStart = f.Int();
  s.HorizontalSize = f.Int();
  s.VerticalStart = f.Int();
  s.VerticalSize = f.Int();
  ExpectRoundTrip(s);
}

TEST(ConfigRecordRoundTrip, Capture) {
  Filler f;
  // CameraBlack does go out under four keys, but a restore never reads them. A value set here
  // would not come back and would fail the comparison, so it stays zero.
  CaptureStruct c{};  // not stored: Integration, Summing, SummingFrames, MaxNumberFrames, CameraBlack
  c.CaptureMethod = f.Int();
  c.CaptureInterval = f.Int();
  c.BlockLength = f.Int();
  c.PostFrameBuffer = f.Bool();
  c.PostFile = f.Bool();
  f.Text(c.PostFileName);
  c.PostStart = f.Int();
  c.PostNumber = f.Int();
  for (int i = 0; i < 4; ++i) {
    c.CameraInputList[i] = f.Int();
    c.CameraShutter[i] = f.Int();
    c.CameraGain[i] = f.Int();
    c.CameraGainEffect[i] = f.Dbl();
    c.VideoTriggerLevel[i] = f.Int();
  }
  c.CameraInput = f.Int();
  c.TriggerType = f.Int();
  c.TriggerOutAlways = f.Bool();
  c.TriggerOutDelay = f.Bool();
  c.TriggerPolarity = f.Bool();
  c.TriggerInterval = f.Int();
  c.IntegrateInterval = f.Int();
  c.Average = f.Bool();
  c.AverageFrames = f.Int();
  c.Results = f.Bool();
  c.ResultsFrames = f.Int();
  c.GainCorrect = f.Bool();
  c.ReferenceSubtract = f.Bool();
  c.Convolution = f.Int();
  c.ReferenceSource = f.Int();
  // These two fields share the one key MaxFrameSize, written as "640,480". Filling them with
  // separate draws lets the test notice if one half is lost or the two change places.
  c.MaxHorizontal = f.Int();
  c.MaxVertical = f.Int();
  c.ZoomIndex = f.Int();
  c.NumZooms = f.Int();
  c.CaptureLoc = f.Point();
  c.CaptureSize = f.Point();
  c.CaptureResolution = f.Int();
  ExpectRoundTrip(c);
}

TEST(ConfigRecordRoundTrip, Computations) {
  Filler f;
  ComputationsStruct c{};  // Time is not stored
  c.EnergyOfBeam = f.Dbl();
  c.EnergyOfFrame = f.Dbl();
  c.EnergyConv = f.Dbl();
  c.DensityConv = f.Dbl();
  c.EnergyUnits = f.Int();
  c.Quant = f.Bool();
  c.BeamWidthMethod = f.Int();
  c.ClipLow = f.Dbl();
  c.ClipHigh = f.Dbl();
  c.Multiplier = f.Dbl();
  c.Ellip = f.Bool();
  c.Gauss = f.Bool();
  c.GaussMethod = f.Int();
  c.Tophat = f.Bool();
  c.TophatMethod = f.Int();
  c.Divergence = f.Bool();
  c.DivergenceMethod = f.Int();
  c.FocalLength = f.Dbl();
  c.Separation = f.Dbl();
  c.XReferenceDiameter = f.Dbl();
  c.YReferenceDiameter = f.Dbl();
  c.Histogram = f.Bool();
  c.BucketSize = f.Int();
  c.Statistics = f.Bool();
  c.StatisticsMethod = f.Int();
  c.Frames = f.Int();
  ExpectRoundTrip(c);
}

TEST(ConfigRecordRoundTrip, Display) {
  Filler f;
  DisplayStruct d{};  // LightBackground is not stored
  d.BeamView2D = f.Bool();
  d.Cursors = f.Int();
  d.CursorProfiles = f.Bool();
  d.Origin = f.Int();
  d.ManualOrigin = f.Point();
  d.BeamColors = f.Int();
  d.ScaleType = f.Int();
  d.Scale = f.Int();
  d.BeamDisplay = f.Int();
  d.ReferenceSource = f.Int();
  d.LowerThreshold = f.Dbl();
  d.UpperThreshold = f.Dbl();
  d.ColorBar = f.Bool();
  d.CursorAxis = f.Int();
  d.Crosshair = f.Int();
  d.Grid = f.Bool();
  d.CrossHatch = f.Bool();
  d.Contour = f.Bool();
  d.WireFrame = f.Bool();
  d.Surface = f.Bool();
  d.Rotate = f.Int();
  d.Tilt = f.Int();
  d.Slice = f.Int();
  ExpectRoundTrip(d);
}

TEST(ConfigRecordRoundTrip, Export) {
  Filler f;
  ExportStruct e{};  // not stored: FROG, CursorData, ColumnRowSum
  f.Text(e.ExportFileName);
  e.ExportPlot = f.Bool();
  e.ExportData = f.Bool();
  e.StartFrame = f.Int();
  e.NumberFrames = f.Int();
  e.BMP = f.Bool();
  e.AsciiComma = f.Bool();
  e.AsciiSpace = f.Bool();
  ExpectRoundTrip(e);
}

TEST(ConfigRecordRoundTrip, FROG) {
  Filler f;
  FROGStruct r{};
  f.Text(r.FROGFileName);
  r.UseHeaderInfo = f.Bool();
  r.DelayIncrement = f.Dbl();
  r.WavelengthIncrement = f.Dbl();
  r.CenterWavelength = f.Dbl();
  ExpectRoundTrip(r);
}

TEST(ConfigRecordRoundTrip, LoadSave) {
  Filler f;
  LoadSaveStruct l{};  // Append is not stored
  f.Text(l.FileName);
  l.StartRecord = f.Int();
  l.NumberRecords = f.Int();
  l.StartFrame = f.Int();
  ExpectRoundTrip(l);
}

TEST(ConfigRecordRoundTrip, Logging) {
  Filler f;
  LoggingStruct l{};  // only these five are stored
  l.DataLogging = f.Int();
  f.Text(l.DataFileName);
  l.ResultsLogging = f.Int();
  f.Text(l.ResultsFileName);
  l.ResultsFormat = f.Int();
  ExpectRoundTrip(l);
}

TEST(ConfigRecordRoundTrip, M2) {
  Filler f;
  M2Struct m{};  // not stored: ZLocation, ZCal, ZMin, RealTime, LiveVideo, NDList
  f.Text(m.LaserModel);
  f.Text(m.SerialNumber);
  f.Text(m.Comment);
  m.WaveLength = f.Dbl();
  m.FocalLength = f.Int();
  m.LaserLocation = f.Dbl();
  m.ZStart = f.Int();
  m.ZStop = f.Int();
  m.ZStep = f.Int();
  m.ZFix = f.Int();
  m.ZLens = f.Int();
  m.ZCam = f.Int();
  m.M2Mode = f.Int();
  m.AfterLens = f.Bool();
  m.KDisplay = f.Bool();
  // Fields may be filled in any order; the order in the file comes from the key table, which has
  // FittedDivergence before OutlierRemove.
  m.OutlierRemove = f.Int();
  m.FittedDivergence = f.Int();
  m.Statistics = f.Bool();
  m.NumberOfRuns = f.Int();
  m.CameraImagerBoundaryConstraint = f.Bool();
  m.StepsMM = f.Int();
  m.StepRate = f.Int();
  m.StepsIndex = f.Int();
  m.HomeOffset = f.Int();
  // The 2 x 8 table is stored under one key as a flat list of 16 numbers, the first wheel's eight
  // slots and then the second's. With these values the text can reach 16 x 8 digits and signs plus
  // 15 commas, 143 characters.
  for (int wheel = 0; wheel < 2; ++wheel) {
    for (int slot = 0; slot < 8; ++slot) m.NDTable[wheel][slot] = f.Int();
  }
  m.NDIndex = f.Int();
  ExpectRoundTrip(m);
}

TEST(ConfigRecordRoundTrip, Misc) {
  Filler f;
  MiscStruct m{};  // only these six are stored
  f.Text(m.ConfigFileName);
  m.SaveConfigOnExit = f.Bool();
  f.Text(m.GainFileName);
  // This field is stored under the key Yorl. Key names are part of the file format and need not
  // match the field names.
  m.ConfigLockOut = f.Int();
  m.SaveConfig = f.Bool();
  m.PanZoom = f.Bool();
  ExpectRoundTrip(m);
}

TEST(ConfigRecordRoundTrip, PassFail) {
  Filler f;
  PassFailStruct p{};
  p.WhenResults = f.Int();
  p.TTL = f.Bool();
  p.Beep = f.Bool();
  p.Stop = f.Bool();
  p.PassFail = f.Bool();
  // One limit pair fills four values but takes three keys: Total holds both enables as a pair of
  // 0/1, and TotalMin and TotalMax hold the two doubles.
  p.Total = f.Limits();
  p.PercentTotal = f.Limits();
  p.PeakFluence = f.Limits();
  p.ValleyFluence = f.Limits();
  p.Centroid = f.Bool();
  p.CentroidXLoc = f.Dbl();
  p.CentroidYLoc = f.Dbl();
  p.CentroidRadius = f.Dbl();
  p.Major = f.Limits();
  p.Minor = f.Limits();
  p.Diameter = f.Limits();
  p.Roundness = f.Limits();
  p.Orientation = f.Bool();
  p.RotateOrientation = f.Int();
  p.RotateRange = f.Int();
  p.GaussCentroid = f.Bool();
  p.GaussCentroidXLoc = f.Dbl();
  p.GaussCentroidYLoc = f.Dbl();
  p.GaussCentroidRadius = f.Dbl();
  p.GaussWidthMajor = f.Limits();
  p.GaussWidthMinor = f.Limits();
  p.GaussHeight = f.Limits();
  p.GaussCorrelation = f.Limits();
  p.GaussDeviation = f.Limits();
  p.GaussCentroidMinor = f.Bool();
  p.GaussCentroidRadiusMinor = f.Dbl();
  p.GaussHeightMinor = f.Limits();
  p.GaussCorrelationMinor = f.Limits();
  p.GaussDeviationMinor = f.Limits();
  p.TophatFluence = f.Limits();
  p.TophatMean = f.Limits();
  p.TophatDeviation = f.Limits();
  p.TophatSDM = f.Limits();
  p.EffectiveArea = f.Limits();
  p.EffectiveDiameter = f.Limits();
  p.TophatFactor = f.Limits();
  p.TophatFluenceMinor = f.Limits();
  p.TophatMeanMinor = f.Limits();
  p.TophatDeviationMinor = f.Limits();
  p.TophatSDMMinor = f.Limits();
  p.DivergenceMajor = f.Limits();
  p.DivergenceMinor = f.Limits();
  ExpectRoundTrip(p);
}

TEST(ConfigRecordRoundTrip, Print) {
  Filler f;
  PrintStruct p{};
  p.PrintM2Plot = f.Bool();
  p.PrintM2Results = f.Bool();
  p.PrintResults = f.Bool();
  p.SeparatePages = f.Bool();
  p.PrintBeamImage = f.Bool();
  p.CurrentOnly = f.Bool();
  p.StartFrame = f.Int();
  p.NumberFrames = f.Int();
  // Its key is 2DDarkBackground, which could not be a C++ name; this is one reason why a table
  // entry gives the key text apart from the field.
  p.DarkBackground = f.Bool();
  ExpectRoundTrip(p);
}

// A list's text is as long as its numbers make it: seven of the longest
// (an older frame file's header may hold any) came back with the last cut.
TEST(ConfigRecordRoundTrip, AListOfTheLongestNumbers) {
  CameraSpecialStruct s{};
  // Four values of 10 characters, three of 11 and six commas make a text of 79 characters. The
  // Filler's numbers reach only 7 x 8 + 6 = 62, so the CameraSpecial round trip does not get this
  // far.
  for (int i = 0; i < 7; ++i) s.PLL[i] = i % 2 ? INT32_MIN : INT32_MAX;
  ExpectRoundTrip(s);
}

// The key names of every section, in the order a save writes them: the file
// format other programs and older files share.
TEST(ConfigRecordsTest, SectionsHoldTheSharedKeysInOrder) {
  // All records go into one document, as in a real settings file. The order of the saves matters,
  // because the section order is compared at the end. The 14 saves give 13 sections:
  // CameraSpecialStruct adds its keys to the [Camera] section that CameraStruct began, so it has
  // to follow it.
  IniDocument document;
  IniTextStore store(document, "zevm2.cfg");
  morvane::SaveConfig(store, morvane::DefaultApertureStruct());
  morvane::SaveConfig(store, morvane::DefaultCameraStruct());
  morvane::SaveConfig(store, morvane::DefaultCameraSpecialStruct());
  morvane::SaveConfig(store, morvane::DefaultCaptureStruct());
  morvane::SaveConfig(store, morvane::DefaultComputationsStruct());
  morvane::SaveConfig(store, morvane::DefaultDisplayStruct());
  morvane::SaveConfig(store, morvane::DefaultExportStruct());
  morvane::SaveConfig(store, morvane::DefaultFROGStruct());
  morvane::SaveConfig(store, morvane::DefaultLoadSaveStruct());
  morvane::SaveConfig(store, morvane::DefaultLoggingStruct());
  morvane::SaveConfig(store, morvane::DefaultM2Struct());
  morvane::SaveConfig(store, morvane::DefaultMiscStruct());
  morvane::SaveConfig(store, morvane::DefaultPassFailStruct());
  morvane::SaveConfig(store, morvane::DefaultPrintStruct());

  // The PassFail list is built rather than spelt out, since most of its items stand for three
  // keys. The 5 keys here, 13 single items and 29 limit pairs come to 5 + 13 + 87 = 105 keys.
  std::string pass_fail = "PassFail,When,TTL,Beep,Stop";
  for (const char* item : {"Total",
                           "Percent",
                           "PeakFluence",
                           "ValleyFluence",
                           "Centroid",
                           "CentroidXLoc",
                           "CentroidYLoc",
                           "CentroidRadius",
                           "Major",
                           "Minor",
                           "Diameter",
                           "Roundness",
                           "Orientation",
                           "RotateOrientation",
                           "RotateRange",
                           "GaussCentroid",
                           "GaussCentroidXLoc",
                           "GaussCentroidYLoc",
                           "GaussCentroidRadius",
                           "GaussMajor",
                           "GaussMinor",
                           "GaussHeight",
                           "GaussCorrelation",
                           "GaussDeviation",
                           "GaussCentroidMinor",
                           "GaussCentroidRadiusMinor",
                           "GaussHeightMinor",
                           "GaussCorrelationMinor",
                           "GaussDeviationMinor",
                           "TophatFluence",
                           "TophatMean",
                           "TophatDeviation",
                           "TophatSDM",
                           "EffectiveArea",
                           "EffectiveDiameter",
                           "TophatFactor",
                           "TophatFluenceMinor",
                           "TophatMeanMinor",
                           "TophatDeviationMinor",
                           "TophatSDMMinor",
                           "DivergenceMajor",
                           "DivergenceMinor"}) {
    const std::string key = item;
    // Items that are plain values have one key; the others are limit pairs. RotateOrientation is
    // not equal to "Orientation" and is caught by its prefix. So "CentroidXLoc" adds only itself,
    // while "Total" adds "Total,TotalMin,TotalMax". A new item has to fit this rule or extend it.
    const bool single = key.find("Centroid") != std::string::npos || key == "Orientation" || key.starts_with("Rotate");
    pass_fail += "," + key;
    if (!single) pass_fail += "," + key + "Min," + key + "Max";
  }
  // The expected sections in file order, with their keys joined by commas. Numbering is uneven and
  // must stay so: CameraShutter is followed by CameraShutter2 to CameraShutter4, while
  // CameraInput1 to CameraInput4 stand beside a separate CameraInput.
  const struct {
    const char* section;
    std::string keys;
  } kSections[] = {
      {"Aperture", "DrawShape,CenterXLoc,CenterYLoc,Major,Minor,Rotation,DisplayShape,AutoAperture,AutoApertureMult"},
      {"Camera",
       "Path,File,Resolution,FrameBufferSize,NumberFrames,FramesPrecedence,SyncSource,PixelBits,PixelHScale,"
       "PixelVScale,PixelUnits,Gamma,Lens,SyncPolarity,ERCPolarity,TransferMode,ScanMode,Shutter,"
       "ShutterLabels,"
       "Integration,IntegrationPolarity,PLL,HorizontalStart,HorizontalSize,VerticalStart,VerticalSize"},
      {"Capture",
       "CaptureMethod,CaptureInterval,BlockLength,PostFrameBuffer,PostFile,PostFileName,PostStart,PostNumber,"
       "CameraInput1,CameraInput2,CameraInput3,CameraInput4,CameraInput,CameraShutter,CameraShutter2,"
       "CameraShutter3,CameraShutter4,CameraGain,CameraGain2,CameraGain3,CameraGain4,CameraGainEffect,"
       "CameraGainEffect2,CameraGainEffect3,CameraGainEffect4,CameraBlack,CameraBlack2,CameraBlack3,"
       "CameraBlack4,TriggerType,TriggerOutAlways,TriggerOutDelay,TriggerPolarity,TriggerInterval,"
       "IntegrateInterval,VideoTriggerLevel,VideoTriggerLevel2,VideoTriggerLevel3,VideoTriggerLevel4,Average,"
       "AverageFrames,Results,ResultsFrames,GainCorrect,ReferenceSubtract,Convolution,ReferenceSource,"
       "MaxFrameSize,ZoomIndex,NumZooms,CaptureLocation,CaptureSize,CaptureResolution"},
      {"Computations",
       "EnergyOfBeam,EnergyOfFrame,EnergyConv,DensityConv,EnergyUnits,Quant,BeamWidthMethod,ClipLow,ClipHigh,"
       "Multiplier,Ellip,Gauss,GaussMethod,Tophat,TophatMethod,Divergence,DivergenceMethod,FocalLength,"
       "Separation,XReferenceDiameter,YReferenceDiameter,Histogram,Buckets,Statistics,StatisticsMethod,"
       "Frames"},
      {"Display",
       "BeamView2D,Cursors,CursorProfiles,Origin,ManualOrigin,BeamColors,ScaleType,Scale,BeamDisplay,"
       "ReferenceSource,LowerThreshold,UpperThreshold,ColorBar,CursorAxis,Crosshair,Grid,CrossHatch,Contour,"
       "WireFrame,Surface,Rotate,Tilt,Slice"},
      {"Export", "ExportFileName,ExportPlot,ExportData,StartFrame,NumberFrames,BMP,AsciiComma,AsciiSpace"},
      {"FROG", "FROGFileName,UseHeaderInfo,DelayIncrement,WavelengthIncrement,CenterWavelength"},
      {"LoadSave", "FileName,StartRecord,NumberRecords,StartFrame"},
      {"Logging", "DataLogging,DataFileName,ResultsLogging,ResultsFileName,ResultsFormat"},
      {"M\xB2",
       "LaserModel,SerialNumber,Comment,WaveLength,FocalLength,LaserLocation,ZStart,ZStop,ZStep,ZFix,ZLens,"
       "ZCam,M2Mode,AfterLens,KDisplay,FittedDivergence,OutlierRemove,Statistics,NumberOfRuns,"
       "CameraImagerBoundaryConstraint,StepsMM,StepRate,StepsIndex,HomeOffset,NDIndex,NDTable"},
      {"Misc", "ConfigFileName,SaveConfigOnExit,GainFileName,Yorl,SaveConfigButton,PanZoom"},
      {"PassFail", pass_fail},
      {"Print",
       "PrintM2Plot,PrintM2Results,Results,SeparatePages,BeamImage,CurrentOnly,StartFrame,NumberFrames,"
       "2DDarkBackground"},
  };
  std::vector<std::string> sections;
  for (const auto& s : kSections) {
    SCOPED_TRACE(s.section);
    sections.push_back(s.section);
    std::string keys;
    // Joining the names into one string checks spelling, order, missing keys and surplus keys in a
    // single comparison, and a failure prints both lists.
    for (const std::string& key : document.KeyNames(s.section)) keys += (keys.empty() ? "" : ",") + key;
    EXPECT_EQ(keys, s.keys);
  }
  // The loop looks only at the sections it expects; this comparison also catches an extra section
  // or a changed order.
  EXPECT_EQ(document.SectionNames(), sections);
}

TEST(ConfigRecordsTest, ValuesOfTheDefaultsAreWrittenInTheirForms) {
  IniDocument document;
  IniTextStore store(document, nullptr);
  morvane::SaveConfig(store, morvane::DefaultCameraSpecialStruct());
  morvane::SaveConfig(store, morvane::DefaultCaptureStruct());
  morvane::SaveConfig(store, morvane::DefaultM2Struct());
  const std::string text = document.Format();
  // Each piece begins and ends with a line break, so it matches only a whole line: "1024" at the
  // end of PLL could not match "10240". The number lists end without a comma, but ShutterLabels
  // has one after its last label too. The hex escape in the section name takes all hex digits that
  // follow it and stops at the bracket.
  for (const char* line : {
           "\r\n[M\xB2]\r\n",
           "\r\nNDTable=10000,0,0,15,30,50,70,100,0,430,400,330,300,230,200,130\r\n",
           "\r\nWaveLength=670.000000\r\n",
           "\r\nShutterLabels=None,1/125,1/250,1/500,1/1000,1/2000,1/4000,1/10000,\r\n",
           "\r\nPLL=769,3,6,0,1909,1489,1024\r\n",
           "\r\nMaxFrameSize=128,120\r\n",
           "\r\nCaptureLocation=90,32\r\n",
           "\r\nTriggerOutAlways=1\r\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

// A restore changes only the fields whose keys the text holds, and reads each
// in its form.
TEST(ConfigRecordsTest, ReadsAreOverlaysInTheTextForms) {
  // The values are chosen to be odd: a fraction and an exponent for int keys, 5 for a bool,
  // letters for a double, lists that are short or broken, and a key with nothing after its equals
  // sign. Labels are given although Shutter is 0.
  IniDocument document = IniDocument::Parse(
      "[Camera]\r\nResolution=2.9\r\nLens=5\r\nPixelHScale=abc\r\nPLL=1,2\r\nShutter=0\r\n"
      "ShutterLabels=a,b,c,d,e,f,g,h,\r\nGamma=\r\n"
      "[Capture]\r\nCaptureSize=320\r\nCameraBlack=77\r\nMaxFrameSize=640,480\r\n"
      "[M\xB2]\r\nNDTable=1,2,x,4\r\nZStart=1e3\r\n");
  IniTextStore store(document, "C:\\work\\setup.cfg");

  CameraStruct camera = morvane::DefaultCameraStruct();
  // The result is not checked: keys that a complete camera needs, such as SyncSource, are missing.
  // An incomplete record still takes over the keys that are present.
  morvane::RestoreConfig(store, camera);
  // The fraction is dropped, not rounded. The unary plus turns the field into a temporary value,
  // so that the macro's reference parameters do not bind to the field itself.
  EXPECT_EQ(+camera.Resolution, 2);
  EXPECT_TRUE(camera.Lens);
  // Text that is no number reads as 0 and does overwrite the default, unlike an empty value, which
  // leaves the field alone.
  EXPECT_EQ(+camera.PixelHScale, 0.0);
  EXPECT_EQ(+camera.Gamma, 1.0);  // present but empty: unchanged
  EXPECT_STREQ(camera.CAMFile, "~NONE.CAM");
  EXPECT_EQ(+camera.FrameBufferSize, 128);  // missing: unchanged

  CameraSpecialStruct special = morvane::DefaultCameraSpecialStruct();
  morvane::RestoreConfig(store, special);
  // The text gives two of the seven numbers, so 1 and 2 replace 769 and 3, and the other five keep
  // their defaults.
  const std::int32_t pll[7] = {1, 2, 6, 0, 1909, 1489, 1024};
  EXPECT_EQ(std::memcmp(special.PLL, pll, sizeof pll), 0);
  // Shutter comes before ShutterLabels in the table, and keys are read in that order, so the 0
  // just read decides here. The labels are cleared, not left at their defaults, and the ones in
  // the text are ignored. Moving the flag behind the labels would break this.
  for (const auto& label : special.ShutterLabels) EXPECT_STREQ(label, "");  // no shutter, no labels

  CaptureStruct capture = morvane::DefaultCaptureStruct();
  morvane::RestoreConfig(store, capture);
  EXPECT_EQ(+capture.CaptureSize.x, 320);
  // "320" holds only the first half of the pair, so x changes and y keeps its default.
  EXPECT_EQ(+capture.CaptureSize.y, 120);
  EXPECT_EQ(+capture.CameraBlack[0], 256);  // saved for reference, never read
  EXPECT_EQ(+capture.MaxHorizontal, 640);
  EXPECT_EQ(+capture.MaxVertical, 480);

  M2Struct m2 = morvane::DefaultM2Struct();
  morvane::RestoreConfig(store, m2);
  EXPECT_EQ(+m2.NDTable[0][0], 1);
  EXPECT_EQ(+m2.NDTable[0][1], 2);
  EXPECT_EQ(+m2.NDTable[0][2], 0);  // from the first failure on, the old values stay
  // The fourth number in the text is 4, yet 15 stays: reading stops at the "x" and does not skip
  // it. The slot before could not show this alone, since its default is also what a failed number
  // might give.
  EXPECT_EQ(+m2.NDTable[0][3], 15);
  EXPECT_EQ(+m2.ZStart, 1000);
}

TEST(ConfigRecordsTest, ShutterLabelsAreReadOnlyForACameraWithAShutter) {
  // Each text is appended to a [Camera] section that is otherwise complete. `complete` is the
  // expected result of the restore, and `labels` the eight labels afterwards.
  const struct {
    const char* text;
    bool complete;
    const char* labels[8];
  } kCases[] = {
      {"Shutter=1\r\nShutterLabels=None,1/125,x,,long_label_of_20chars,",
       true,
       {"None", "1/125", "x", "", "long_label_of_2", "", "", ""}},  // cut to 15 characters
      {"Shutter=1\r\nShutterLabels=a,b", true, {"a", "b", "", "", "", "", "", ""}},
      // The labels belong to the camera model: the record is incomplete, and a
      // store without them keeps the labels the camera had.
      {"Shutter=1", false, {"None", "1/125", "1/250", "1/500", "1/1000", "1/2000", "1/4000", "1/10000"}},
      {"Shutter=0", true, {"", "", "", "", "", "", "", ""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // These are the other keys the record needs, so only the shutter lines can make it incomplete.
    // Integration and IntegrationPolarity are left out and the record still counts as complete,
    // which shows that they are optional.
    IniDocument document = IniDocument::Parse(
        std::string("[Camera]\r\nSyncPolarity=0\r\nERCPolarity=0\r\nTransferMode=2\r\nScanMode=0\r\n"
                    "PLL=1,2,3,4,5,6,7\r\nHorizontalStart=0\r\nHorizontalSize=640\r\nVerticalStart=0\r\n"
                    "VerticalSize=480\r\n") +
        c.text + "\r\n");
    IniTextStore store(document, nullptr);
    // The defaults have eight non-empty labels, so the test can tell a label that was cleared from
    // one that was kept. When ShutterLabels is present but short, the labels it does not reach are
    // cleared.
    CameraSpecialStruct special = morvane::DefaultCameraSpecialStruct();
    EXPECT_EQ(morvane::RestoreConfig(store, special), c.complete);
    for (int k = 0; k < 8; ++k) EXPECT_STREQ(special.ShutterLabels[k], c.labels[k]) << k;
  }
}

TEST(ConfigRecordsTest, ACameraRecordIsCompleteOnlyWithItsModelKeys) {
  const std::string full =
      "SyncSource=1\r\nPixelBits=12\r\nPixelHScale=6.7\r\nPixelVScale=6.7\r\nPixelUnits=1\r\nGamma=1\r\nLens="
      "0\r\n";
  // Each pass takes one key out of the full text. Every one of the seven must by itself make the
  // record incomplete.
  for (const char* key : {"SyncSource", "PixelBits", "PixelHScale", "PixelVScale", "PixelUnits", "Gamma", "Lens"}) {
    SCOPED_TRACE(key);
    std::string text = full;
    const std::size_t at = text.find(std::string(key) + "=");
    // Removes the line with its line break. For PixelBits, `at` is 14 and the line break is found
    // at 26, so 26 + 2 - 14 = 14 characters go: "PixelBits=12" and the two of the break.
    text.erase(at, text.find("\r\n", at) + 2 - at);
    IniDocument document = IniDocument::Parse("[Camera]\r\n" + text);
    IniTextStore store(document, nullptr);
    CameraStruct camera{};
    EXPECT_FALSE(morvane::RestoreConfig(store, camera));
  }
  // The file keys do not count.
  IniDocument document = IniDocument::Parse("[Camera]\r\n" + full);
  IniTextStore store(document, nullptr);
  CameraStruct camera{};
  // Path, File, Resolution and the frame keys are missing here, yet the record is complete. Lens
  // is 0 in the text, so what counts is that a key is present, not that its value differs from
  // zero.
  EXPECT_TRUE(morvane::RestoreConfig(store, camera));
}

TEST(ConfigRecordsTest, ACameraFileNamesItselfWhateverItsFileKeySays) {
  // The store's file name counts as a camera file when it ends in .cam in upper or lower case.
  // CAMFile then becomes the part after the last slash or backslash, with the ending written as
  // .CAM. Only the end of the name matters, so "camera.cam.bak" does not qualify.
  const struct {
    const char* file;
    const char* expected;
  } kCases[] = {
      {"/opt/zentra/cameras/camera1.cam", "camera1.CAM"},
      {"C:\\Zentra\\cameras\\Pulnix.Cam", "Pulnix.CAM"},
      {"camera2.CAM", "camera2.CAM"},
      {"settings.cfg", "OTHER.CAM"},  // not a camera file: the key holds
      {"cameras/camera.cam.bak", "OTHER.CAM"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    // The path ends in a backslash directly before the line break; it must be read as plain text
    // and not as an escape or a continued line.
    IniDocument document = IniDocument::Parse("[Camera]\r\nFile=OTHER.CAM\r\nPath=C:\\Zentra\\cameras\\\r\n");
    IniTextStore store(document, c.file);
    CameraStruct camera = morvane::DefaultCameraStruct();
    morvane::RestoreConfig(store, camera);
    EXPECT_STREQ(camera.CAMFile, c.expected);
    // Only the file name is taken from the store. The path still comes from its key, even where
    // the store's own directory is another one.
    EXPECT_STREQ(camera.CAMPath, "C:\\Zentra\\cameras\\");
  }
}

// A store that refuses every write after the first `allowed` ones.
class FailingStore : public morvane::ConfigStore {
 public:
  explicit FailingStore(int allowed) : allowed_(allowed) {}
  const char* FileName() const override { return "full.cfg"; }
  // Finds no key, but still ends the buffer, so a caller that looks at it meets a NUL within
  // `size`. `size` must be at least 1.
  bool Read(const char*, const char*, char* buffer, std::size_t size, bool) override {
    buffer[size - 1] = '\0';
    return false;
  }
  bool Write(const char*, const char* key, const char*) override {
    // The key is noted before the answer is given, so `attempted` includes the refused writes.
    attempted.push_back(key);
    // The count drops on every call and may go below zero, so once a write has been refused all
    // later ones are too. With 3 allowed, the answers are true, true, true, false, false.
    return allowed_-- > 0;
  }
  std::vector<std::string> attempted;

 private:
  int allowed_;
};

TEST(ConfigRecordsTest, CameraSavesStopAtTheFirstFailedKeyOthersGoOn) {
  FailingStore camera_store(3);
  EXPECT_FALSE(morvane::SaveConfig(camera_store, morvane::DefaultCameraStruct()));
  // Three writes succeed, the fourth is refused, and no fifth is tried. A camera save that went on
  // would list the rest of the keys here.
  EXPECT_EQ(camera_store.attempted, (std::vector<std::string>{"Path", "File", "Resolution", "FrameBufferSize"}));

  FailingStore special_store(0);
  EXPECT_FALSE(morvane::SaveConfig(special_store, morvane::DefaultCameraSpecialStruct()));
  EXPECT_EQ(special_store.attempted.size(), 1u);

  FailingStore aperture_store(0);
  morvane::SaveConfig(aperture_store, morvane::DefaultApertureStruct());
  // All nine keys of the section are tried although the very first was refused: this record is
  // saved without stopping at a failure.
  EXPECT_EQ(aperture_store.attempted.size(), 9u);

  IniDocument document;
  IniTextStore store(document, nullptr);
  // The same records save with success into a store that accepts writes, so the failures above
  // come from the refusals alone.
  EXPECT_TRUE(morvane::SaveConfig(store, morvane::DefaultCameraStruct()));
  EXPECT_TRUE(morvane::SaveConfig(store, morvane::DefaultCameraSpecialStruct()));
}

TEST(ConfigRecordsTest, ValuesWithLineBreaksAreRefused) {
  IniDocument document;
  IniTextStore store(document, nullptr);
  // Written as it is, this value would become two lines, and the second would be read back as the
  // key Yorl, which sets another field of the same section.
  EXPECT_FALSE(morvane::WriteKey(store, "Misc", "GainFileName", "a.gai\r\nYorl=1"));
  EXPECT_FALSE(document.Find("Misc", "Yorl").has_value());
  // The value is refused as a whole: the part before the line break is not stored either.
  EXPECT_FALSE(document.Find("Misc", "GainFileName").has_value());
}

}  // namespace

namespace {

// Every key-table entry is checked against its field when it is compiled
// (KEY_ENTRY): these are the checks a wrong entry fails.
using morvane::KeyForm;
using morvane::key_table_internal::FieldFits;
// The failing cases ask FieldFits directly, because a wrong KEY_ENTRY would stop the compiler
// instead of giving a false that can be tested.
static_assert(!FieldFits<KeyForm::kInt, bool>(), "an int key on a bool field");
static_assert(!FieldFits<KeyForm::kBool, std::int32_t>(), "a bool key on an int field");
// An int key holds one number, so an array field needs an entry per element, such as
// CameraGain[1], or a list form.
static_assert(!FieldFits<KeyForm::kInt, std::int32_t[4]>(), "an int key on a whole array");
static_assert(!FieldFits<KeyForm::kText, std::int32_t[4]>(), "a text key on numbers");
// 65 elements are one more than kMaxListElements allows.
static_assert(!FieldFits<KeyForm::kIntList, std::int32_t[65]>(), "a list longer than a read can hold");
// Only the innermost element type and the total size count for a list, so 2 x 8 passes as 16
// numbers. A text, by contrast, must be an array of one dimension.
static_assert(FieldFits<KeyForm::kIntList, std::int32_t[2][8]>(), "a table of lists is one list");
// A point type derived from tagDBLPOINT is accepted as long as it adds no size, since the form
// reads and writes just the two doubles of the base.
static_assert(FieldFits<KeyForm::kDoublePoint, TDblPoint>() && FieldFits<KeyForm::kDoublePoint, tagDBLPOINT>());
// For a list `extra` counts elements, not bytes.
static_assert(KEY_ENTRY(CameraSpecialStruct, "PLL", kIntList, PLL).extra == 7, "a list's length is its field's");
// For a text `extra` is the size of the field in bytes, with room for the NUL included.
static_assert(KEY_ENTRY(CameraStruct, "File", kText, CAMFile).extra == sizeof(CameraStruct::CAMFile));

}  // namespace
