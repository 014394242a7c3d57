// The normalising rules of the setters and the records they update in turn.
#include <cstring>

#include <gtest/gtest.h>

#include "morvane/records/app_settings.h"
#include "morvane/config/config.h"
#include "morvane/records/ranges.h"
#include "testing/morvane/config_fixture.h"

namespace morvane_test {
namespace {

// Each change here goes into a copy, because GetCapture returns the record by value, so nothing
// takes effect before SetCapture. The requested values all differ from the ones expected back,
// which shows that the setter replaces them and does not reject the whole record: Average comes
// through in the same call.
TEST_F(ConfigTest, CaptureSetterHoldsFeaturesOff) {
  auto config = MakeConfig();
  CaptureStruct capture = config->GetCapture();
  capture.CaptureInterval = 5;
  // Asks for input 1 both in the list and as the selected input. The setter turns this into input
  // 0 alone, so list entry 0 reads 1, entry 1 reads 0 and CameraInput reads 0.
  capture.CameraInputList[1] = 1;
  capture.CameraInput = 1;
  capture.VideoTriggerLevel[0] = 3;
  capture.Summing = true;
  capture.GainCorrect = true;
  capture.ReferenceSubtract = true;
  capture.Convolution = 2;
  capture.Average = true;
  config->SetCapture(capture);
  // The unary plus in the checks below hands the macro a promoted copy of the field instead of a
  // reference to the field itself.
  const CaptureStruct stored = config->GetCapture();
  EXPECT_EQ(+stored.CaptureInterval, 1);
  EXPECT_EQ(+stored.CameraInputList[0], 1);
  EXPECT_EQ(+stored.CameraInputList[1], 0);
  EXPECT_EQ(+stored.CameraInput, 0);
  EXPECT_EQ(+stored.VideoTriggerLevel[0], 0);
  EXPECT_FALSE(stored.Summing);
  EXPECT_FALSE(stored.GainCorrect);
  EXPECT_FALSE(stored.ReferenceSubtract);
  EXPECT_EQ(+stored.Convolution, 0);
  EXPECT_TRUE(stored.Average);                           // not held off
  EXPECT_EQ(+vxd_->captures.back().CaptureInterval, 1);  // the driver gets the stored record
}

TEST_F(ConfigTest, OfflineCapturesFromTheFrameStoreOnly) {
  auto config = MakeConfig();
  MiscStruct misc = config->GetMisc();
  // The offline flag must be stored before the captures, because SetCapture consults it on each
  // call. Setting it only in the local copy would change nothing.
  misc.Offline = true;
  config->SetMisc(misc);
  // Method 4 is in the list as well, to show that the permitted value passes unchanged while 0 to
  // 3 are replaced by it.
  for (int method : {0, 1, 2, 3, 4}) {
    CaptureStruct capture = config->GetCapture();
    capture.CaptureMethod = method;
    config->SetCapture(capture);
    EXPECT_EQ(+config->GetCapture().CaptureMethod, 4) << method;
  }
}

// Non-700 boards: gain factor 1.0 is CameraGain1, 4.0 CameraGain4, linear
// between; a black level above 511 is a DAC value brought back to nominal.
TEST_F(ConfigTest, GainAndBlackLevelOfAnEarlierBoard) {
  auto config = MakeConfig();
  MiscStruct misc = config->GetMisc();
  misc.FrameGrabberModel = 400;
  // The two gains give a slope of (400 - 100) / (4.0 - 1.0) = 100 for each unit of the factor.
  // Factor 2.5 therefore gives 250, and the same line runs on outside the pair: 0.5 gives 50 and
  // 6.0 gives 600 before the clamp.
  misc.CameraGain1 = 100;
  misc.CameraGain4 = 400;
  misc.CameraBlack = 488;
  // SetCapture converts with the board values stored at that moment, so the board record has to go
  // in first.
  config->SetMisc(misc);
  const struct {
    double effect;
    int black;
    int gain, stored_black;
  } kCases[] = {
      {1.0, 256, 100, 256},   {2.5, 300, 250, 300},                         // nominal black levels stay
      {4.0, 0, 400, 0},       {0.5, 511, 50, 511},  {1.0, 1000, 100, 272},  // (1000 - 488) * 512 / 16384 + 256
      {1.0, 600, 100, 259},                                                 // 112 * 512 / 16384 = 3.5, truncated
      {6.0, 16383, 511, 511},  // gain 600 and black 752 clamped to the range 0..511
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " black " << c.black);
    // The record is read afresh for each case, and both inputs of the conversion are set again, so
    // no result of the previous case is converted a second time.
    CaptureStruct capture = config->GetCapture();
    capture.CameraGainEffect[0] = c.effect;
    capture.CameraBlack[0] = c.black;
    config->SetCapture(capture);
    EXPECT_EQ(+config->GetCapture().CameraGain[0], c.gain);
    EXPECT_EQ(+config->GetCapture().CameraBlack[0], c.stored_black);
  }
  // A black level below the board's reference is brought back to 0.
  CaptureStruct capture = config->GetCapture();
  // The local copy still carries model 400 and both gains, so only the black reference changes.
  // With 9000 as reference, a DAC value of 600 lies far below it and the conversion goes negative.
  misc.CameraBlack = 9000;
  config->SetMisc(misc);
  capture.CameraBlack[0] = 600;
  config->SetCapture(capture);
  EXPECT_EQ(+config->GetCapture().CameraBlack[0], 0);  // -8400 * 512 / 16384 + 256 = -6 -> 0
}

// 700 series: the gain is interpolated between the board's values at the
// factors 0.8, 0.9 .. 1.3; a nominal black level becomes a DAC value.
TEST_F(ConfigTest, GainAndBlackLevelOfA700SeriesBoard) {
  auto config = MakeConfig();
  MiscStruct misc = config->GetMisc();
  misc.FrameGrabberModel = 714;
  // Entry i belongs to the factor 0.8 + i * 0.1, so 1200 is the gain at 1.0 and 2100 the gain at
  // 1.3. The steps grow from 100 to 400, so a result shows which pair was used: 1.2333 gives 1700
  // + 0.333 * 400 = 1833.
  const std::int32_t gains[8] = {1000, 1100, 1200, 1400, 1700, 2100, 0, 0};
  // A byte copy, so CameraGain must hold at least eight 32-bit integers; with another element type
  // or a shorter array this line would have to change.
  std::memcpy(misc.CameraGain, gains, sizeof gains);
  // 4000 is the DAC value that stands for the nominal black level 256. Each nominal step away from
  // 256 moves it by 32, so 511 becomes 255 * 32 + 4000 = 12160.
  misc.CameraBlack = 4000;
  config->SetMisc(misc);
  const struct {
    double effect;
    int black;
    double stored_effect;
    int gain, stored_black;
  } kCases[] = {
      {1.0, 256, 1.0, 1200, 4000},
      {1.0333, 300, 1.0333, 1266, 5408},   // 1200 + 0.0333 * 10 * 200; (300 - 256) * 32 + 4000
      {0.8333, 512, 0.8333, 1033, 512},    // 512 and above is a DAC value already
      {1.2333, 511, 1.2333, 1833, 12160},  // from the 1.2..1.3 pair
      {1.5, 0, 1.5, 2900, 0},              // past 1.3 it extrapolates; -8192 + 4000 -> 0
      {3.0, 256, 2.0, 4900, 4000},         // the factor is limited to 2.0
      {1.0, 20000, 1.0, 1200, 20000},      // a DAC value is not clamped
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " black " << c.black);
    CaptureStruct capture = config->GetCapture();
    capture.CameraGainEffect[0] = c.effect;
    capture.CameraBlack[0] = c.black;
    config->SetCapture(capture);
    // Compared exactly, not within a tolerance: apart from the limit at 2.0 the setter must keep
    // the factor bit for bit. The gains beyond 1.3 use the limited factor and the last pair, so
    // 3.0 gives 1700 + 8 * 400 = 4900.
    EXPECT_EQ(+config->GetCapture().CameraGainEffect[0], c.stored_effect);
    EXPECT_EQ(+config->GetCapture().CameraGain[0], c.gain);
    EXPECT_EQ(+config->GetCapture().CameraBlack[0], c.stored_black);
  }
}

