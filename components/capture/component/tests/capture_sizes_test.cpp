// Sizes from outside against what holds the pixels: a camera window the
// frame grabber's buffers or the console's frame cannot hold is refused
// where it is set, with the size message, and leaves the settings and the
// driver as they were; the pixel road reads no further
// than its source holds whatever the frame's size; a capture of a buffer
// that is not mapped makes no frame; a load into a frame without block is
// refused.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/capture/component/capture.h"
#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/driver/capture_strings.h"
#include "components/display/config/config.h"
#include "components/display/results/results.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/win/string_resource.h"
#include "sim/bench.h"
#include "testing/temp_dir.h"

namespace {

namespace cap = components::capture;
using components::display::TVCLFrame;
using components::display::VCLHeader;

class CaptureSizes : public ::testing::Test {
 protected:
  CaptureSizes() : folder_("capture_sizes") {
    for (const char* name : {"lca1a.exo", "lca1b.exo", "lca2x.exo"}) {
      std::filesystem::copy_file(std::filesystem::path(SIM_FPGA_FOLDER) / name, folder_ / name);
    }
    ::setenv("WIN_LAYER_PROGRAM_DIR", folder_.path().c_str(), 1);
    winlayer::RegisterStringTable(nullptr, cap::kCaptureStrings);
  }
  ~CaptureSizes() override {
    app_.DestroyComponents();  // the notification thread ends before the bench
    bench_.reset();
    ::unsetenv("WIN_LAYER_PROGRAM_DIR");
  }

  // The component on a new form, on a bench with a board of `model` (none for 0).
  cap::TCapture& Load(int model) {
    app_.DestroyComponents();
    bench_.reset();
    if (model != 0) {
      sim::BenchSettings s;
      s.board.model = model;
      bench_ = sim::Bench::Start(s, {sim::FrameClock::Mode::kTimer, false});
      EXPECT_TRUE(bench_);
    }
    auto* form = new vcl::TForm(&app_);
    auto* capture = new cap::TCapture(form);
    capture->SetParent(form);
    form->FinishLoading();
    return *capture;
  }

