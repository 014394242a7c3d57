// The capture component's settings side on the simulated bench: what Loaded
// sets up, the three setters and their rules, the getters, the exceptions.
#include "components/capture/component/capture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/driver/capture_strings.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/win/message.h"
#include "platform/win/post.h"
#include "platform/win/string_resource.h"
#include "sim/bench.h"
#include "testing/message_pump.h"
#include "testing/message_recorder.h"
#include "testing/temp_dir.h"

namespace {

namespace cap = components::capture;

// The component with its hooks counted.
class CountingCapture : public cap::TCapture {
 public:
  using TCapture::TCapture;
  // The counters are plain members that begin at 0 before loading, so calls made by Loaded are
  // already in them. A test interested in later calls notes the value first or sets it back to 0.
  int gamma_tables = 0;
  int gamma_bits = 0;
  int autocal_off = 0;
  int allocations = 0;
  int releases = 0;
  // The four overrides replace the base's work and don't call it: no table is computed, no frame
  // is allocated and no reference is invalidated. Tests that read table entries, pixels or HasData
  // therefore create a plain cap::TCapture instead.
  void MakeGammaLUT(int bits) override {
    ++gamma_tables;
    gamma_bits = bits;
  }
  void DisableAutoCal() override { ++autocal_off; }
  void AllocateFrameArray() override { ++allocations; }
  // Counts just the calls that release the special frames too; a call with false leaves the
  // counter alone.
  void DeAllocateFrameArray(bool specials) override { releases += specials ? 1 : 0; }
};

// Fixture for the settings tests. A test either calls Load, which starts a bench and then the
// component, or starts its own bench and calls LoadWithoutBench; with no bench at all the
// component comes up offline. Tests that need several components call NewForm between them.
class CaptureTest : public ::testing::Test {
 protected:
  // Gives the test a program folder of its own, holding copies of the three .exo files. The
  // environment variable and the string table are set here so that they are in place before a test
  // starts a bench or loads a component.
  CaptureTest() : folder_("capture") {
    for (const char* name : {"lca1a.exo", "lca1b.exo", "lca2x.exo"}) {
      std::filesystem::copy_file(std::filesystem::path(SIM_FPGA_FOLDER) / name, folder_ / name);
    }
    ::setenv("WIN_LAYER_PROGRAM_DIR", folder_.path().c_str(), 1);
    winlayer::RegisterStringTable(nullptr, cap::kCaptureStrings);
  }
  // The body runs before the members are destroyed, so the variable is already unset while app_,
  // bench_ and the folder are being torn down.
  ~CaptureTest() override { ::unsetenv("WIN_LAYER_PROGRAM_DIR"); }

  // A board of `model` whose default black level is `black`.
  static sim::BenchSettings Board(int model, int black = 8192) {
    // The default 8192 is the middle of the 14-bit scale 0..16383. Tests on boards with the 9-bit
    // scale mostly pass 256, the middle of 0..511.
    sim::BenchSettings s;
    s.board.model = model;
    s.board.black = black;
    // An arbitrary value that LoadedOpensBoardOneAndAppliesTheDefaults expects to read back
    // through the component.
    s.board.serial_number = 42;
    return s;
  }

  // The component on the form, streamed in (Loaded), on this bench.
  CountingCapture& Load(const sim::BenchSettings& settings) {
    // The bench has to run before the component is loaded, because Loaded opens the board. The new
    // bench is started before the assignment destroys the one held so far, so a component using
    // the old bench must have been removed with NewForm by then.
    bench_ = sim::Bench::Start(settings, {sim::FrameClock::Mode::kTimer, false});
    // EXPECT rather than ASSERT: the fatal macros return without a value and can't be used in a
    // function that returns a reference.
    EXPECT_TRUE(bench_);
    return LoadWithoutBench();
  }
  // A new form for the next component (a form streams its components once).
  void NewForm() {
    // Destroys the previous form along with the component it owns. References returned by an
    // earlier Load or LoadWithoutBench dangle from here on.
    app_.DestroyComponents();
    form_ = new vcl::TForm(&app_);
  }
  CountingCapture& LoadWithoutBench() {
    auto* capture = new CountingCapture(form_);  // owned by the form
    capture->SetParent(form_);
    // This is what brings Loaded to run, so the component must have its owner and parent before
    // the call.
    form_->FinishLoading();
    return *capture;
  }

