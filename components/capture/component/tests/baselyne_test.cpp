// The baseline calibration on the simulated bench: the captures each step
// takes, the black-level search of a genlocked board, the drift rule, the
// dialogs' answers and the state a check puts back.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "components/capture/component/capture.h"
#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/component/baselyne_dialogs.h"
#include "components/capture/driver/capture_strings.h"
#include "components/display/results/results.h"
#include "components/display/surface/surface.h"
#include "platform/ui/command_ids.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/screen.h"
#include "platform/win/string_resource.h"
#include "sim/bench.h"
#include "testing/message_pump.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace {

namespace cap = components::capture;
namespace disp = components::display;

// While a capture is awaited, the bench's camera moves on to its next frame.
class BenchCapture : public cap::TCapture {
 public:
  using TCapture::TCapture;
  testing_kit::VirtualTime* time = nullptr;
  int idle_passes = 0;
  void IdleHandler(vcl::TObject* sender, bool& done) override {
    TCapture::IdleHandler(sender, done);
    if (!Running || NewCapture.Msg != 0 || !time) return;
    time->Advance(10);
    done = false;                                // the clock moved: idle again rather than wait for a message
    if (++idle_passes > 200000) RunControl = 3;  // no frame comes: end the wait, fail the test
  }
};

// One calibration capture (or the user's frame) as the results component saw it.
struct Measured {
  int captures;  // the board's captures since the one before
  int black;     // the current input's black level sent to the board
  int trigger;   // the trigger type sent to the board
  bool options_off;
  double valley;  // the darkest pixel, frame units
};

class BaselyneTest : public ::testing::Test {
 protected:
  BaselyneTest() : folder_("baselyne") {
    for (const char* name : {"lca1a.exo", "lca1b.exo", "lca2x.exo"}) {
      std::filesystem::copy_file(std::filesystem::path(SIM_FPGA_FOLDER) / name, folder_ / name);
    }
    std::filesystem::copy(std::filesystem::path(DISPLAY_PROGRAM_DIR) / "Palette", folder_ / "Palette");
    ::setenv("WIN_LAYER_PROGRAM_DIR", folder_.path().c_str(), 1);
    winlayer::RegisterStringTable(nullptr, cap::kCaptureStrings);
  }
  ~BaselyneTest() override {
    app_.DestroyComponents();  // the notification thread ends before the bench
    bench_.reset();
    ::unsetenv("WIN_LAYER_PROGRAM_DIR");
  }

  // A first-generation 8-bit board; the beam blocked unless told otherwise.
  BenchCapture& Start(int black_zero = 250, int model = cap::bmGen1Bits8, int board_black = 256) {
    sim::BenchSettings s;
    s.board.model = model;
    s.board.black = board_black;
    s.camera.black_zero = black_zero;
    bench_ = sim::Bench::Start(s, {sim::FrameClock::Mode::kTimer, /*lockstep=*/true});
    EXPECT_TRUE(bench_);
    bench_->optical_bench().set_attenuation(20);
    capture_ = new BenchCapture(form_);
    capture_->SetParent(form_);
    capture_->time = &time_;
    surface_ = new disp::TSurfaceII(form_);
    surface_->SetParent(form_);
    surface_->SetBounds(0, 0, 320, 240);
    results_ = new disp::TResults(form_);
    surface_->SetResults(results_);
    capture_->SetSurface(surface_);
    form_->FinishLoading();
    // -1 before a frame's computation, 0 after it (the Gaussian fit counts on).
    results_->OnProgress = [this](std::int32_t stage) {
      if (stage == -1) computing_ = true;
      if (stage != 0 || !computing_) return;
      computing_ = false;
      const int now = bench_->frame_grabber().state().captures;
      measured_.push_back({now - counted_, capture_->VxD->Capture.CameraBlack[0], capture_->VxD->Capture.TriggerType,
                           !results_->AutoAperture && results_->AzimuthMode == 0 && results_->BeamWidthMethod == 0 &&
                               !results_->Tophat && !results_->Gauss,
                           results_->Results.Valley.Value});
      counted_ = now;
    };
    capture_->FOnNewFrame = [this](vcl::TObject*) { ++host_frames_; };
    capture_->CurrentFrame = capture_->GetNextFrameNumber();
    return *capture_;
  }

  // The user's settings: not genlocked (or genlocked), a black level, a trigger.
  void Settings(int sync_source, int black, int trigger) {
    cap::CameraStruct camera = cap::DefaultCamera();
    camera.SyncSource = sync_source;
    camera.Gamma = 2.0;
    capture_->SetCamera(camera);
    cap::CaptureStruct c = cap::DefaultCapture();
    c.CameraBlack[0] = black;
    c.TriggerType = trigger;
    capture_->SetCapture(c);
  }