TEST_F(ConfigTest, RawGainsAreStoredAsGiven) {
  auto config = MakeConfig();
  MiscStruct misc = config->GetMisc();
  // IntGain makes the caller's gain the one that counts. The factor 3.0 set below then does not
  // recompute the 77, and the black level 900 stays although it lies above 511, where the earlier
  // boards' conversion would have rescaled it.
  misc.IntGain = true;
  config->SetMisc(misc);
  CaptureStruct capture = config->GetCapture();
  capture.CameraGain[0] = 77;
  capture.CameraGainEffect[0] = 3.0;
  capture.CameraBlack[0] = 900;
  config->SetCapture(capture);
  EXPECT_EQ(+config->GetCapture().CameraGain[0], 77);
  EXPECT_EQ(+config->GetCapture().CameraBlack[0], 900);
}

TEST_F(ConfigTest, GenlockCameraTakesTheBoardsDepthAndSquarePixels) {
  auto config = MakeConfig();
  const struct {
    int model;
    int bits;
  } kCases[] = {
      {300, 8}, {400, 10}, {500, 12}, {512, 12},                    // rounded down to its hundreds
      {708, 8}, {710, 10}, {712, 12}, {714, 14}, {700, 6}, {0, 6},  // no rule: the camera's own depth
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.model);
    MiscStruct misc = config->GetMisc();
    misc.FrameGrabberModel = c.model;
    config->SetMisc(misc);
    CameraStruct camera = config->GetCamera();
    // SyncSource 0 is the case in which the board decides. The depth 6 is one that no board rule
    // yields, so reading it back means that the model had no rule. The two pixel scales differ so
    // that the horizontal one can be seen taking the vertical one's value.
    camera.SyncSource = 0;
    camera.PixelBits = 6;
    camera.PixelHScale = 9.9;
    camera.PixelVScale = 8.6;
    config->SetCamera(camera, false);
    EXPECT_EQ(+config->GetCamera().PixelBits, c.bits);
    EXPECT_EQ(+config->GetCamera().PixelHScale, 8.6);
    // The driver must receive the record after the rules were applied, not the caller's depth of
    // 6.
    EXPECT_EQ(+vxd_->cameras.back().PixelBits, c.bits);
  }
  // A digital camera keeps both.
  CameraStruct camera = config->GetCamera();
  // With SyncSource 1 the horizontal scale is no longer tied to the vertical one: 9.9 is stored
  // next to the 8.6 left by the last case.
  camera.SyncSource = 1;
  camera.PixelBits = 6;
  camera.PixelHScale = 9.9;
  config->SetCamera(camera, false);
  EXPECT_EQ(+config->GetCamera().PixelBits, 6);
  EXPECT_EQ(+config->GetCamera().PixelHScale, 9.9);
  EXPECT_EQ(+config->GetCamera().PixelVScale, 8.6);
}