  testing_kit::TempDir folder_;
  std::unique_ptr<sim::Bench> bench_;  // outlives the component
  // Members are destroyed in reverse order of declaration: app_ goes before bench_, and bench_
  // before the folder. Keep this order when adding members.
  vcl::TApplication app_;
  vcl::TForm* form_ = new vcl::TForm(&app_);
};

// The default capture settings with just the trigger changed, so that a difference in the result
// comes from the trigger.
cap::CaptureStruct WithTrigger(int type) {
  cap::CaptureStruct c = cap::DefaultCapture();
  c.TriggerType = type;
  return c;
}

TEST_F(CaptureTest, LoadedOpensBoardOneAndAppliesTheDefaults) {
  CountingCapture& capture = Load(Board(cap::bmGen2Bits14));
  ASSERT_NE(capture.VxD, nullptr);
  EXPECT_FALSE(capture.Visible());
  EXPECT_FALSE(capture.GetOffline());
  EXPECT_EQ(capture.GetFrameGrabberModel(), cap::bmGen2Bits14);
  EXPECT_EQ(capture.GetFrameGrabberSerialNumber(), 42);
  EXPECT_EQ(capture.GetDriverVersion(), 0x0407);
  EXPECT_EQ(capture.GetCameraBlack(), 8192);
  // The unary plus here and below makes a temporary copy of a packed field, since the test macros
  // bind their arguments by reference and a packed field can't be bound that way.
  EXPECT_EQ(+capture.Camera.PixelBits, 14);  // genlock: the board's depth
  EXPECT_EQ(capture.gamma_bits, 14);
  EXPECT_EQ(+capture.CameraSpecial.PLL[4], 1909);
  EXPECT_EQ(capture.Capture.CaptureSize, (cap::Point{632, 480}));
  EXPECT_EQ(capture.Capture.CaptureLoc, (cap::Point{116, 32}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(+capture.Capture.CameraBlack[i], 8192) << i;  // 256 on the 14-bit scale
  EXPECT_EQ(+capture.Capture.CameraGain[0], 96);                                      // G[2]: factor 1
  // Comparing the encoded records checks the whole settings at once: what the driver got is what
  // the component kept, including the values Loaded converted.
  EXPECT_EQ(cap::EncodeCapture(capture.VxD->Capture), cap::EncodeCapture(capture.Capture));
  // From no frame size to 632 x 480: the frame store was made anew once.
  EXPECT_EQ(capture.releases, 1);
  EXPECT_EQ(capture.allocations, 1);
  EXPECT_TRUE(vcl::Application->OnIdle);
  EXPECT_NE(capture.RegUtil, nullptr);
  EXPECT_FALSE(capture.Timer->Enabled());
  EXPECT_EQ(capture.FrameTable.size(), cap::kFrameTableSize);
  // GammaLUT points 4194304 entries into its block, so that negative pixel values can index the
  // table directly. GammaLUT[-8192], for example, is entry 4186112 of the block.
  EXPECT_EQ(capture.GammaLUT - capture.LUTBlock.get(), 4194304);

  // Inputs run from 0 to 3; an index on either side of that range gives -1 instead of reading past
  // the array.
  EXPECT_EQ(capture.GetCameraGain(3), 144);
  EXPECT_EQ(capture.GetCameraGain(4), -1);
  EXPECT_EQ(capture.GetCameraGain(-1), -1);
}

// The driver names the component's own window in its notifications.
TEST_F(CaptureTest, AFilledBufferIsPostedToTheComponentsWindow) {
  testing_kit::VirtualTime time(5000);
  testing_kit::MessageRecorder recorder;
  bench_ = sim::Bench::Start(Board(cap::bmGen2Bits12), {sim::FrameClock::Mode::kTimer, /*lockstep=*/true});
  ASSERT_TRUE(bench_);
  CountingCapture& capture = LoadWithoutBench();
  capture.VxD->RunOption = false;
  capture.VxD->RunFrameCount = 7;
  // Buffer 2 is handed to the board before the run starts. Without it the board would run with
  // nothing to fill and no message would come; the same number returns as the message's last
  // parameter.
  capture.VxD->SetCaptureOk(2);
  capture.VxD->SetRunStop(true);
  const testing_kit::RecordedMessage filled = testing_kit::Posted(capture.Handle(), 0x3402, 0x3402, 2);
  EXPECT_TRUE(testing_kit::PumpUntil(
      [&] {
        // The records are fetched anew on each round, and the whole list is searched because other
        // messages to the same window may come before or after the expected one.
        const auto records = recorder.For(capture.Handle());
        return std::find(records.begin(), records.end(), filled) != records.end();
      },
      1000));
  capture.VxD->SetRunStop(false);
  // The notification thread and the camera end before the recorder and the clock.
  app_.DestroyComponents();
  bench_.reset();
}

TEST_F(CaptureTest, TheFrameSizeFollowsTheTriggerOnAnInterlacedGenlockedCamera) {
  CountingCapture& capture = Load(Board(cap::bmGen1Bits8, 256));
  // With AutoResolution the size is halved when three things meet: sync source 0, transfer mode 1
  // and trigger 1 or 2, so 632 x 480 becomes 316 x 240. Otherwise it stays full, even in the third
  // row, where a shift of 1 was given. In the last row the given shift of 2 yields 632 >> 2 = 158
  // and 480 >> 2 = 120.
  const struct {
    int sync_source, transfer_mode, trigger;
    bool auto_resolution;
    int resolution;
    cap::Point size;
  } kCases[] = {
      {0, 1, 2, true, 0, {316, 240}},  {0, 1, 1, true, 0, {316, 240}}, {0, 1, 0, true, 1, {632, 480}},
      {0, 1, 3, true, 0, {632, 480}},  {1, 1, 2, true, 0, {632, 480}}, {0, 0, 2, true, 0, {632, 480}},
      {0, 1, 0, false, 2, {158, 120}},  // without AutoResolution the given shift stands
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "sync " << c.sync_source << " mode " << c.transfer_mode << " trigger "
                                      << c.trigger << " auto " << c.auto_resolution);
    // SetCapture works out the size from the camera, the special settings and AutoResolution, so
    // these are set before it. A row sets them all, because the component is shared and the
    // previous row's values would otherwise remain.
    cap::CameraStruct camera = cap::DefaultCamera();
    camera.SyncSource = c.sync_source;
    capture.SetCamera(camera);
    cap::CameraSpecialStruct special = cap::DefaultCameraSpecial();
    special.TransferMode = c.transfer_mode;
    capture.SetCameraSpecial(special);
    capture.SetAutoResolution(c.auto_resolution);
    cap::CaptureStruct settings = WithTrigger(c.trigger);
    settings.CaptureResolution = c.resolution;
    capture.SetCapture(settings);
    EXPECT_EQ(capture.Capture.CaptureSize, c.size);
    // The full width is kept beside the reduced one and doesn't shrink with the trigger or the
    // shift.
    EXPECT_EQ(+capture.Capture.MaxHorizontal, 632);
    EXPECT_EQ(capture.VxD->Capture.CaptureSize, c.size);
  }
}

TEST_F(CaptureTest, BlackLevelsComeToTheBoardsScale) {
  // Both conversions are centred on the board's own level, with a factor of 32 between the scales.
  // Upwards, a value below 512 counts as 9-bit: 511 gives (511 - 256) x 32 + 8192 = 16352, and
  // -1000 gives -32000, held to 0. Downwards, a value above 511 counts as 14-bit: with a board
  // level of 256, 1000 gives 744 / 32 = 23, plus 256 = 279.
  const struct {
    int model, board_black, given, stored;
  } kCases[] = {
      {cap::bmGen2Bits12, 8192, 256, 8192},            // the 9-bit centre is the board's own level
      {cap::bmGen2Bits12, 8192, 300, 8192 + 44 * 32},  //
      {cap::bmGen2Bits12, 8192, -1000, 0},             // held to 0..16383
      {cap::bmGen2Bits12, 8192, 511, 16352},           //
      {cap::bmGen2Bits12, 8192, 512, 512},             // already 14-bit
      {cap::bmGen1Bits8, 8192, 16383, 511},            // (8191 x 512) / 16384 + 256
      {cap::bmGen1Bits8, 8192, 600, 19},               // (-7592 x 512) / 16384 = -237 (towards zero)
      {cap::bmGen1Bits8, 8192, 511, 511},              // already 9-bit
      {cap::bmGen1Bits8, 8192, 0x7FFFFFFF, 511},       // no overflow on the way
      {5, 256, 1000, 279},                             // a model of neither family: 9-bit
  };
  // No row has model -1, so the first row loads a component.
  int model = -1;
  CountingCapture* capture = nullptr;
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "model " << c.model << " black " << c.given);
    // Neighbouring rows of one model share a bench, and board_black is read just when the model
    // changes. Rows of the same model that stand together must therefore have the same
    // board_black.
    if (c.model != model) {
      NewForm();
      capture = &Load(Board(c.model, c.board_black));
      model = c.model;
    }
    cap::CaptureStruct settings = cap::DefaultCapture();
    // The conversion covers the four inputs, whether in use or not.
    for (int i = 0; i < 4; ++i) settings.CameraBlack[i] = c.given;
    capture->SetCapture(settings);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(+capture->Capture.CameraBlack[i], c.stored) << i;
  }
}

