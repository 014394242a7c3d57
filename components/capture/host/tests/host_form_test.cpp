// The host's form without a display: frames from a bench of the test's own
// on the virtual clock, saved and opened through the Save and Open dialogs
// its buttons show; the baseline's two questions; frame data files of other
// programs and one cut short; the palette selectors and the what-is-this
// button; what the user is told without a board, without a frame and with a
// file that holds no frame.
#include "components/capture/host/host_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "components/capture/driver/capture_strings.h"
#include "components/capture/frame_files/frame_data_file.h"
#include "platform/vcl/application.h"
#include "platform/vcl/screen.h"
#include "platform/win/kernel/layer_home.h"
#include "platform/win/shell.h"
#include "platform/win/string_resource.h"
#include "sim/bench.h"
#include "sim/bench_settings.h"
#include "testing/message_pump.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"
#include "testing/stand_in_viewer.h"
#include "testing/temp_dir.h"
#include "testing/ui_input.h"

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

  // The calibration's captures wait in the idle loop: the bench's camera
  // moves on meanwhile.
  void IdleOnTheVirtualClock(testing_kit::VirtualTime& time) {
    vcl::TIdleEvent idle = app_.OnIdle;
    app_.OnIdle = [&time, idle](vcl::TObject* sender, bool& done) {
      time.Advance(10);
      idle(sender, done);
      done = false;
    };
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

  IdleOnTheVirtualClock(time);
  // The first start takes the baseline: the beam still in, the host asks
  // for it blocked, titling the question with itself; blocked and retried,
  // the baseline is taken and the host says to let the beam through again.
  sim::OpticalBench& optical = bench->optical_bench();
  std::vector<ui::MessageBoxRequest> asked;
  {
    ui::ScopedMessageBoxHandler user([&](const ui::MessageBoxRequest& box) {
      asked.push_back(box);
      const bool block = box.caption == "Please block the beam";
      optical.set_attenuation(block ? 20 : 0);
      return block ? IDRETRY : IDOK;
    });
    form.StartLive();
  }
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text.rfind("Please block the beam.\n", 0), 0u) << asked[0].text;
  EXPECT_EQ(asked[1].caption, "Baseline");
  EXPECT_EQ(asked[1].text, "The baseline is taken: let the beam through again.");
  EXPECT_TRUE(form.Capture->HasData(-3));
  EXPECT_FALSE(form.StartButton->Enabled());
  ASSERT_TRUE(Frames(form, time, 3));
  testing_kit::ScriptedMessageBoxes boxes;
  // Every frame into the one frame of the host, measured and on view.
  EXPECT_EQ(form.Capture->FrameCount, 1);
  EXPECT_GT(form.HostFrame()->GetHeader()->Results.BeamWidthX.Value, 0);
  EXPECT_EQ(form.Surface->GetDisplayFrame() != nullptr, true);
  EXPECT_EQ(form.StatusLabel->Text(), "Capturing: frame " + std::to_string(form.FramesShown()));

  testing_kit::ScriptedDialogs dialogs;
  const std::string file = Path("bench.dat");
  dialogs.AnswerFileName(file);
  form.SaveButton->Click();  // stops the capture first, and says so
  EXPECT_FALSE(form.Live());
  EXPECT_TRUE(form.StartButton->Enabled());
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].caption, "Save frame data");
  EXPECT_EQ(components::capture::CountFrames(file), 1);
  EXPECT_EQ(form.StatusLabel->Text(), "Saved bench.dat. The live capture stopped for the save: Start captures again.");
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