TEST_F(ConfigTest, CameraSetterForcesItsFixedFields) {
  auto config = MakeConfig();
  // The lower-case name is deliberate: outside construction the setter stores it in capitals. The
  // last test of this file shows that during construction it is stored as given.
  CameraStruct camera = NamedCamera("cam1.cam");
  camera.NumberFrames = 8;
  camera.FramesNotSize = false;
  camera.PixelUnits = 3;
  camera.Lens = true;
  config->SetCamera(camera, false);
  const CameraStruct stored = config->GetCamera();
  EXPECT_EQ(+stored.NumberFrames, 1);
  EXPECT_TRUE(stored.FramesNotSize);
  EXPECT_EQ(+stored.PixelUnits, 1);
  EXPECT_FALSE(stored.Lens);
  EXPECT_STREQ(stored.CAMFile, "CAM1.CAM");
}

TEST_F(ConfigTest, CameraChangesRebuildTheCaptureWindowOrTheComputations) {
  auto config = MakeConfig();
  config->SetCamera(NamedCamera("CAM1.CAM"), false);
  POINT panned{200, 100};
  // Moves the capture window away from its default place at (112, 32). The position then serves as
  // a marker: x is still 200 after a call that left the window alone, and 112 after one that
  // rebuilt it.
  config->SetPanAndZoom(panned, 0);

  // Same file, binning and memory: the capture window stays where it was.
  CameraStruct camera = config->GetCamera();
  camera.Gamma = 2.0;
  config->SetCamera(camera, false);
  EXPECT_EQ(+config->GetCapture().CaptureLoc.x, 200);

  // A scale change re-stores the computations (which hold features off).
  config->Computations.Gauss = true;
  camera.PixelVScale = 7.0;
  config->SetCamera(camera, false);
  EXPECT_FALSE(config->GetComputations().Gauss);
  EXPECT_EQ(+config->GetCapture().CaptureLoc.x, 200);

  // The name compares case-sensitively with the stored upper-case name.
  camera.PixelVScale = 7.0;
  // The same name in small letters differs from the stored CAM1.CAM, so the setter takes it for a
  // new camera file and rebuilds the window, although scale, binning and the other fields are
  // unchanged.
  std::strcpy(camera.CAMFile, "cam1.cam");
  config->SetCamera(camera, false);
  EXPECT_EQ(+config->GetCapture().CaptureLoc.x, 112);
  EXPECT_EQ(+config->GetCapture().CaptureLoc.y, 32);

  // A new binning recomputes the largest capture.
  config->SetPanAndZoom(panned, 0);
  // Reads the record back to get the upper-case name. The local copy still holds the lower-case
  // one, which would count as a new file by itself and hide the effect of the binning.
  camera = config->GetCamera();
  camera.Resolution = 1;
  config->SetCamera(camera, false);
  // The camera window is 632 pixels wide (112 to 743), and Resolution 1 halves it: 632 / 2 = 316.
  // The capture record takes over the camera's binning in the same call.
  EXPECT_EQ(+config->GetCapture().MaxHorizontal, 316);
  EXPECT_EQ(+config->GetCapture().CaptureResolution, 1);
  EXPECT_EQ(+config->GetCapture().CaptureLoc.x, 112);
}