TEST_F(CaptureTest, TheCurrentInputIsOneInUseAndEveryInputsSettingsAreReset) {
  CountingCapture& capture = Load(Board(cap::bmGen1Bits10, 256));
  // Any nonzero entry marks an input as in use, and its value is kept, as the 7 shows. When the
  // given input is out of range or not in use, the lowest one in use is taken. With none in use,
  // input 0 is chosen and also marked in the list.
  const struct {
    std::array<int, 4> in_use;
    int given, input;
    std::array<int, 4> list;
  } kCases[] = {
      {{0, 0, 0, 0}, 2, 0, {1, 0, 0, 0}},  // none in use: input 0
      {{0, 1, 0, 1}, 2, 1, {0, 1, 0, 1}},  // not in use: the first that is
      {{0, 1, 0, 1}, 3, 3, {0, 1, 0, 1}},  // in use: it stays
      {{0, 0, 1, 0}, 9, 2, {0, 0, 1, 0}},  // no such input
      {{0, 0, 7, 0}, -1, 2, {0, 0, 7, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.given);
    cap::CaptureStruct settings = cap::DefaultCapture();
    for (int i = 0; i < 4; ++i) {
      settings.CameraInputList[i] = c.in_use[i];
      // These values differ from what the setter is expected to leave, so a field that passed
      // through unchanged would fail below.
      settings.CameraShutter[i] = 3;
      settings.CameraGain[i] = 500;
      settings.CameraGainEffect[i] = 2.0;
      settings.VideoTriggerLevel[i] = 9;
    }
    settings.CameraInput = c.given;
    settings.CaptureMethod = 4;
    settings.CaptureInterval = 5;
    settings.TriggerOutDelay = true;
    settings.TriggerPolarity = false;
    settings.TriggerInterval = 6;
    settings.GainCorrect = true;
    settings.ReferenceSubtract = true;
    settings.Convolution = 2;
    capture.SetCapture(settings);
    const cap::CaptureStruct& s = capture.Capture;
    EXPECT_EQ(+s.CameraInput, c.input);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(+s.CameraInputList[i], c.list[i]);
      EXPECT_EQ(+s.CameraShutter[i], 0);
      EXPECT_EQ(+s.CameraGain[i], 0);  // the board's gain at factor 1
      EXPECT_EQ(+s.CameraGainEffect[i], 1.0);
      EXPECT_EQ(+s.VideoTriggerLevel[i], 0);
    }
    // The method comes back as 0 whatever was given. A test that needs another method, such as
    // AHostTakesCapturesThroughOnCapture, has to write the field after SetCapture.
    EXPECT_EQ(+s.CaptureMethod, 0);
    EXPECT_EQ(+s.CaptureInterval, 1);
    EXPECT_TRUE(s.TriggerOutAlways);
    EXPECT_FALSE(s.TriggerOutDelay);
    EXPECT_TRUE(s.TriggerPolarity);
    EXPECT_EQ(+s.TriggerInterval, 1);
    EXPECT_FALSE(s.GainCorrect);
    EXPECT_FALSE(s.ReferenceSubtract);
    EXPECT_EQ(+s.Convolution, 0);
  }
}