// Frame data files as other programs leave them: a setup block that is not
// this window's is left out (the status says so) and the frames load; a
// file that ends inside its frame is refused, as the reader's count says,
// and the frame on view stays.
TEST_F(HostForm, FilesOfOtherProgramsOpenAndAFrameCutShortDoesNot) {
  TCaptureHostForm& form = *NewForm();  // no bench: the camera file's 632 x 480
  constexpr int kWidth = 632, kHeight = 480;
  auto pixel = [](int x, int y) { return (x * 7 + y * 3) % 251; };
  // Type 14: the setup block, then whole frame records.
  auto type14 = [&](const char* name, const std::string& setup, int frames) {
    components::display::TVCLFrame<int> frame(kHeight, kWidth);
    components::display::VCLHeader& h = *frame.GetHeader();
    h.Flags = components::display::kFlagComplete;
    h.PixelBits = 8;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) frame.GetRow(y)[x] = pixel(x, y) << 7;
    std::ofstream out(Path(name), std::ios::binary);
    std::string block(65536, '\0');
    out << block.replace(0, setup.size(), setup);
    for (int i = 0; i < frames; ++i) components::capture::WriteFrameRecord(out, frame);
    return Path(name);
  };
  // Type 11, an older layout: a 16,384-byte setup block, a header of INI
  // text in as many bytes, 16-bit pixels.
  auto type11 = [&](const char* name, const std::string& setup) {
    std::string bytes(2 * 16384, '\0');
    bytes.replace(0, setup.size(), setup);
    const std::string header = "[Header]\r\nVersion=y2.90\r\nHeight=" + std::to_string(kHeight) +
                               "\r\nWidth=" + std::to_string(kWidth) + "\r\nPixelBits=8\r\nFlags=16\r\n\r\n";
    bytes.replace(16384, header.size(), header);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::int16_t v = static_cast<std::int16_t>(pixel(x, y));
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
      }
    }
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  };
  auto cut = [](const std::string& file) {
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1000);
    return file;
  };
  const std::string other_form = "[OtherForm]\r\nPanel1Left=3\r\n";
  testing_kit::ScriptedMessageBoxes boxes;
  const struct {
    std::string file;
    bool loads;
    std::string status;
  } kCases[] = {
      {type14("other.dat", other_form, 1), true, "Loaded other.dat; its setup is another program's and was left out"},
      {type14("none.dat", "", 3), true,
       "Loaded none.dat (its first frame of 3); its setup is another program's and was left out"},
      {type11("older.dat", "[MainForm]\r\nEdit1=12\r\n"), true,
       "Loaded older.dat; its setup is another program's and was left out"},
      {cut(type14("cut14.dat", other_form, 1)), false, ""},
      {cut(type11("cut11.dat", other_form)), false, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    if (form.HostFrame()) std::fill_n(form.HostFrame()->GetData(), kWidth * kHeight, -1);
    if (!c.loads) boxes.Answer(IDOK);
    const std::size_t told = boxes.shown().size();
    EXPECT_EQ(form.LoadFrameData(c.file), c.loads);
    ASSERT_TRUE(form.HostFrame());
    const int* p = form.HostFrame()->GetData();
    if (c.loads) {
      EXPECT_EQ(form.StatusLabel->Text(), c.status);
      EXPECT_EQ(p[0], 0);
      EXPECT_EQ(p[kWidth * kHeight - 1], pixel(kWidth - 1, kHeight - 1)
                                             << (c.file.find("older") == std::string::npos ? 7 : 0));
      EXPECT_EQ(boxes.shown().size(), told);
    } else {
      // Nothing of the cut frame on view.
      EXPECT_EQ(p[kWidth * kHeight - 1], -1);
      ASSERT_EQ(boxes.shown().size(), told + 1);
      EXPECT_EQ(boxes.shown().back().text,
                "The frame could not be loaded from '" + c.file + "'. The file ends before its frame.");
    }
  }
  app_.DestroyComponents();
}