TEST_F(ConfigTest, CameraWindowChangesRebuildTheCaptureAndClampTheOrigin) {
  auto config = MakeConfig();
  config->SetCamera(NamedCamera("CAM1.CAM"), false);
  POINT panned{200, 100};
  config->SetPanAndZoom(panned, 0);
  // This point lies inside the present window of 112..743 x 32..511, so it is stored as given and
  // can only move when the window changes below.
  config->SetManualOrigin(POINT{700, 500});

  CameraSpecialStruct special = config->GetCameraSpecial();
  special.PLL[0] = 770;  // not the window: nothing rebuilt
  config->SetCameraSpecial(special);
  EXPECT_EQ(+config->GetCapture().CaptureLoc.x, 200);
  // The driver gets the record even when nothing in the configuration has to be rebuilt.
  EXPECT_EQ(+vxd_->specials.back().PLL[0], 770);

  // The new window covers 0..319 x 0..239. At binning 2^2 the largest capture is 320 / 4 = 80 by
  // 240 / 4 = 60, and the manual origin (700, 500) is pulled to the last pixel on both axes, (319,
  // 239).
  special.HorizontalStart = 0;
  special.HorizontalSize = 320;
  special.VerticalStart = 0;
  special.VerticalSize = 240;
  config->SetCameraSpecial(special);
  EXPECT_EQ(+config->GetCapture().MaxHorizontal, 80);
  EXPECT_EQ(+config->GetCapture().MaxVertical, 60);
  EXPECT_EQ(+config->GetCapture().CaptureLoc.x, 0);
  EXPECT_EQ(+config->GetCapture().CaptureLoc.y, 0);
  // The manual origin is kept inside the new window.
  EXPECT_EQ(+config->GetDisplay().ManualOrigin.x, 319);
  EXPECT_EQ(+config->GetDisplay().ManualOrigin.y, 239);
}

TEST_F(ConfigTest, NoTransferModeNoExternalTrigger) {
  auto config = MakeConfig();
  config->SetCamera(NamedCamera("CAM1.CAM"), false);
  CaptureStruct capture = config->GetCapture();
  capture.TriggerType = 3;
  // Again a marker position, so that a rebuild of the capture window can be seen as a jump back to
  // x = 112.
  capture.CaptureLoc = POINT{200, 100};
  config->SetCapture(capture);
  CameraSpecialStruct special = config->GetCameraSpecial();
  // SetCameraSpecial reaches into the capture record here: without a transfer mode the stored
  // TriggerType 3 is set to 0. The window fields stay as they are, so the rebuild below comes from
  // the mode and trigger alone.
  special.TransferMode = 0;
  config->SetCameraSpecial(special);
  EXPECT_EQ(+config->GetCapture().TriggerType, 0);
  // Counted as a change: the capture window is rebuilt.
  EXPECT_EQ(+config->GetCapture().CaptureLoc.x, 112);
}