TEST_F(CaptureTest, TheReferenceGoesWithTheCurrentInputsBlackLevelAndTheFrameStoreWithTheSize) {
  CountingCapture& capture = Load(Board(cap::bmGen1Bits8, 256));
  cap::CaptureStruct settings = cap::DefaultCapture();
  // Input 1 must be in use for the later switch to it to be accepted; otherwise SetCapture would
  // fall back to input 0.
  settings.CameraInputList[1] = 1;
  capture.SetCapture(settings);
  // Loading has already made the frame store once, so later counts are compared with this value
  // rather than with 0.
  const int releases = capture.releases;
  capture.autocal_off = 0;

  settings.CameraBlack[1] = 300;  // another input's
  capture.SetCapture(settings);
  EXPECT_EQ(capture.autocal_off, 0);
  settings.CameraBlack[0] = 260;  // the current input's
  capture.SetCapture(settings);
  EXPECT_EQ(capture.autocal_off, 1);
  // The current level goes from input 0's 260 to input 1's 300. The reference was taken with the
  // old level, so changing the input drops it just as changing the level does.
  settings.CameraInput = 1;  // another input
  capture.SetCapture(settings);
  EXPECT_EQ(capture.autocal_off, 2);
  EXPECT_EQ(capture.releases, releases);

  settings.TriggerType = 2;  // half the size: the store is made anew, the reference left alone
  capture.SetCapture(settings);
  EXPECT_EQ(capture.autocal_off, 2);
  EXPECT_EQ(capture.releases, releases + 1);
  // Releases and allocations go in pairs from the first load on, which is why the allocation count
  // can be checked against the release count noted above.
  EXPECT_EQ(capture.allocations, releases + 1);
}

TEST_F(CaptureTest, TheFrameSizeStaysWhileRunning) {
  CountingCapture& capture = Load(Board(cap::bmGen1Bits8, 256));
  // The flag is set by hand, without RunStop, so the setter's rule is tested with no capture
  // actually under way.
  capture.Running = true;
  cap::CaptureStruct settings = cap::DefaultCapture();
  settings.CameraBlack[0] = 270;
  capture.SetCapture(settings);  // the same size: taken
  EXPECT_EQ(+capture.Capture.CameraBlack[0], 270);

  const auto before = cap::EncodeCapture(capture.Capture);
  const auto sent = cap::EncodeCapture(capture.VxD->Capture);
  settings.TriggerType = 2;
  // The black level changes along with the trigger: it would have been acceptable alone, so a
  // setter that stored part of the record before refusing the size would show up in the two
  // comparisons below.
  settings.CameraBlack[0] = 280;
  try {
    capture.SetCapture(settings);
    ADD_FAILURE() << "no exception";
  } catch (const vcl::Exception& e) {
    EXPECT_EQ(e.Message, "Cannot change frame size while Running");
    // The plain base class is expected here, not one of the run-control exceptions, so a host
    // catching those won't swallow this error.
    EXPECT_EQ(e.ClassName(), "Exception");
  }
  EXPECT_EQ(cap::EncodeCapture(capture.Capture), before);
  EXPECT_EQ(cap::EncodeCapture(capture.VxD->Capture), sent);
  capture.Running = false;
}

TEST_F(CaptureTest, TooManyOrTooFewCapturesPerFrameAreRefused) {
  CountingCapture& capture = Load(Board(cap::bmGen1Bits8, 256));
  // The limit is on the product of the two counts, 1 to 256: 16 x 16 = 256 is taken, 16 x 17 = 272
  // is not. A count that is switched off stands for 1 whatever its value, so 0 and -5 pass there,
  // while a count of 0 that is switched on is refused.
  const struct {
    bool average;
    int average_frames;
    bool summing;
    int summing_frames;
    bool taken;
  } kCases[] = {
      {true, 16, true, 16, true},  {true, 16, true, 17, false}, {true, 257, false, 0, false},
      {false, 0, true, 256, true}, {true, 0, false, 2, false},  {false, 0, false, -5, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.average_frames << " x " << c.summing_frames);
    cap::CaptureStruct settings = cap::DefaultCapture();
    settings.Average = c.average;
    settings.AverageFrames = c.average_frames;
    settings.Summing = c.summing;
    settings.SummingFrames = c.summing_frames;
    // Read again for each row, because the rows that are taken change the stored settings.
    const auto before = cap::EncodeCapture(capture.Capture);
    if (c.taken) {
      EXPECT_NO_THROW(capture.SetCapture(settings));
    } else {
      EXPECT_THROW(capture.SetCapture(settings), vcl::Exception);
      EXPECT_EQ(cap::EncodeCapture(capture.Capture), before);
    }
  }
}

TEST_F(CaptureTest, AGenlockedCameraTakesTheBoardsDepthExceptFromTheConsole) {
  // With sync source 0 the model decides the depth and the given value is ignored; the plain
  // bmGen2 row ends at the 12 that was given. With sync source 1 the camera's own depth stays,
  // even 20, and the limit of 15 applies to the gamma table alone.
  const struct {
    int model, sync_source, given, bits;
  } kCases[] = {
      {cap::bmGen1Bits8, 0, 12, 8},   {cap::bmGen1Bits10, 0, 8, 10}, {cap::bmGen1Bits12, 0, 8, 12},
      {cap::bmGen2Bits8, 0, 12, 8},   {cap::bmGen2Bits10, 0, 8, 10}, {cap::bmGen2Bits12, 0, 8, 12},
      {cap::bmGen2Bits14, 0, 8, 14},  {cap::bmGen2, 0, 12, 12},      {cap::bmGen2Bits14, 1, 10, 10},
      {cap::bmGen2Bits14, 1, 20, 20},  // the gamma table is built at most 15 bits deep
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "model " << c.model << " sync " << c.sync_source);
    NewForm();
    CountingCapture& capture = Load(Board(c.model));
    cap::CameraStruct camera = cap::DefaultCamera();
    camera.SyncSource = c.sync_source;
    camera.PixelBits = c.given;
    capture.SetCamera(camera);
    EXPECT_EQ(+capture.Camera.PixelBits, c.bits);
    EXPECT_EQ(+capture.VxD->Camera.PixelBits, c.bits);
    EXPECT_EQ(capture.gamma_bits, std::min(c.bits, 15));
  }

  // In the camera-console mode genlock is refused, after the record is kept,
  // sent and the gamma table built.
  NewForm();
  CountingCapture& capture = Load(Board(cap::bmGen2Bits14));
  capture.HelivexMode = true;
  cap::CameraStruct camera = cap::DefaultCamera();
  // A negative depth tells apart what is stored from what is built: the record keeps -12, neither
  // corrected nor replaced by the board's 14, while the table is made for 12 bits.
  camera.PixelBits = -12;
  const int tables = capture.gamma_tables;
  try {
    capture.SetCamera(camera);
    ADD_FAILURE() << "no exception";
  } catch (const vcl::Exception& e) {
    EXPECT_EQ(e.Message, "TCapture::SetCamera():  Cannot set SyncSource==ssGenlock with Helivex III");
  }
  // A caller that catches this exception must expect the new camera to be in force already;
  // nothing is rolled back, unlike a refused SetCapture.
  EXPECT_EQ(+capture.Camera.PixelBits, -12);
  EXPECT_EQ(+capture.VxD->Camera.PixelBits, -12);
  EXPECT_EQ(capture.gamma_tables, tables + 1);
  EXPECT_EQ(capture.gamma_bits, 12);
  capture.HelivexMode = false;
}