  testing_kit::TempDir folder_;
  std::unique_ptr<sim::Bench> bench_;
  vcl::TApplication app_;
};

// The window of a camera file, set as a host sets it.
void SetWindow(cap::TCapture& capture, int width, int height) {
  cap::CameraStruct camera = capture.Camera;
  camera.SyncSource = 1;
  capture.SetCamera(camera);
  cap::CameraSpecialStruct special = capture.CameraSpecial;
  special.HorizontalSize = width;
  special.VerticalSize = height;
  capture.SetCameraSpecial(special);
  capture.SetCapture(capture.Capture);
}

std::string Refusal(const std::function<void()>& call) {
  try {
    call();
  } catch (const cap::EFrameError& e) {
    return std::to_string(e.Code) + " " + e.what();
  }
  return "";
}

TEST_F(CaptureSizes, AWindowTheBuffersCannotHoldIsRefusedAndTheOldOneKept) {
  const struct {
    int model, width, height;
    const char* refusal;  // empty: taken
  } cases[] = {
      {cap::bmGen2Bits14, 4096, 2048,
       "160 Camera frame size (4096x2048) needs 16777216 bytes (2048 rows of 2-byte samples) of the frame grabber's "
       "8388608"},
      {cap::bmGen2Bits14, 2048, 2048, ""},
      // Fits as it stands, but the road walks an odd height's rows rounded up to even.
      {cap::bmGen1Bits8, 4100, 1023,
       "160 Camera frame size (4100x1023) needs 4198400 bytes (1024 rows of 1-byte samples) of the frame grabber's "
       "4194304"},
      {cap::bmGen1Bits8, 4096, 1023, ""},
      {cap::bmGen2Bits14, -632, 480, "160 Camera frame size (-632x480) is not a frame size"},
      {0, -632, 480, "160 Camera frame size (-632x480) is not a frame size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << ": " << c.width << " x " << c.height);
    cap::TCapture& capture = Load(c.model);
    ASSERT_EQ(capture.Capture.CaptureSize, (cap::Point{632, 480}));
    EXPECT_EQ(Refusal([&] { SetWindow(capture, c.width, c.height); }), c.refusal);
    const cap::Point kept = *c.refusal ? cap::Point{632, 480} : cap::Point{c.width, c.height};
    EXPECT_EQ(capture.Capture.CaptureSize, kept);
    const int special_width = capture.CameraSpecial.HorizontalSize;  // packed: read out
    EXPECT_EQ(special_width, kept.x);
    EXPECT_EQ(capture.GetFrame(0)->GetRows(), kept.y);  // the frame store as the window
    if (c.model != 0) {
      EXPECT_EQ(capture.VxD->Capture.CaptureSize, kept);
      const int sent_width = capture.VxD->CameraSpecial.HorizontalSize;
      EXPECT_EQ(sent_width, kept.x);
    }
  }
}

// A host that applies a camera file's window: a refused one leaves nothing
// behind, so a later change of another setting is taken.
TEST_F(CaptureSizes, ARefusedWindowLeavesTheCameraAndTheDriverAsTheyWere) {
  cap::TCapture& capture = Load(cap::bmGen2Bits14);
  const std::string file = (folder_ / "camera.cam").string();
  std::ofstream(file) << "[Camera]\nSyncSource=1\nPixelBits=12\nPixelHScale=10\nPixelVScale=10\nPixelUnits=1\n"
                         "Gamma=1\nSyncPolarity=0\nERCPolarity=0\nTransferMode=0\nScanMode=0\n"
                         "PLL=776,3,6,0,1909,1489,1024\nHorizontalStart=8\nHorizontalSize=640\nVerticalStart=4\n"
                         "VerticalSize=512\n";
  components::display::TConfig config(nullptr);
  cap::CameraStruct camera = capture.Camera;
  cap::CameraSpecialStruct special = capture.CameraSpecial;
  config.RestoreCAMFile(file, camera, special);
  capture.SetCamera(camera);
  capture.SetCameraSpecial(special);
  capture.SetCapture(capture.Capture);
  ASSERT_EQ(capture.Capture.CaptureSize, (cap::Point{640, 512}));

  special.HorizontalSize = 4096;
  special.VerticalSize = 2048;
  EXPECT_EQ(Refusal([&] { capture.SetCameraSpecial(special); }),
            "160 Camera frame size (4096x2048) needs 16777216 bytes (2048 rows of 2-byte samples) of the frame "
            "grabber's 8388608");
  // The window kept and sent: start, width, height (packed fields read out).
  const auto window = [](const cap::CameraSpecialStruct& s) {
    return std::vector<int>{s.HorizontalStart, s.HorizontalSize, s.VerticalStart, s.VerticalSize};
  };
  const std::vector<int> old_window{8, 640, 4, 512};
  EXPECT_EQ(window(capture.CameraSpecial), old_window);
  EXPECT_EQ(window(capture.VxD->CameraSpecial), old_window);

  cap::CaptureStruct trigger = capture.Capture;
  trigger.TriggerType = 3;
  EXPECT_EQ(Refusal([&] { capture.SetCapture(trigger); }), "");
  const int kept_trigger = capture.Capture.TriggerType, sent_trigger = capture.VxD->Capture.TriggerType;
  EXPECT_EQ(kept_trigger, 3);
  EXPECT_EQ(sent_trigger, 3);
  EXPECT_EQ(capture.VxD->Capture.CaptureSize, (cap::Point{640, 512}));
  EXPECT_EQ(window(capture.VxD->CameraSpecial), old_window);
}

TEST_F(CaptureSizes, InTheConsoleModeOnlyTheConsolesFrameSizeIsTaken) {
  cap::TCapture& capture = Load(0);
  SetWindow(capture, 124, 124);
  capture.HelivexMode = true;  // as entering the mode leaves it
  EXPECT_EQ(Refusal([&] { SetWindow(capture, 124, 124); }), "");
  for (const auto& [width, height] : {std::pair{632, 480}, std::pair{2048, 2048}, std::pair{62, 62}}) {
    const int w = width, h = height;
    EXPECT_EQ(Refusal([&] { SetWindow(capture, w, h); }), "160 Camera frame size (" + std::to_string(w) + "x" +
                                                              std::to_string(h) +
                                                              ") does not match the camera console's frame (124x124)");
    EXPECT_EQ(capture.Capture.CaptureSize, (cap::Point{124, 124}));
  }
  capture.HelivexMode = false;
}

// A source of exactly its bytes on the heap: a read past it trips the
// address sanitizer.
TEST_F(CaptureSizes, TheRoadReadsNoFurtherThanItsSource) {
  cap::TCapture capture(nullptr);
  cap::CameraStruct camera = cap::DefaultCamera();
  camera.SyncSource = 1;
  camera.PixelBits = 12;
  camera.Gamma = 1.0;
  camera.Lens = false;  // rows from the bottom: an odd height starts one row below the frame
  capture.SetCamera(camera);
  const struct {
    int width, height;
    bool eight_bit;
    std::size_t source_bytes;
    int lit_rows;  // the frame's last rows: the source's first ones, flipped
  } cases[] = {
      {632, 480, false, 30752, 24},       // the console's frame read as the grabber's window
      {2048, 2048, false, 30752, 7},      // and as a large one
      {4100, 1023, true, 4194304, 1022},  // an odd height in a buffer of its rows only
      {7, 5, false, 70, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    std::vector<std::uint8_t> source(c.source_bytes, 1);
    TVCLFrame<int> target(c.height, c.width);
    int left = 1;
    bool first = true;
    capture.ProcessInto(source.data(), source.size(), c.eight_bit, target, nullptr, left, first);
    EXPECT_EQ(left, 0);
    // Rows the source holds carry its samples; the others read as zeros.
    for (int y = 0; y < c.height; ++y) {
      const bool lit = y >= c.height - c.lit_rows;
      EXPECT_EQ(target.GetRow(y)[0] != 0, lit) << y;
      EXPECT_EQ(target.GetRow(y)[c.width - 1] != 0, lit) << y;
    }
  }
}

TEST_F(CaptureSizes, ACaptureOfABufferNotMappedMakesNoFrame) {
  cap::TCapture& capture = Load(0);  // no board: no buffer is mapped
  int frames = 0;
  capture.FOnNewFrame = [&](vcl::TObject*) { ++frames; };
  capture.CurrentFrame = capture.GetNextFrameNumber();
  capture.RunStop(true);
  for (int buffer : {1, 2, 7}) {
    vcl::TMessage filled{0x3402, 0x3402, buffer, 0};
    capture.Dispatch(filled);
    bool done = true;
    capture.IdleHandler(nullptr, done);
    capture.OnCapture(buffer);
  }
  EXPECT_EQ(frames, 0);
  EXPECT_TRUE(capture.Running);
  EXPECT_FALSE(capture.HasData(capture.CurrentFrame));
  capture.RunStop(false);
}

TEST_F(CaptureSizes, ALoadIntoAFrameWithoutBlockIsRefused) {
  class Loading : public cap::TCapture {
   public:
    using TCapture::TCapture;
    components::display::TResults* SurfaceResults() override { return &results; }
    components::display::TResults results{nullptr};
  } capture(nullptr);
  capture.Capture.CaptureSize = {100, 80};
  capture.AllocateFrameArray();
  // An m2.90 file of the camera's size.
  std::vector<char> record(2048 + 2 * 100 * 80, 0);
  std::memcpy(record.data(), "m2.90", 5);
  const std::int32_t w = 100, h = 80;
  std::memcpy(record.data() + 1187, &w, 4);
  std::memcpy(record.data() + 1191, &h, 4);
  const std::string file = (folder_ / "m290.dat").string();
  std::ofstream(file, std::ios::binary).write(record.data(), static_cast<std::streamsize>(record.size()));
  delete capture.FrameTable[6];  // frame 0 without memory
  capture.FrameTable[6] = nullptr;
  EXPECT_EQ(Refusal([&] { capture.LoadData(file, 0); }), "165 ");
  EXPECT_EQ(Refusal([&] { capture.LoadData(file, -1); }), "");  // frame -1 has its block
}

}  // namespace