TEST_F(ConfigTest, ComputationsSetterHoldsStagesOff) {
  auto config = MakeConfig();
  ComputationsStruct computations = config->GetComputations();
  computations.EnergyOfBeam = 5.0;
  // Quant is asked for as off, the opposite of the other flags, because the setter forces this one
  // on while it holds the stages below off.
  computations.Quant = false;
  computations.Ellip = computations.Gauss = computations.Tophat = true;
  computations.Divergence = computations.Histogram = computations.Statistics = true;
  computations.EnergyConv = computations.DensityConv = 3.0;
  // ClipLow is not among the forced fields; it must come back as 20.0, which shows that the rest
  // of the record is taken over.
  computations.ClipLow = 20.0;
  config->SetComputations(computations);
  const ComputationsStruct stored = config->GetComputations();
  EXPECT_EQ(+stored.EnergyOfBeam, 0.0);
  EXPECT_TRUE(stored.Quant);
  EXPECT_FALSE(stored.Ellip || stored.Gauss || stored.Tophat);
  EXPECT_FALSE(stored.Divergence || stored.Histogram || stored.Statistics);
  EXPECT_EQ(+stored.EnergyConv, 1.0);
  EXPECT_EQ(+stored.DensityConv, 1.0);
  EXPECT_EQ(+stored.ClipLow, 20.0);

  // The overload with three values puts the second into EnergyOfFrame and the third into
  // EnergyUnits. EnergyOfBeam keeps its forced 0.0 on this path too, so the rule does not depend
  // on which overload is called.
  config->SetComputations(2.0, 1234.5, 3);
  EXPECT_EQ(+config->GetComputations().EnergyOfFrame, 1234.5);
  EXPECT_EQ(+config->GetComputations().EnergyUnits, 3);
  EXPECT_EQ(+config->GetComputations().EnergyOfBeam, 0.0);
}

TEST_F(ConfigTest, DisplaySetterForcesItsFields) {
  auto config = MakeConfig();
  // Nearly every field is set to something the setter does not accept. Rotate is the exception:
  // its 90 has to come through.
  DisplayStruct display = config->GetDisplay();
  display.Cursors = 0;
  display.CursorProfiles = false;
  display.Origin = 3;
  display.ScaleType = 2;
  display.BeamDisplay = 4;
  // A narrow threshold band is widened to 0..16383, which is the full range of 14-bit pixels (2^14
  // - 1).
  display.LowerThreshold = 10.0;
  display.UpperThreshold = 20.0;
  display.ColorBar = true;
  display.CursorAxis = 1;
  display.Crosshair = 4;
  display.Grid = true;
  display.BeamView2D = true;
  display.BeamColors = 4;
  display.Rotate = 90;
  // The point is out of range at opposite ends, x too small and y too large, so both limits of the
  // clamp are exercised at once.
  display.ManualOrigin = POINT{0, 9999};
  config->SetDisplay(display);
  const DisplayStruct stored = config->GetDisplay();
  EXPECT_EQ(+stored.Cursors, 2);
  EXPECT_TRUE(stored.CursorProfiles);
  EXPECT_EQ(+stored.Origin, 1);
  EXPECT_EQ(+stored.ScaleType, 0);
  EXPECT_EQ(+stored.BeamDisplay, 0);
  EXPECT_EQ(+stored.LowerThreshold, 0.0);
  EXPECT_EQ(+stored.UpperThreshold, 16383.0);
  EXPECT_FALSE(stored.ColorBar);
  EXPECT_EQ(+stored.CursorAxis, 0);
  EXPECT_EQ(+stored.Crosshair, 0);
  EXPECT_FALSE(stored.Grid);
  EXPECT_EQ(+stored.BeamColors, 1);
  EXPECT_EQ(+stored.Rotate, 90);
  // Clamped into the camera window 112..743 x 32..511.
  EXPECT_EQ(+stored.ManualOrigin.x, 112);
  EXPECT_EQ(+stored.ManualOrigin.y, 511);

  display.BeamView2D = false;  // the 3-D view keeps its colour scheme
  // The local record still holds the values as requested, not the stored ones, so BeamColors is
  // asked for as 4 again. Only the change of view decides whether it is replaced by 1.
  config->SetDisplay(display);
  EXPECT_EQ(+config->GetDisplay().BeamColors, 4);
}