TEST_F(CaptureTest, IntegrationIsNeverSentOn) {
  CountingCapture& capture = Load(Board(cap::bmGen1Bits8, 256));
  cap::CameraSpecialStruct special = cap::DefaultCameraSpecial();
  special.Integration = true;
  special.IntegrationPolarity = true;
  // An ordinary field changed in the same call shows that the record still reaches the driver and
  // that just the integration fields are cleared.
  special.VerticalSize = 240;
  capture.SetCameraSpecial(special);
  EXPECT_FALSE(capture.CameraSpecial.Integration);
  EXPECT_FALSE(capture.CameraSpecial.IntegrationPolarity);
  EXPECT_FALSE(capture.VxD->CameraSpecial.Integration);
  EXPECT_EQ(+capture.VxD->CameraSpecial.VerticalSize, 240);
  capture.SetTTL(true);
  EXPECT_TRUE(bench_->frame_grabber().state().ttl_level);
}

TEST_F(CaptureTest, WithoutABoardTheSettingsAreStillKept) {
  // With no bench started there is no board to open. Loading still succeeds, and the reason is
  // available as text.
  CountingCapture& capture = LoadWithoutBench();
  EXPECT_TRUE(capture.GetOffline());
  EXPECT_EQ(capture.GetOfflineReason(), cap::LoadText(10010));
  EXPECT_EQ(capture.Capture.CaptureSize, (cap::Point{632, 480}));
  EXPECT_EQ(+capture.Capture.CameraBlack[0], 256);  // not a second-generation board
  EXPECT_EQ(+capture.Camera.PixelBits, 8);
  // 0 means no gain is known for a valid input, which a caller can tell from the -1 of an invalid
  // one.
  EXPECT_EQ(capture.GetCameraGain(0), 0);
  EXPECT_EQ(capture.GetCameraGain(4), -1);
  // Without a board the sync counts as present, in contrast to the console mode, where a closed
  // console reports none.
  EXPECT_TRUE(capture.GetVSync());
}

TEST_F(CaptureTest, TheConsoleModeGettersReadTheConsolesState) {
  CountingCapture& capture = Load(Board(cap::bmGen1Bits8, 256));
  // From here on the console's state answers the getters, although a working board is open:
  // closing the console makes the component offline.
  capture.HelivexMode = true;
  cap::ConsoleOpen = false;
  capture.Message(10013);
  EXPECT_TRUE(capture.GetOffline());
  EXPECT_FALSE(capture.GetVSync());
  EXPECT_EQ(capture.GetOfflineReason(), cap::LoadText(10013));
  cap::ConsoleOpen = true;
  cap::ConsoleCameraBlock[238] = '1';
  EXPECT_FALSE(capture.GetOffline());
  EXPECT_TRUE(capture.GetVSync());
  EXPECT_TRUE(capture.GetIBP());
  cap::ConsoleCameraBlock[238] = 1;  // the number, not the character
  EXPECT_FALSE(capture.GetIBP());
  capture.HelivexMode = false;
  // The block holds the character that counted as true above, but outside the console mode it
  // isn't consulted.
  cap::ConsoleCameraBlock[238] = '1';
  EXPECT_FALSE(capture.GetIBP());
  // These three are globals of the component's namespace, not members, so they outlive this test
  // and have to be put back for the next one.
  cap::ConsoleOpen = false;
  cap::ConsoleCameraBlock = {};
  cap::ConsoleStatus.clear();
}

TEST_F(CaptureTest, TheGammaTableFollowsTheCameraAndStaysInItsBlock) {
  cap::TCapture capture(nullptr);  // not loaded: no board, the table alone
  cap::CameraStruct camera = cap::DefaultCamera();
  camera.SyncSource = 1;  // not genlocked: the depth is the camera's
  camera.PixelBits = 8;
  camera.Gamma = 2.0;
  capture.SetCamera(camera);
  // Table values are counts times 128, so 8 bits span 256 x 128 = 32768. With gamma 2.0 the entry
  // is the square root of the fraction: 8192 / 32768 = 0.25 becomes 0.5, that is 16384. Negative
  // values mirror the positive ones.
  EXPECT_EQ(capture.GammaLUT[8192], 16384);
  EXPECT_EQ(capture.GammaLUT[-8192], -16384);
  EXPECT_EQ(+capture.LUTCamera.Gamma, 2.0);
  // A 16-bit camera would write beyond the 32 MB block: built at 15 bits (ASan watches).
  camera.PixelBits = 16;
  camera.Gamma = 1.0;
  capture.SetCamera(camera);
  // At 15 bits the span is 32768 x 128 = 4194304 entries on either side of zero, which is exactly
  // GammaLUT's distance from the start of its block; 16 bits would need twice that. With gamma 1.0
  // the table maps values to themselves, so both ends are easy to check.
  EXPECT_EQ(capture.GammaLUT[4194303], 4194303);
  EXPECT_EQ(capture.GammaLUT[-4194303], -4194303);
  EXPECT_EQ(capture.GammaLUT[8192], 8192);
}