// The palettes of the two views, each chosen with its selector beside the
// panel and shown while its view is; the question-mark button's help, for
// the control clicked next, from the host's help file.
TEST_F(HostForm, PalettesComeFromTheSelectorsAndHelpFromTheQuestionMark) {
  testing_kit::VirtualTime time;
  TCaptureHostForm& form = *NewForm();
  app_.SetMainForm(&form);
  form.Show();
  testing_kit::PumpWaiting();
  const std::string palettes = form.Surface->FPaletteDir;
  EXPECT_EQ(form.Surface->FPALFile, palettes + "Color 2D.pal");
  testing_kit::ScriptedDialogs dialogs;
  dialogs.AnswerFileName(palettes + "Grayscale 2D.pal");
  form.Palette2D->Button()->Click();
  EXPECT_EQ(form.Palette2D->PaletteName(), palettes + "Grayscale 2D.pal");
  EXPECT_EQ(form.Surface->FPALFile, palettes + "Grayscale 2D.pal");
  form.View3DButton->Click();
  EXPECT_EQ(form.Surface->FPALFile, palettes + "Color 3D.pal");
  dialogs.AnswerFileName(palettes + "Green 3D Wire.pal");
  form.Palette3D->Button()->Click();
  EXPECT_EQ(form.Surface->FPALFile, palettes + "Green 3D Wire.pal");
  form.View2DButton->Click();
  EXPECT_EQ(form.Surface->FPALFile, palettes + "Grayscale 2D.pal");
  ASSERT_EQ(dialogs.shown().size(), 2u);

  std::vector<winlayer::ShellRequest> requests;
  auto recorder = std::make_unique<winlayer::ScopedShellHandler>([&](const winlayer::ShellRequest& r) {
    requests.push_back(r);
    return true;
  });
  auto centre = [](const vcl::TControl& c) { return POINT{c.Left() + c.Width() / 2, c.Top() + c.Height() / 2}; };
  auto ask_about = [&](const vcl::TControl& control) {
    testing_kit::Click(form.Handle(), centre(*form.HelpButton));
    testing_kit::PumpWaiting();
    EXPECT_TRUE(form.HelpButton->HelpMode());
    EXPECT_EQ(vcl::Screen->Cursor, vcl::crHelp);
    time.Advance(1000);
    testing_kit::Click(form.Handle(), centre(control));
    testing_kit::PumpWaiting();
    time.Advance(1000);
    EXPECT_FALSE(form.HelpButton->HelpMode());
  };
  const std::string help_file = (winlayer::ProgramDir() / "capture-host.html").string();
  ASSERT_TRUE(std::filesystem::exists(help_file));
  const struct {
    const vcl::TControl* control;
    ULONG_PTR context;
  } kCases[] = {{form.StartButton, 1}, {form.Surface, 8}, {form.Palette3D, 10}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.context);
    requests.clear();
    ask_about(*c.control);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, winlayer::ShellRequest::Kind::kHtmlHelp);
    EXPECT_EQ(requests[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(requests[0].file, help_file);
    EXPECT_EQ(requests[0].data, c.context);
  }
  // The layer's own handler opens the host's help at the Start topic.
  recorder.reset();
  {
    testing_kit::StandInViewer viewer;
    ask_about(*form.StartButton);
    const std::string opened = viewer.Opened();
    EXPECT_EQ(opened.rfind("file:///", 0), 0u) << opened;
    const std::string topic = "/capture-host.html#1";
    EXPECT_TRUE(opened.size() > topic.size() && opened.substr(opened.size() - topic.size()) == topic) << opened;
  }
  // The click was help's alone: nothing started.
  EXPECT_FALSE(form.Live());
  app_.DestroyComponents();
}

