// The host's form without a display: frames from a bench of the test's own
// on the virtual clock, saved and opened through the Save and Open dialogs
// its buttons show; what the user is told without a board, without a frame
// and with a file that holds no frame.
#include "components/capture/host/host_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "components/capture/driver/capture_strings.h"
#include "components/capture/frame_files/frame_data_file.h"
#include "platform/vcl/application.h"
#include "platform/win/string_resource.h"
#include "sim/bench.h"
#include "sim/bench_settings.h"
#include "testing/message_pump.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace {

using components::capture_host::TCaptureHostForm;

class HostForm : public ::testing::Test {
 protected:
  HostForm() : dir_("capture_host") {
    // The program folder: FPGA images, palettes, the bench camera's file.
    ::setenv("WIN_LAYER_PROGRAM_DIR", HOST_PROGRAM_DIR, 1);
    winlayer::RegisterStringTable(nullptr, components::capture::kCaptureStrings);
  }
  ~HostForm() override { ::unsetenv("WIN_LAYER_PROGRAM_DIR"); }

  TCaptureHostForm* NewForm() {
    return new TCaptureHostForm(&app_, std::string(HOST_PROGRAM_DIR) + "/bench-camera.cam");
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // The bench's frames on the virtual clock until `n` more are shown.
  bool Frames(TCaptureHostForm& form, testing_kit::VirtualTime& time, int n) {
    const int until = form.FramesShown() + n;
    for (int i = 0; i < 2000 && form.FramesShown() < until; ++i) {
      time.Advance(10);
      testing_kit::PumpUntil([] { return false; }, 0);
      bool done = true;
      form.Capture->IdleHandler(nullptr, done);
    }
    return form.FramesShown() >= until;
  }

  testing_kit::TempDir dir_;
  vcl::TApplication app_;
};

std::vector<int> Pixels(components::display::TVCLFrame<int>& frame) {
  const auto& h = *frame.GetHeader();
  return {frame.GetData(), frame.GetData() + static_cast<std::size_t>(h.Width) * h.Height};
}

TEST_F(HostForm, BenchFramesAreSavedAndOpenedThroughTheDialogs) {
  testing_kit::VirtualTime time(5000);
  // The host's bench: a dark level above the camera's zero at the capture
  // component's nominal black level.
  sim::BenchSettings settings;
  settings.camera.black_zero = 250;
  std::unique_ptr<sim::Bench> bench = sim::Bench::Start(settings, {sim::FrameClock::Mode::kTimer, /*lockstep=*/true});
  ASSERT_TRUE(bench);
  TCaptureHostForm& form = *NewForm();
  ASSERT_FALSE(form.Capture->GetOffline());
  EXPECT_EQ(form.StatusLabel->Text(), "Stopped");
  EXPECT_EQ(form.Capture->Capture.CaptureSize, (components::capture::Point{632, 480}));
  const double pitch = form.Capture->Camera.PixelHScale;  // a packed field
  EXPECT_EQ(pitch, 13.0);                                 // from the camera file

  // The calibration's captures wait in the idle loop: the bench's camera
  // moves on meanwhile.
  vcl::TIdleEvent idle = app_.OnIdle;
  app_.OnIdle = [&time, idle](vcl::TObject* sender, bool& done) {
    time.Advance(10);
    idle(sender, done);
    done = false;
  };
  // The first start takes the baseline, with the beam blocked.
  bench->optical_bench().set_attenuation(20);
  form.StartLive();
  bench->optical_bench().set_attenuation(0);
  EXPECT_TRUE(form.Capture->HasData(-3));
  EXPECT_FALSE(form.StartButton->Enabled());
  ASSERT_TRUE(Frames(form, time, 3));
  // Every frame into the one frame of the host, measured and on view.
  EXPECT_EQ(form.Capture->FrameCount, 1);
  EXPECT_GT(form.HostFrame()->GetHeader()->Results.BeamWidthX.Value, 0);
  EXPECT_EQ(form.Surface->GetDisplayFrame() != nullptr, true);
  EXPECT_EQ(form.StatusLabel->Text(), "Capturing: frame " + std::to_string(form.FramesShown()));

  testing_kit::ScriptedDialogs dialogs;
  const std::string file = Path("bench.dat");
  dialogs.AnswerFileName(file);
  form.SaveButton->Click();  // stops the capture first
  EXPECT_FALSE(form.Live());
  EXPECT_TRUE(form.StartButton->Enabled());
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].caption, "Save frame data");
  EXPECT_EQ(components::capture::CountFrames(file), 1);
  EXPECT_EQ(form.StatusLabel->Text(), "Saved bench.dat");
  const std::vector<int> saved = Pixels(*form.HostFrame());
  const double width = form.HostFrame()->GetHeader()->Results.BeamWidthX.Value;

  form.ShowView(true);
  form.StartLive();
  ASSERT_TRUE(Frames(form, time, 1));
  EXPECT_NE(Pixels(*form.HostFrame()), saved);  // the camera's noise
  dialogs.AnswerFileName(file);
  form.OpenButton->Click();
  EXPECT_FALSE(form.Live());
  EXPECT_EQ(Pixels(*form.HostFrame()), saved);
  // Results travel as text of 15 digits.
  EXPECT_NEAR(form.HostFrame()->GetHeader()->Results.BeamWidthX.Value, width, 1e-12 * width);
  EXPECT_FALSE(form.Surface->Show3D());  // as it was saved
  EXPECT_EQ(form.StatusLabel->Text(), "Loaded bench.dat");

  // A file that holds no frame: told, and the frame on view stays.
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  const std::string camera = std::string(HOST_PROGRAM_DIR) + "/bench-camera.cam";
  EXPECT_FALSE(form.LoadFrameData(camera));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "The frame could not be loaded from '" + camera +
                                       "'. The file is not a frame data file this program reads.");
  EXPECT_EQ(Pixels(*form.HostFrame()), saved);

  app_.DestroyComponents();
  bench.reset();
}

TEST_F(HostForm, WithoutABoardNothingStartsAndThereIsNothingToSave) {
  TCaptureHostForm& form = *NewForm();  // no bench
  EXPECT_TRUE(form.Capture->GetOffline());
  EXPECT_EQ(form.StatusLabel->Text().rfind("No frame grabber: ", 0), 0u) << form.StatusLabel->Text();
  // The reason in the status bar, which takes the window's width; in a
  // window too narrow for it the text is cut and ends in "...", and it is
  // whole again in a wide one.
  const std::string whole = form.StatusLabel->Text();
  auto fits = [&] { return form.StatusLabel->Left() + form.StatusLabel->Width() <= form.StatusBar->Width(); };
  EXPECT_EQ(form.StatusBar->Width(), form.ClientWidth());
  EXPECT_TRUE(fits());
  form.SetClientWidth(200);
  EXPECT_EQ(form.StatusBar->Width(), 200);
  EXPECT_TRUE(fits());
  const std::string cut = form.StatusLabel->Text();
  ASSERT_GT(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_EQ(whole.rfind(cut.substr(0, cut.size() - 3), 0), 0u) << cut;
  form.SetClientWidth(800);
  EXPECT_EQ(form.StatusLabel->Text(), whole);
  EXPECT_FALSE(form.StartButton->Enabled());
  form.StartLive();
  EXPECT_FALSE(form.Live());
  EXPECT_FALSE(form.Capture->Running);

  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  EXPECT_FALSE(form.SaveFrameData(Path("none.dat")));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "There is no frame to save yet.");
  EXPECT_FALSE(std::filesystem::exists(Path("none.dat")));
  app_.DestroyComponents();
}

}  // namespace