TEST_F(ConfigTest, OpenBeamWindowKeepsTheDisplaySettings) {
  testing_kit::FakeBeam& beam = beam_;  // the fixture's: it outlives the configuration
  auto config = MakeConfig();
  const DisplayStruct before = config->Display;
  // The window starts with the same settings as the configuration, so the rotation below is the
  // one difference that SetDisplay can find.
  beam.display = before;
  config->SetActiveBeam(&beam);
  DisplayStruct display = config->GetDisplay();
  display.Rotate = 135;
  config->SetDisplay(display);
  EXPECT_EQ(beam.set_calls, 1);
  EXPECT_EQ(+beam.display.Rotate, 135);
  EXPECT_EQ(+config->GetDisplay().Rotate, 135);  // the window's settings
  // Looks at the public record directly, because GetDisplay answers with the window's settings
  // while a beam window is active. The configuration's own record must not have changed in any
  // byte.
  EXPECT_EQ(std::memcmp(&config->Display, &before, sizeof before), 0);
  // The same settings again are not given to the window.
  config->SetDisplay(display);
  EXPECT_EQ(beam.set_calls, 1);
}

TEST_F(ConfigTest, ReferenceSourceIsSharedByCaptureAndDisplay) {
  auto config = MakeConfig();
  CaptureStruct capture = config->GetCapture();
  capture.ReferenceSource = 2;
  // Each of the two setters also updates the other record. The second half uses another value, 1,
  // so that the value left over from the first half cannot pass for a successful update.
  config->SetCapture(capture);
  EXPECT_EQ(+config->GetDisplay().ReferenceSource, 2);
  DisplayStruct display = config->GetDisplay();
  display.ReferenceSource = 1;
  config->SetDisplay(display);
  EXPECT_EQ(+config->GetCapture().ReferenceSource, 1);
  EXPECT_EQ(+config->GetDisplay().ReferenceSource, 1);
}

TEST_F(ConfigTest, LogFileNamesGetTheirExtensions) {
  auto config = MakeConfig();
  const struct {
    const char* data;
    const char* results;
    const char* stored_data;
    const char* stored_results;
  } kCases[] = {
      {"run1", "run1", "run1.MB3", "run1.RLG"},
      {"run1.dat", "res.txt", "run1.dat", "res.txt"},
      {"FRM", "RDR", "FRM", "RDR"},  // the remote-control channels
      {"rdd", "rdd", "rdd", "rdd.RLG"},
      {"logs.d/run", "logs.d/res", "logs.d/run.MB3", "logs.d/res.RLG"},  // the folder's dot does not count
  };
  // An extension is added only to a name that has none and is not a channel name. The two fields
  // do not share their channel names: rdd stays as it is for the data file but becomes rdd.RLG for
  // the results.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.data);
    LoggingStruct logging = config->GetLogging();
    std::strcpy(logging.DataFileName, c.data);
    std::strcpy(logging.ResultsFileName, c.results);
    config->SetLogging(logging);
    EXPECT_STREQ(config->GetLogging().DataFileName, c.stored_data);
    EXPECT_STREQ(config->GetLogging().ResultsFileName, c.stored_results);
  }
  MiscStruct misc = config->GetMisc();
  // The data extension follows the stored board model when SetLogging runs: .MB3 in the cases
  // above and .MB7 for a 700 series board. The model must therefore be stored before the name.
  misc.FrameGrabberModel = 712;
  config->SetMisc(misc);
  LoggingStruct logging = config->GetLogging();
  std::strcpy(logging.DataFileName, "run2");
  config->SetLogging(logging);
  EXPECT_STREQ(config->GetLogging().DataFileName, "run2.MB7");
}