  void SetResultsOptions() {
    results_->AutoAperture = true;
    results_->AzimuthMode = 1;
    results_->BeamWidthMethod = 2;
    results_->Tophat = true;
    results_->Gauss = true;
  }
  void ExpectResultsOptionsBack() const {
    EXPECT_TRUE(results_->AutoAperture);
    EXPECT_EQ(results_->AzimuthMode, 1);
    EXPECT_EQ(results_->BeamWidthMethod, 2);
    EXPECT_TRUE(results_->Tophat);
    EXPECT_TRUE(results_->Gauss);
  }

  std::vector<int> Captures() const {
    std::vector<int> counts;
    for (const Measured& m : measured_) counts.push_back(m.captures);
    return counts;
  }
  void Forget() {
    measured_.clear();
    counted_ = bench_->frame_grabber().state().captures;
  }

  testing_kit::TempDir folder_;
  testing_kit::VirtualTime time_{5000};
  std::unique_ptr<sim::Bench> bench_;  // outlives the component
  vcl::TApplication app_;
  vcl::TForm* form_ = new vcl::TForm(&app_);
  BenchCapture* capture_ = nullptr;
  disp::TSurfaceII* surface_ = nullptr;
  disp::TResults* results_ = nullptr;
  std::vector<Measured> measured_;
  int counted_ = 0;
  bool computing_ = false;
  int host_frames_ = 0;
};

TEST_F(BaselyneTest, AForcedCheckWithoutGenlockTakesTheCheckFourSixtyFourAndTheUsersFrame) {
  BenchCapture& capture = Start();
  Settings(/*sync_source=*/1, /*black=*/280, /*trigger=*/3);
  SetResultsOptions();
  surface_->SetShow(8, true);
  const disp::ShowWhichBeamResultsSet shown = surface_->FShowWhichBeamResults;
  vcl::Screen->Cursor = vcl::crDefault;
  Forget();
  capture.BaselyneCheck(true);

  // Check frame (Cal_n), 4, 64, then the user's frame, measured by the restore.
  EXPECT_EQ(Captures(), (std::vector<int>{8, 4, 64, 1}));
  ASSERT_EQ(measured_.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(measured_[i].trigger, 0) << i;  // 3 captures free-running as 0
    EXPECT_TRUE(measured_[i].options_off) << i;
    EXPECT_EQ(measured_[i].black, 280) << i;  // no search without genlock
  }
  EXPECT_TRUE(capture.HasData(-3));
  EXPECT_EQ(capture.GetFrame(-3)->GetHeader()->Flags & 0x10, 0x10);
  // The host's frame holds the new frame; the host was not told of any.
  EXPECT_TRUE(capture.HasData(1));
  EXPECT_EQ(host_frames_, 0);
  EXPECT_FALSE(capture.Running);
  // Everything is back.
  EXPECT_EQ(capture.CurrentFrame, 1);
  EXPECT_EQ(+capture.Capture.TriggerType, 3);
  EXPECT_EQ(+capture.Camera.Gamma, 2.0);
  EXPECT_EQ(+capture.Capture.AverageFrames, 2);
  EXPECT_FALSE(capture.Capture.Average);
  ExpectResultsOptionsBack();
  EXPECT_EQ(surface_->FShowWhichBeamResults, shown);
  EXPECT_TRUE(surface_->GetShow(8));
  EXPECT_EQ(vcl::Screen->Cursor, vcl::crDefault);
  ASSERT_TRUE(capture.FOnNewFrame);
  capture.FOnNewFrame(&capture);
  EXPECT_EQ(host_frames_, 1);
}

TEST_F(BaselyneTest, ALowMinimumAsksAndRetryCalibratesAgain) {
  BenchCapture& capture = Start();
  Settings(1, /*black=*/250, 0);  // the dark sits at 0 counts
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDRETRY);
  boxes.Answer(IDOK);
  Forget();
  capture.BaselyneCheck(true);
  EXPECT_EQ(Captures(), (std::vector<int>{8, 4, 4, 64, 1}));
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, cap::kLowMinimumText);
  EXPECT_TRUE(capture.BaselyneAccepted);

  // Accepted once: not asked again.
  Forget();
  capture.BaselyneCheck(true);
  EXPECT_EQ(Captures(), (std::vector<int>{8, 4, 64, 1}));
  EXPECT_EQ(boxes.shown().size(), 2u);
}