// A camera file that is missing, unreadable, or whose window the frame
// grabber cannot hold (or is no window at all) is told; the host starts with
// the default camera, its frames come, and their results are in that
// camera's unit, pixels.
TEST_F(HostForm, ACameraFileThatCannotBeUsedIsToldAndTheDefaultCameraUsed) {
  std::ifstream bench_camera(std::string(HOST_PROGRAM_DIR) + "/bench-camera.cam", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(bench_camera)), std::istreambuf_iterator<char>());
  const struct {
    const char* name;
    const char* width;  // null: no camera file written; empty: a file without a camera's settings
    const char* height;
    const char* told;  // "%s": the file's path
  } cases[] = {
      {"missing.cam", nullptr, nullptr, "The file '%s' does not exist."},
      {"unreadable.cam", "", "", "The camera settings in '%s' could not be read or written."},
      // The first-generation board's 4 MiB of 8-bit samples.
      {"wide.cam", "4096", "2048",
       "The camera file '%s' cannot be used: Camera frame size (4096x2048) needs 8388608 bytes (2048 rows of 1-byte "
       "samples) of the frame grabber's 4194304. The default camera is used."},
      // 4100 x 1023 is 4 bytes short of the buffer, but an odd window is
      // walked as one row more.
      {"odd.cam", "4100", "1023",
       "The camera file '%s' cannot be used: Camera frame size (4100x1023) needs 4198400 bytes (1024 rows of 1-byte "
       "samples) of the frame grabber's 4194304. The default camera is used."},
      {"negative.cam", "-632", "480",
       "The camera file '%s' cannot be used: Camera frame size (-632x480) is not a frame size. The default camera is "
       "used."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_kit::VirtualTime time(5000);
    sim::BenchSettings settings;
    settings.camera.black_zero = 250;
    std::unique_ptr<sim::Bench> bench = sim::Bench::Start(settings, {sim::FrameClock::Mode::kTimer, /*lockstep=*/true});
    ASSERT_TRUE(bench);
    if (c.width && *c.width) {
      std::string camera = text;
      camera.replace(camera.find("SyncSource=0"), 12, "SyncSource=1");
      camera.replace(camera.find("HorizontalSize=632"), 18, std::string("HorizontalSize=") + c.width);
      camera.replace(camera.find("VerticalSize=480"), 16, std::string("VerticalSize=") + c.height);
      std::ofstream(Path(c.name), std::ios::binary) << camera;
    } else if (c.width) {
      std::ofstream(Path(c.name), std::ios::binary) << "[Camera]\nName=half a camera\n";
    }

    testing_kit::ScriptedMessageBoxes boxes;
    boxes.Answer(IDOK);
    TCaptureHostForm& form = *new TCaptureHostForm(&app_, Path(c.name));
    ASSERT_EQ(boxes.shown().size(), 1u);
    std::string told = c.told;
    told.replace(told.find("%s"), 2, Path(c.name));
    EXPECT_EQ(boxes.shown()[0].text, told);
    EXPECT_EQ(form.Capture->Capture.CaptureSize, (components::capture::Point{632, 480}));
    EXPECT_EQ(form.Capture->VxD->Capture.CaptureSize, (components::capture::Point{632, 480}));
    const int horizontal = form.Capture->CameraSpecial.HorizontalSize;  // a packed field
    EXPECT_EQ(horizontal, 632);
    EXPECT_EQ(form.StatusLabel->Text(), "Stopped");

    IdleOnTheVirtualClock(time);
    sim::OpticalBench& optical = bench->optical_bench();
    {
      ui::ScopedMessageBoxHandler user([&](const ui::MessageBoxRequest& box) {
        const bool block = box.caption == "Please block the beam";
        optical.set_attenuation(block ? 20 : 0);
        return block ? IDRETRY : IDOK;
      });
      form.StartLive();
    }
    ASSERT_TRUE(Frames(form, time, 2));
    const auto& header = *form.HostFrame()->GetHeader();
    EXPECT_EQ(header.Width, 632);
    for (const std::string& width : {header.Results.BeamWidthX.Text, header.Results.BeamWidthY.Text}) {
      ASSERT_GT(width.size(), 2u);
      EXPECT_EQ(width.substr(width.size() - 2), "PX") << width;
    }
    form.StopLive();
    app_.DestroyComponents();
    bench.reset();
  }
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