TEST_F(ConfigTest, M2SettersKeepTheTableLength) {
  auto config = MakeConfig();
  M2Struct m2 = config->GetM2();
  m2.ZFix = 1000;
  m2.ZLens = 200;
  m2.ZCam = 50;
  // ZCal is derived, so the value given here is overwritten by the sum of the other three lengths:
  // 1000 + 200 + 50 = 1250.
  m2.ZCal = 1;
  m2.NDIndex = 5;
  config->SetM2(m2);
  EXPECT_EQ(+config->GetM2().ZCal, 1250);
  EXPECT_EQ(+config->GetM2().NDIndex, 5);

  M2Struct z = config->GetM2();
  z.ZFix = 1300;
  z.ZLens = 0;
  z.ZCam = 0;
  z.ZMin = 40;
  z.ZStart = 100;
  z.ZStop = 900;
  z.ZStep = 25;
  z.ZLocation = 300;
  z.StepRate = 1500;
  z.NDIndex = 9;        // not taken by the Z setter
  z.FocalLength = 777;  // nor this
  // Takes over the Z fields alone and derives ZCal again, 1300 + 0 + 0 = 1300. The rest of the
  // record stays, so NDIndex is still the 5 stored by SetM2.
  config->SetM2_Z(z);
  const M2Struct after_z = config->GetM2();
  EXPECT_EQ(+after_z.ZCal, 1300);
  EXPECT_EQ(+after_z.ZMin, 40);
  EXPECT_EQ(+after_z.ZStart, 100);
  EXPECT_EQ(+after_z.ZStop, 900);
  EXPECT_EQ(+after_z.ZStep, 25);
  EXPECT_EQ(+after_z.ZLocation, 300);
  EXPECT_EQ(+after_z.StepRate, 1500);
  EXPECT_EQ(+after_z.NDIndex, 5);
  EXPECT_NE(+after_z.FocalLength, 777);

  M2Struct nd = config->GetM2();
  nd.NDIndex = 7;
  nd.NDTable[1][3] = 250;
  nd.NDList[10].NDValue = 330;
  // These two lengths must not arrive. SetM2_ND takes the ND fields and leaves the Z part, with
  // its derived ZCal of 1300, as SetM2_Z left it.
  nd.ZFix = 1;
  nd.ZCal = 2;
  config->SetM2_ND(nd);
  const M2Struct after_nd = config->GetM2();
  EXPECT_EQ(+after_nd.NDIndex, 7);
  EXPECT_EQ(+after_nd.NDTable[1][3], 250);
  EXPECT_EQ(+after_nd.NDList[10].NDValue, 330);
  EXPECT_EQ(+after_nd.ZFix, 1300);
  EXPECT_EQ(+after_nd.ZCal, 1300);
}

TEST_F(ConfigTest, MiscSetterOffersEveryOptionInDemoMode) {
  auto config = MakeConfig();
  MiscStruct misc = config->GetMisc();
  misc.Option4Camera = false;
  misc.OptionDigitalCamera = false;
  config->SetMisc(misc);
  EXPECT_FALSE(config->GetMisc().Option4Camera);
  morvane::SetDemoInterval(500);
  // The local copy still has both options off. In demo mode the setter switches them on while
  // storing; the earlier call with the same record left them off.
  config->SetMisc(misc);
  EXPECT_TRUE(config->GetMisc().Option4Camera);
  EXPECT_TRUE(config->GetMisc().OptionDigitalCamera);

  config->SetSticky(2, "beam after the lens");
  EXPECT_EQ(+config->GetMisc().StickyComment, 2);
  EXPECT_STREQ(config->GetMisc().CommentLine, "beam after the lens");
}

TEST_F(ConfigTest, ApertureWithoutShapeSwitchesTheTopHatOff) {
  auto config = MakeConfig();
  ComputationsStruct computations = config->GetComputations();
  computations.TophatMethod = 2;
  config->SetComputations(computations);
  ApertureStruct aperture = config->GetAperture();
  // Any shape but 0 leaves the top-hat method alone. DisplayShape does not matter for this, as the
  // setter stores it as 0 whatever was asked for.
  aperture.DrawShape = 3;
  aperture.DisplayShape = 3;
  config->SetAperture(aperture);
  EXPECT_EQ(+config->GetAperture().DisplayShape, 0);
  EXPECT_EQ(+config->GetComputations().TophatMethod, 2);
  aperture.DrawShape = 0;
  config->SetAperture(aperture);
  EXPECT_EQ(+config->GetComputations().TophatMethod, 0);
}