TEST_F(BaselyneTest, AGenlockedBoardSearchesTheBlackLevelByHalvesThenWalks) {
  const struct {
    const char* board;
    int model, board_black, black_zero;
    int halvings;   // captures of the halving search: steps start/2 .. 2
    int walk;       // the walks' step
    int direction;  // of a move when the darkest pixel is above 0
  } kCases[] = {
      {"first generation", cap::bmGen1Bits8, 256, 250, 7, 1, -1},
      // Its levels count the other way, from its own default.
      {"second generation", cap::bmGen2Bits14, 8192, 8200, 12, 10, +1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.board);
    app_.DestroyComponents();
    bench_.reset();
    form_ = new vcl::TForm(&app_);
    measured_.clear();
    BenchCapture& capture = Start(c.black_zero, c.model, c.board_black);
    Settings(/*sync_source=*/0, 256, 0);  // 256: the board's default on either scale
    Forget();
    capture.BaselyneCheck(true);
    ASSERT_GE(measured_.size(), static_cast<std::size_t>(c.halvings + 6));
    // The check frame, the search (one capture each), 4, 64, the user's frame.
    EXPECT_EQ(measured_.front().captures, 8);
    EXPECT_EQ(measured_[measured_.size() - 3].captures, 4);
    EXPECT_EQ(measured_[measured_.size() - 2].captures, 64);
    EXPECT_EQ(measured_.back().captures, 1);
    const std::vector<Measured> search(measured_.begin() + 1, measured_.end() - 3);
    for (const Measured& m : search) EXPECT_EQ(m.captures, 1);
    EXPECT_EQ(search[0].black, c.board_black);
    int s = c.board_black / 2;
    for (std::size_t i = 1; i < static_cast<std::size_t>(c.halvings); ++i, s /= 2) {
      // Darker while the darkest pixel is above 0, else brighter.
      const int move = search[i].black - search[i - 1].black;
      EXPECT_EQ(move, (search[i - 1].valley > 0 ? c.direction : -c.direction) * s) << i;
    }
    for (std::size_t i = static_cast<std::size_t>(c.halvings); i < search.size(); ++i) {
      const int step = std::abs(search[i].black - search[i - 1].black);
      // The first walk step follows the last halving move of 2.
      const bool first = i == static_cast<std::size_t>(c.halvings);
      EXPECT_TRUE(step == c.walk || (first && (step == c.walk + 2 || step == c.walk - 2))) << i << ": " << step;
    }
    // The calibrated level stays with the user's settings, the reference is valid.
    const int level = measured_[measured_.size() - 2].black;
    EXPECT_EQ(+capture.Capture.CameraBlack[0], level);
    EXPECT_EQ(measured_.back().black, level);
    EXPECT_EQ(level > c.black_zero, c.direction < 0);  // the dark sits just above 0
    EXPECT_TRUE(capture.HasData(-3));
  }
}

TEST_F(BaselyneTest, TheBlackLevelNeverLeavesTheBoardsScale) {
  const struct {
    int black_zero;  // where the bench's dark is 0 counts
    int end;         // where the search ends
    int lowest, highest;
  } kCases[] = {
      {5000, 511, 256, 511},  // always dark: up to the top and no further
      {-5000, 1, 0, 256},     // always bright: down to 0, and the walk up stops at once
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.black_zero);
    app_.DestroyComponents();
    bench_.reset();
    form_ = new vcl::TForm(&app_);
    measured_.clear();
    BenchCapture& capture = Start(c.black_zero);
    Settings(0, 256, 0);
    testing_kit::ScriptedMessageBoxes boxes;
    if (c.black_zero > 0) boxes.Answer(IDOK);  // the low minimum, accepted
    Forget();
    capture.BaselyneCheck(true);
    ASSERT_GE(measured_.size(), 4u);
    int lowest = 511, highest = 0;
    for (std::size_t i = 1; i + 3 < measured_.size(); ++i) {
      lowest = std::min(lowest, measured_[i].black);
      highest = std::max(highest, measured_[i].black);
    }
    EXPECT_EQ(lowest, c.lowest);
    EXPECT_EQ(highest, c.highest);
    EXPECT_LE(measured_.size(), 8u + 1 + 515 + 3);  // every walk ends at the scale's edge
    EXPECT_EQ(boxes.unused_answers(), 0u);
    EXPECT_EQ(+capture.Capture.CameraBlack[0], c.end);
  }
}