TEST_F(CaptureTest, RunControlCodesEndTheWait) {
  CountingCapture& capture = LoadWithoutBench();
  struct Case {
    int code;
    const char* raised;  // nullptr: returns normally
  };
  // Codes 1 and 5 end the wait quietly, while 3, 4 and 6 each raise their own exception so that a
  // host can tell ending, aborting and skipping apart. In either case the code is consumed, so it
  // can't end the next wait as well.
  const Case cases[] = {{5, nullptr}, {1, nullptr}, {3, "EEndRun"}, {4, "EAbortRun"}, {6, "ESkipRun"}};
  for (const Case& c : cases) {
    capture.Running = true;
    capture.RunControl = c.code;
    PostMessage(capture.Handle(), WM_NULL, 0, 0);  // the one round of message handling
    // Stays empty when WaitCapture returns normally, which is what a nullptr in the table is
    // compared with.
    std::string raised;
    try {
      capture.WaitCapture();
    } catch (const vcl::Exception& e) {
      raised = e.ClassName();
    }
    EXPECT_EQ(raised, c.raised ? c.raised : "") << c.code;
    EXPECT_EQ(capture.RunControl, 0) << c.code;
    EXPECT_TRUE(capture.Running) << c.code;  // the caller stops the capture
  }
}

TEST_F(CaptureTest, AnEndingApplicationAbortsTheWait) {
  CountingCapture& capture = LoadWithoutBench();  // no board: no capture comes
  capture.Running = true;
  capture.RunControl = 0;
  // With no capture due, no time limit and no run-control code, the termination is the one thing
  // that can end this wait. It surfaces as the same exception as code 4.
  vcl::Application->Terminate();
  std::string raised;
  try {
    capture.WaitCapture();
  } catch (const vcl::Exception& e) {
    raised = e.ClassName();
  }
  EXPECT_EQ(raised, "EAbortRun");
  EXPECT_EQ(capture.RunControl, 0);
}

TEST_F(CaptureTest, ATimeLimitWithoutACaptureTimesOut) {
  testing_kit::VirtualTime time(1000);
  CountingCapture& capture = LoadWithoutBench();  // no board: no capture comes
  int frames = 0;
  capture.FOnNewFrame = [&](vcl::TObject*) { ++frames; };
  cap::CaptureStruct c = WithTrigger(2);
  c.Average = true;
  c.AverageFrames = 4;
  c.Summing = true;
  c.SummingFrames = 3;
  capture.SetCapture(c);
  // Given in seconds and set before the run: RunStop starts the timer with it, and 2 becomes an
  // interval of 2000 ms.
  capture.CaptureTimeout = 2;
  capture.RunStop(true);
  EXPECT_TRUE(capture.Running);
  // Averaging and summing multiply: 4 x 3 captures make one frame.
  EXPECT_EQ(capture.CapturesLeft, 12);
  EXPECT_TRUE(capture.Timer->Enabled());
  EXPECT_EQ(capture.Timer->Interval(), 2000u);
  // A value that a fresh start would not produce: had the second RunStop begun the run again, the
  // count would be back at 12.
  capture.CapturesLeft = 5;
  capture.RunStop(true);  // already running: nothing changes
  EXPECT_EQ(capture.CapturesLeft, 5);
  time.Advance(2000);
  // The virtual clock has made the timer due, and the wait handles its message. A timeout returns
  // normally, so a caller has to look at TimedOut rather than catch something.
  capture.WaitCapture();
  EXPECT_FALSE(capture.Running);
  EXPECT_TRUE(capture.TimedOut);
  EXPECT_FALSE(capture.Timer->Enabled());
  EXPECT_EQ(frames, 0);
}

TEST_F(CaptureTest, SyncMessagesAndAReplacedCapture) {
  testing_kit::VirtualTime time(5000);
  bench_ = sim::Bench::Start(Board(cap::bmGen2Bits12), {sim::FrameClock::Mode::kTimer, /*lockstep=*/true});
  ASSERT_TRUE(bench_);
  CountingCapture& capture = LoadWithoutBench();
  int changes = 0;
  capture.FOnVSyncChange = [&](vcl::TObject*) { ++changes; };
  // A parameter of 0 reports the sync as lost. Dispatch handles the message at once, so the new
  // state and the host's event can be checked without pumping.
  vcl::TMessage sync{0x3404, 0x3404, 0, 0};
  capture.Dispatch(sync);
  EXPECT_FALSE(capture.GetVSync());
  EXPECT_EQ(changes, 1);

  // The board runs with no buffer to fill; two captures come before the idle
  // handler: the first one's buffer goes back and the board fills it.
  capture.VxD->RunOption = false;
  capture.VxD->RunFrameCount = 7;
  capture.VxD->SetRunStop(true);
  vcl::TMessage first{0x3402, 0x3402, 1, 0};
  vcl::TMessage second{0x3402, 0x3402, 2, 0};
  capture.Dispatch(first);
  // The first message is merely held as the pending capture; its buffer isn't free yet, so the
  // board has nothing to fill.
  EXPECT_EQ(bench_->frame_grabber().state().captures, 0);
  // Replacing the pending capture returns buffer 1 to the board. If it weren't returned, a buffer
  // would be lost with each capture the idle handler misses.
  capture.Dispatch(second);
  EXPECT_EQ(capture.NewCapture.LParam, 2);  // the newest wins
  EXPECT_TRUE(testing_kit::PumpUntil([&] { return bench_->frame_grabber().state().captures == 1; }, 1000));
  capture.VxD->SetRunStop(false);
  app_.DestroyComponents();
  bench_.reset();
}