// Origin 1 counts y down from the camera window's top; at binning 2^2 the
// origin-relative centre (10, 20) sensor pixels is sensor (122, 49), frame
// (2.5, 4.25) from the capture location (112, 32).
TEST_F(ConfigTest, ApertureInWorldUnitsIsStoredInFramePixels) {
  auto config = MakeConfig();
  config->SetCamera(NamedCamera("CAM1.CAM"), false);  // 13 um pixels
  ApertureStruct aperture = config->GetAperture();
  aperture.DrawShape = 1;
  // For x: 130 / 13 = 10 sensor pixels from the origin at 112 gives 122, and (122 - 112) / 4 = 2.5
  // frame pixels. The axes are lengths and need no origin: 104 / 13 / 4 = 2.0 and 52 / 13 / 4 =
  // 1.0.
  aperture.CenterXLoc = 130.0;
  aperture.CenterYLoc = 260.0;
  aperture.Major = 104.0;
  aperture.Minor = 52.0;
  config->SetApertureWorld(aperture);
  const ApertureStruct stored = config->GetAperture();
  EXPECT_DOUBLE_EQ(+stored.CenterXLoc, 2.5);
  EXPECT_DOUBLE_EQ(+stored.CenterYLoc, 4.25);
  EXPECT_DOUBLE_EQ(+stored.Major, 2.0);
  EXPECT_DOUBLE_EQ(+stored.Minor, 1.0);
}

TEST_F(ConfigTest, OriginPointsOfTheOriginChoices) {
  testing_kit::FakeBeam& beam = beam_;  // a window may hold any origin choice
  auto config = MakeConfig();
  config->SetCamera(NamedCamera("CAM1.CAM"), false);
  // The fake window's settings are written directly, because SetDisplay would store any origin
  // choice as 1 and the other choices could not be reached.
  beam.display = config->GetDisplay();
  beam.display.ManualOrigin = POINT{300, 200};
  config->SetActiveBeam(&beam);
  ZEVHeader header{};
  // Only the capture part of the header is filled. Choices 3 and 4 take their window from it,
  // while 1 and 2 use the configured camera window. A bottom edge is one past the last row: 32 +
  // 480 = 512.
  header.Capture = config->GetCapture();
  header.Capture.CaptureLoc = POINT{120, 40};
  header.Capture.CaptureSize = POINT{100, 50};
  header.Capture.CaptureResolution = 1;
  const struct {
    int origin;
    POINT expected;
  } kCases[] = {
      {0, {300, 200}}, {1, {112, 512}},  // camera window 112.. x 32..511: bottom-left
      {2, {112, 32}},                    // top-left
      {3, {120, 140}},                   // capture window bottom-left: 40 + (50 << 1)
      {4, {120, 40}},                    // capture window top-left
      {5, {0, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.origin);
    beam.display.Origin = c.origin;
    const POINT origin = config->GetOrigin(&header);
    EXPECT_EQ(origin.x, c.expected.x);
    EXPECT_EQ(origin.y, c.expected.y);
  }
}

TEST_F(ConfigTest, SettersOnlyStoreDuringConstruction) {
  // With noInit the object stays in its construction phase, where the setters store a record
  // without updating the others that depend on it.
  auto config = MakeConfig(/*noInit=*/true);
  ASSERT_TRUE(config->constructing());
  config->SetCameraSpecial(morvane::DefaultCameraSpecialStruct());
  CaptureStruct capture = morvane::DefaultCaptureStruct();
  capture.NumZooms = 1;
  capture.CaptureResolution = 0;
  config->SetCapture(capture);
  const POINT location = config->GetCapture().CaptureLoc;
  // A new camera file would rebuild the capture window; while constructing
  // it is only stored.
  config->SetCamera(NamedCamera("cam1.cam"), false);
  EXPECT_STREQ(config->GetCamera().CAMFile, "cam1.cam");
  EXPECT_EQ(+config->GetCapture().CaptureLoc.x, location.x);
  // Still the built-in width. A rebuild for the new camera file would have recomputed it from the
  // camera window.
  EXPECT_EQ(+config->GetCapture().MaxHorizontal, 128);
  // The top-hat follows an aperture only outside construction.
  ComputationsStruct computations = config->GetComputations();
  computations.TophatMethod = 1;
  config->SetComputations(computations);
  config->SetAperture(morvane::DefaultApertureStruct());
  EXPECT_EQ(+config->GetComputations().TophatMethod, 1);
  // The driver still hears of every record.
  EXPECT_EQ(vxd_->cameras.size(), 1u);
  EXPECT_EQ(vxd_->specials.size(), 1u);
}

}  // namespace
}  // namespace morvane_test