TEST_F(BaselyneTest, TheReferenceIsRenewedOnlyWhenTheBlockedBeamDrifts) {
  BenchCapture& capture = Start();
  Settings(1, 280, 0);
  capture.BaselyneCheck(true);
  ASSERT_TRUE(capture.HasData(-3));
  disp::TVCLFrame<int>* reference = capture.GetFrame(-3);
  const int pixels = reference->GetHeader()->Width * reference->GetHeader()->Height;
  const std::vector<int> calibrated(reference->GetData(), reference->GetData() + pixels);

  const struct {
    double mean;  // of the blocked beam against the reference, counts
    bool renewed;
  } kCases[] = {{1.5, false}, {2.5, true}, {-2.5, true}, {0.0, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mean);
    // The reference moved by the mean, with a deviation of 2.0 counts.
    reference = capture.GetFrame(-3);
    reference->GetHeader()->Deviation = 2.0;
    const int shift = static_cast<int>(c.mean * 128);
    for (int i = 0; i < pixels; ++i) reference->GetData()[i] = calibrated[static_cast<std::size_t>(i)] - shift;
    Forget();
    capture.BaselyneCheck(false);
    EXPECT_EQ(Captures(), c.renewed ? (std::vector<int>{8, 4, 64, 1}) : (std::vector<int>{8, 1}));
    EXPECT_EQ(capture.GetFrame(-3)->GetHeader()->Deviation == 2.0, !c.renewed);
    EXPECT_TRUE(capture.HasData(-3));
  }
  // Forced, a good reference is renewed all the same.
  Forget();
  capture.BaselyneCheck(true);
  EXPECT_EQ(Captures(), (std::vector<int>{8, 4, 64, 1}));
}

TEST_F(BaselyneTest, AnAbortPutsEverythingBackAndReturns) {
  const struct {
    const char* name;
    std::vector<int> answers;  // to "Please block the beam."
    int abort_at;              // the measured capture after which the host sets code 4; -1 none
    std::vector<int> captures;
  } kCases[] = {
      {"abort", {IDABORT}, -1, {8}},
      {"retry, then abort", {IDRETRY, IDABORT}, -1, {8, 8}},
      {"run-control code 4", {}, 1, {8, 4}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    app_.DestroyComponents();
    bench_.reset();
    form_ = new vcl::TForm(&app_);
    measured_.clear();
    BenchCapture& capture = Start();
    Settings(1, 280, 2);
    if (c.answers.empty()) {
      const auto measure = results_->OnProgress;
      results_->OnProgress = [&, measure](std::int32_t stage) {
        measure(stage);
        if (stage == 0 && static_cast<int>(measured_.size()) == c.abort_at + 1) capture.RunControl = 4;
      };
    } else {
      bench_->optical_bench().set_attenuation(0);  // the beam shines on the camera
    }
    SetResultsOptions();
    testing_kit::ScriptedMessageBoxes boxes;
    for (int answer : c.answers) boxes.Answer(answer);
    Forget();
    EXPECT_NO_THROW(capture.BaselyneCheck(true));
    EXPECT_EQ(Captures(), c.captures);
    EXPECT_EQ(boxes.unused_answers(), 0u);
    for (const auto& box : boxes.shown()) EXPECT_EQ(box.text, cap::kBlockBeamText);
    EXPECT_FALSE(capture.HasData(-3));
    EXPECT_FALSE(capture.Running);  // the board does not go on capturing
    EXPECT_EQ(+capture.Capture.TriggerType, 2);
    EXPECT_EQ(+capture.Camera.Gamma, 2.0);
    EXPECT_EQ(capture.CurrentFrame, 1);
    EXPECT_EQ(capture.RunControl, 0);
    ExpectResultsOptionsBack();
    ASSERT_TRUE(capture.FOnNewFrame);
    EXPECT_EQ(host_frames_, 0);
  }
}

TEST_F(BaselyneTest, OtherRunControlCodesRestoreAndGoOnToTheHost) {
  BenchCapture& capture = Start();
  Settings(1, 280, 0);
  SetResultsOptions();
  const auto measure = results_->OnProgress;
  results_->OnProgress = [&, measure](std::int32_t stage) {
    measure(stage);
    if (stage == 0) capture.RunControl = 3;
  };
  EXPECT_THROW(capture.BaselyneCheck(true), cap::EEndRun);
  EXPECT_FALSE(capture.Running);
  EXPECT_EQ(capture.CurrentFrame, 1);
  ExpectResultsOptionsBack();
  EXPECT_TRUE(capture.FOnNewFrame);
}

TEST_F(BaselyneTest, WithoutASurfaceOrItsResultsNothingHappens) {
  BenchCapture& capture = Start();
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  boxes.Answer(IDOK);
  capture.SetSurface(nullptr);
  capture.BaselyneCheck(true);
  disp::TSurfaceII* bare = new disp::TSurfaceII(form_);
  capture.SetSurface(bare);
  capture.BaselyneCheck(true);
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, cap::kNoSurfaceText);
  EXPECT_EQ(boxes.shown()[1].text, cap::kNoResultsText);
  EXPECT_EQ(bench_->frame_grabber().state().captures, 0);
  EXPECT_TRUE(capture.FOnNewFrame);
}

}  // namespace