TEST_F(CaptureTest, CapturesAveragedIntoAFrameWithTheirStatistics) {
  cap::TCapture capture(nullptr);  // no board: a 16-bit source at 2^7
  cap::CameraStruct camera = cap::DefaultCamera();
  camera.SyncSource = 1;
  camera.PixelBits = 8;
  camera.Gamma = 1.0;
  camera.Lens = true;
  capture.SetCamera(camera);
  capture.Capture.Average = true;
  capture.Capture.AverageFrames = 4;
  capture.Capture.Summing = false;
  components::display::TVCLFrame<int> target(2, 2), accumulator(2, 2);
  components::display::VCLHeader h;
  h.Height = 2;
  h.Width = 2;
  h.PixelBits = 8;
  h.Interlaced = 1;
  ASSERT_TRUE(target.SetHeader(h));
  // ProcessInto takes both by reference and uses them to carry one frame across several calls:
  // left counts down to 0, and first marks the capture that starts the frame.
  int left = 4;
  bool first = true;
  EXPECT_THROW(capture.ProcessInto(std::vector<std::int16_t>(4, 1).data(), 8, false, target, nullptr, left, first),
               cap::EFrameError);  // no accumulator: nothing written
  capture.AccumulatorFrame = &accumulator;
  // Set anew after the refused call, so the average starts from a known state.
  left = 4;
  first = true;
  for (std::int16_t counts : {100, 101, 102, 103}) {
    const std::vector<std::int16_t> buffer(4, counts);
    capture.ProcessInto(buffer.data(), 8, false, target, nullptr, left, first);
  }
  EXPECT_EQ(left, 0);
  EXPECT_EQ(target.GetHeader()->Interlaced, 0);
  // The mean of 100 to 103 counts is 101.5, and 101.5 x 128 = 12992 in frame units. The header's
  // Mean stays in counts.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(target.GetData()[i], 12992) << i;
  EXPECT_DOUBLE_EQ(target.GetHeader()->Mean, 101.5);
  // This is the sample deviation: the squared distances 2.25, 0.25, 0.25 and 2.25 add up to 5 and
  // are divided by 4 - 1.
  EXPECT_NEAR(target.GetHeader()->Deviation, std::sqrt(5.0 / 3.0), 1e-9);

  // A single capture with a reference above it: a negative pixel.
  capture.Capture.Average = false;
  components::display::TVCLFrame<int> reference(2, 2);
  ASSERT_TRUE(reference.SetHeader(h));
  const std::vector<int> ref(4, 30000);
  reference.SetData(ref.data());
  const std::vector<std::uint8_t> eight(4, 200);
  capture.ProcessInto(eight.data(), 4, true, target, &reference, left, first);
  // 200 counts are 200 x 128 = 25600 in frame units. The difference of -4400 is kept rather than
  // held at 0, so noise below the reference isn't cut off.
  EXPECT_EQ(target.GetData()[3], 25600 - 30000);

  // Summing three captures of 200 counts clips at the frame's top, 255 counts.
  capture.Capture.Summing = true;
  capture.Capture.SummingFrames = 3;
  left = 3;
  first = true;
  for (int i = 0; i < 3; ++i) capture.ProcessInto(eight.data(), 4, true, target, nullptr, left, first);
  EXPECT_EQ(left, 0);
  // Three times 200 would be 600 counts; the sum is held to 255, and 255 x 128 = 32640.
  EXPECT_EQ(target.GetData()[0], 32640);
}

TEST_F(CaptureTest, DisableAutoCalInvalidatesTheReferenceOnly) {
  cap::TCapture capture(nullptr);
  // The size has to be set before the allocation, which takes it for the frames.
  capture.Capture.CaptureSize = {16, 12};
  capture.AllocateFrameArray();
  capture.GetFrame(-3)->GetHeader()->Flags = 0x10 | 0x20;
  capture.GetFrame(-6)->GetHeader()->Flags = 0x10;
  ASSERT_TRUE(capture.HasData(-3));
  capture.DisableAutoCal();
  EXPECT_FALSE(capture.HasData(-3));
  // Of the two flags just 0x10, the one HasData looks at, is cleared; the other bit must survive.
  EXPECT_EQ(capture.GetFrame(-3)->GetHeader()->Flags, 0x20);
  EXPECT_TRUE(capture.HasData(-6));
}

TEST_F(CaptureTest, AveragedAndSummedCapturesMakeOneFrame) {
  testing_kit::VirtualTime time(5000);
  bench_ = sim::Bench::Start(Board(cap::bmGen2Bits12), {sim::FrameClock::Mode::kTimer, /*lockstep=*/true});
  ASSERT_TRUE(bench_);
  cap::TCapture* capture = new cap::TCapture(form_);  // the real hooks
  capture->SetParent(form_);
  form_->FinishLoading();
  int frames = 0;
  capture->FOnNewFrame = [&](vcl::TObject*) { ++frames; };
  cap::CaptureStruct c = capture->Capture;
  c.Average = true;
  c.AverageFrames = 4;
  c.Summing = true;
  c.SummingFrames = 3;
  capture->SetCapture(c);
  // Picks the frame the run will fill. It is set before RunStop because the captures go into
  // CurrentFrame as they arrive.
  capture->CurrentFrame = capture->GetNextFrameNumber();
  capture->RunStop(true);
  // The camera's frames on the virtual clock; each capture waits for the idle handler.
  for (int i = 0; i < 2000 && capture->Running; ++i) {
    time.Advance(10);
    // The condition is false and the limit is 0, so this merely handles the messages already
    // waiting. The idle handler below then processes the capture they announced.
    testing_kit::PumpUntil([] { return false; }, 0);
    bool done = true;
    capture->IdleHandler(nullptr, done);
  }
  EXPECT_FALSE(capture->Running);
  EXPECT_EQ(bench_->frame_grabber().state().captures, 12);
  EXPECT_EQ(frames, 1);
  EXPECT_TRUE(capture->HasData(capture->CurrentFrame));
  app_.DestroyComponents();
  bench_.reset();
}

// A host that takes the board's buffers itself, through OnCapture: each
// buffer goes back to the board while the frame wants more captures; a
// single-shot run goes on capturing for as long as it runs.
TEST_F(CaptureTest, AHostTakesCapturesThroughOnCapture) {
  const struct {
    int method;
    int frames;  // OnNewFrame after the four captures
    bool running;
    int captures;  // the board's, once it has filled every buffer handed back
  } kCases[] = {
      {0, 1, false, 4},  // continuous: the averaged frame is done, the board stopped
      {1, 0, true, 5},   // single shot: the fourth buffer goes back too
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.method);
    testing_kit::VirtualTime time(5000);
    bench_ = sim::Bench::Start(Board(cap::bmGen2Bits12), {sim::FrameClock::Mode::kTimer, /*lockstep=*/true});
    ASSERT_TRUE(bench_);
    NewForm();
    cap::TCapture* capture = new cap::TCapture(form_);  // the real hooks
    capture->SetParent(form_);
    form_->FinishLoading();
    int frames = 0;
    capture->FOnNewFrame = [&](vcl::TObject*) { ++frames; };
    cap::CaptureStruct settings = capture->Capture;
    settings.Average = true;
    settings.AverageFrames = 4;
    capture->SetCapture(settings);
    // Must follow SetCapture, which would put the field back to 0.
    capture->Capture.CaptureMethod = c.method;  // SetCapture keeps 0 for the board
    capture->CurrentFrame = capture->GetNextFrameNumber();
    capture->RunStop(true);
    int taken = 0;
    for (int i = 0; i < 2000 && taken < 4; ++i) {
      time.Advance(10);
      testing_kit::PumpUntil([] { return false; }, 0);
      if (capture->NewCapture.Msg == 0) continue;
      // Clearing Msg marks the capture as taken, so it isn't processed again. LParam still holds
      // the buffer number for the next line.
      capture->NewCapture.Msg = 0;
      capture->OnCapture(static_cast<int>(capture->NewCapture.LParam));
      ++taken;
    }
    EXPECT_EQ(taken, 4);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(capture->Running, c.running);
    EXPECT_EQ(capture->HasData(capture->CurrentFrame), !c.running);
    // Gives the board time to fill whatever was handed back. The continuous run returned three
    // buffers after its first capture, 1 + 3 = 4; the single-shot run returned four, 1 + 4 = 5.
    // Nothing takes the fifth, so the count stops there.
    for (int i = 0; i < 50; ++i) {
      time.Advance(10);
      testing_kit::PumpUntil([] { return false; }, 0);
    }
    EXPECT_EQ(bench_->frame_grabber().state().captures, c.captures);
    // The single-shot case is still running here and has to be stopped before its component and
    // bench go, and both must be gone before this round's clock is.
    capture->RunStop(false);
    app_.DestroyComponents();
    bench_.reset();
  }
}

TEST_F(CaptureTest, WhileDesignedNothingOfTheRunTimeIsMade) {
  // Set before the component is created, so that its constructor and Loaded both see a form in
  // design.
  form_->SetDesigning(true);
  CountingCapture& capture = LoadWithoutBench();
  EXPECT_EQ(capture.VxD, nullptr);
  EXPECT_EQ(capture.RegUtil, nullptr);
  EXPECT_EQ(capture.Timer, nullptr);
  EXPECT_EQ(capture.LUTBlock, nullptr);
  EXPECT_TRUE(capture.FrameTable.empty());
  // Plain settings still get their defaults, as opposed to the driver, the timer, the tables and
  // the idle handler, which aren't made.
  EXPECT_EQ(capture.Cal_n, 8);
  EXPECT_TRUE(capture.AutoResolution());
  EXPECT_EQ(capture.gamma_tables, 0);
  EXPECT_FALSE(vcl::Application->OnIdle);
}

TEST_F(CaptureTest, TheIdleHandlerGoesWithTheComponent) {
  Load(Board(cap::bmGen1Bits8, 256));
  EXPECT_TRUE(vcl::Application->OnIdle);
  // OnIdle belongs to the application and outlives the component. Left in place, it would call
  // into a destroyed object at the next idle moment.
  app_.DestroyComponents();
  EXPECT_FALSE(vcl::Application->OnIdle);
}

TEST(CaptureExceptions, RunControlAndFrameErrors) {
  EXPECT_EQ(cap::EEndRun().Message, "EEndRun");
  EXPECT_EQ(cap::EAbortRun().Message, "EAbortRun");
  EXPECT_EQ(cap::ESkipRun().ClassName(), "ESkipRun");
  EXPECT_EQ(cap::ERetryLocation().Message, "ERetryLocation");
  const cap::EFrameError error("Bad frame number", 165);
  EXPECT_EQ(error.Code, 165);  // an unsigned byte: not -91
  EXPECT_EQ(error.Message, "Bad frame number");
  EXPECT_EQ(error.ClassName(), "EFrameError");
  // Caught by reference to the base class, the object keeps its own type, so a host that handles
  // vcl::Exception in general can still get at the code.
  try {
    throw cap::EFrameError("Frame size does not match", 160);
  } catch (const vcl::Exception& e) {
    EXPECT_EQ(dynamic_cast<const cap::EFrameError&>(e).Code, 160);
  }
}

}  // namespace
