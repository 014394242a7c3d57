// The console subscriber against the program camera-console in its own
// process: subscribing, frames into the arrays, the commands the console
// carries out (it says each on its output before it answers), the refusals
// while the tab is unknown, the console's closing, and a console that died.
#include "components/capture/subscriber/helivex3_subscriber.h"

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "platform/vcl/exceptions.h"
#include "platform/vcl/forms.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "testing/message_pump.h"
#include "testing/running_program.h"

namespace {

namespace cap = components::capture;

class SubscriberTest : public ::testing::Test {
 protected:
  // The console program, once its window is there.
  std::unique_ptr<testing_kit::RunningProgram> StartConsole(std::vector<std::string> arguments = {}) {
    std::vector<std::string> argv = {CAMERA_CONSOLE_PROGRAM, "--tab", "3", "--serial", "1234"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto program = std::make_unique<testing_kit::RunningProgram>(argv);
    EXPECT_EQ(program->ReadLine(), "camera-console: tab 3, serial 1234");
    return program;
  }
  // A subscriber on the form, counting its events.
  cap::THeliVex3Subscriber& MakeSubscriber() {
    auto* s = new cap::THeliVex3Subscriber(form_);
    s->SetParent(form_);
    s->OnHeliOpen = [this](vcl::TObject*) { ++opened_; };
    s->OnHeliClose = [this](vcl::TObject*) { ++closed_; };
    s->OnCalibrateDone = [this](vcl::TObject*) { ++calibrated_; };
    s->OnNewFrame = [this](vcl::TObject*) { ++frames_; };
    return *s;
  }

  vcl::TApplication app_;
  vcl::TForm* form_ = new vcl::TForm(&app_);
  int opened_ = 0;
  int closed_ = 0;
  int calibrated_ = 0;
  int frames_ = 0;
};

// Lets the console write and announce frames until one announcement waits in
// the queue, then stops it: the frame memory holds still from then on, so
// what the subscriber takes can be compared with it.
void OneStillFrame(cap::THeliVex3Subscriber& s) {
  s.Start();
  const DWORD end = GetTickCount() + 60000;  // a bound against a hang only
  MSG msg;
  while (!PeekMessage(&msg, s.Handle(), cap::kHeliSubscribe, cap::kHeliSubscribe, PM_NOREMOVE)) {
    const DWORD now = GetTickCount();
    ASSERT_LT(static_cast<std::int32_t>(now - end), 0) << "no frame";
    MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
  }
  s.Stop();
  testing_kit::PumpWaiting();
}

std::int16_t RawPixel(const std::uint8_t* frame, int row, int column) {
  std::int16_t value;
  std::memcpy(&value, frame + 2 * (124 * row + column), 2);
  return value;
}

TEST_F(SubscriberTest, SubscribesAndTurnsEachFrameIntoTheArrays) {
  auto console = StartConsole();
  cap::THeliVex3Subscriber& s = MakeSubscriber();
  EXPECT_NE(s.Open(), nullptr);
  EXPECT_EQ(s.Serial(), 1234);
  EXPECT_EQ(opened_, 1);
  EXPECT_FALSE(s.Timer1->Enabled());
  // The camera block from "HIIICommand": 124 big-endian at 6 and 8, swapped.
  EXPECT_EQ(s.CameraBlock[6], 124);
  EXPECT_EQ(s.CameraBlock[7], 0);
  EXPECT_EQ(s.HScale(), 10.0f);
  EXPECT_EQ(s.VScale(), 10.0f);
  EXPECT_FALSE(s.IBP());
  cap::VariantArray factory;
  s.GetFactory(&factory);
  ASSERT_EQ(factory.bytes.size(), 256u);
  EXPECT_EQ(factory.bytes[7], 124);  // as stored
  EXPECT_EQ(factory.bounds, (std::vector<std::pair<int, int>>{{0, 255}}));

  // The arrays of every frame agree with the frame memory the event sees.
  int checked = 0;
  s.OnNewFrame = [&](vcl::TObject*) {
    ++frames_;
    ASSERT_NE(s.FrameView, nullptr);
    cap::VariantArray data, block;
    s.GetData(&data);
    s.GetConsole(&block);
    ASSERT_EQ(data.vt, cap::VT_ARRAY | cap::VT_R8);
    ASSERT_EQ(data.doubles.size(), 15376u);
    for (int r = 0; r < 124; ++r) {
      for (int c = 0; c < 124; ++c) {
        ASSERT_EQ(data.doubles[r + 124 * c], RawPixel(s.FrameView, r, c) / 2.0) << r << "," << c;
      }
    }
    ASSERT_EQ(block.bytes.size(), 256u);
    // (All but the console's live acquiring word at 0.)
    EXPECT_EQ(std::memcmp(block.bytes.data() + 4, s.FrameView + 30752 + 4, 252), 0);
    ++checked;
  };
  OneStillFrame(s);
  OneStillFrame(s);
  EXPECT_GE(frames_, 2);
  EXPECT_EQ(checked, frames_);
  EXPECT_EQ(s.Tab(), 3);  // from the first frame
  EXPECT_TRUE(s.NewFrame);
  EXPECT_EQ(s.FrameView, nullptr);
}

TEST_F(SubscriberTest, ACalibrationEndsOnceAndItsFramesCarryNegativePixels) {
  auto console = StartConsole();
  cap::THeliVex3Subscriber& s = MakeSubscriber();
  s.Open();
  try {
    s.Calibrate();
    FAIL() << "no tab yet";
  } catch (const vcl::Exception& e) {
    EXPECT_EQ(e.Message, "Calibrate requested for tab 0");
  }
  EXPECT_FALSE(s.Calibrating());
  s.Start();
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return frames_ >= 1; }, 60000));
  s.Stop();
  s.Calibrate();
  EXPECT_EQ(console->ReadLine(), "camera-console: calibrated");
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return calibrated_ == 1; }, 60000));
  EXPECT_FALSE(s.Calibrating());

  // Dark-subtracted now: noise around 0, some of it -3, which reads -1.5.
  bool found = false;
  s.OnNewFrame = [&](vcl::TObject*) {
    for (int r = 0; r < 124 && !found; ++r) {
      for (int c = 0; c < 124 && !found; ++c) {
        if (RawPixel(s.FrameView, r, c) != -3) continue;
        cap::VariantArray data;
        s.GetData(&data);
        EXPECT_EQ(data.doubles[r + 124 * c], -1.5);
        found = true;
      }
    }
    ++frames_;
  };
  for (int i = 0; i < 3; ++i) OneStillFrame(s);
  EXPECT_TRUE(found);
  EXPECT_EQ(calibrated_, 1);  // the frames after it end nothing more
}

TEST_F(SubscriberTest, CommandsReachTheConsoleAndNeedATab) {
  auto console = StartConsole({"--serial-list", "12,7,x"});
  cap::THeliVex3Subscriber& s = MakeSubscriber();
  s.Open();
  struct Refusal {
    std::function<void()> call;
    const char* text;
  };
  const Refusal refusals[] = {
      {[&] { s.SetPixelCorrection(true); }, "Pixel correction requested for tab 0"},
      {[&] { s.SetGainCorrectionOnOff(true); }, "Gain correction requested for tab 0"},
      {[&] { s.SetGainFactor(3); }, "SetGainFactor requested for tab 0"},
      {[&] { s.Calibrate(); }, "Calibrate requested for tab 0"},
  };
  for (const Refusal& refusal : refusals) {
    try {
      refusal.call();
      ADD_FAILURE() << refusal.text;
    } catch (const vcl::Exception& e) {
      EXPECT_EQ(e.Message, refusal.text);
    }
  }
  EXPECT_FALSE(s.PixelCorrection());
  // Nothing of those reached the console: its next line is the lock.
  s.SetMenuLockout(true);
  EXPECT_TRUE(s.MenuLockout());
  EXPECT_EQ(console->ReadLine(), "camera-console: menus locked");
  s.SetMenuLockout(false);
  EXPECT_EQ(console->ReadLine(), "camera-console: menus free");

  // The setup file makes the tab 1 when none is known; a name too long for
  // the memory is cut so that its end still fits.
  s.SetSetupFilename("C:\\setups\\bench.hiii");
  EXPECT_EQ(s.Tab(), 1);
  EXPECT_EQ(s.SetupFilename(), "C:\\setups\\bench.hiii");
  EXPECT_EQ(console->ReadLine(), "camera-console: setup file C:\\setups\\bench.hiii");
  s.SetSetupFilename(std::string(2000, 'n'));
  EXPECT_EQ(console->ReadLine(), "camera-console: setup file " + std::string(1023, 'n'));

  s.SetPixelCorrection(true);
  s.SetGainCorrectionOnOff(false);
  s.SetGainFactor(-5);
  EXPECT_TRUE(s.PixelCorrection());
  EXPECT_EQ(console->ReadLine(), "camera-console: pixel correction on");
  EXPECT_EQ(console->ReadLine(), "camera-console: gain correction off");
  EXPECT_EQ(console->ReadLine(), "camera-console: gain factor -5");

  EXPECT_EQ(s.GetSerialList(), "12,7,x");
  cap::VariantArray list;
  s.GetSerialList(&list);
  ASSERT_EQ(list.bytes.size(), 1024u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.bytes.data())), "12,7,x");
  EXPECT_EQ(list.bounds, (std::vector<std::pair<int, int>>{{0, 1023}}));
}

TEST_F(SubscriberTest, SelectingASerialNumberAlwaysReportsTheConsoleOpen) {
  auto console = StartConsole();
  cap::THeliVex3Subscriber& s = MakeSubscriber();
  s.FindControl();
  EXPECT_EQ(s.FindSerial(99), 0);  // not this console's camera
  EXPECT_EQ(opened_, 1);
  EXPECT_EQ(s.Tab(), 0);
  EXPECT_NE(s.FindSerial(1234), 0);
  EXPECT_EQ(opened_, 2);
  // The console names the camera and its tab by a message of its own.
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return s.Tab() == 3; }, 60000));
  EXPECT_EQ(s.Serial(), 1234);
  EXPECT_EQ(s.HScale(), 10.0f);
}

TEST_F(SubscriberTest, WithoutAConsoleItRetriesEveryTenSeconds) {
  testing_kit::VirtualTime time;
  cap::THeliVex3Subscriber& s = MakeSubscriber();
  EXPECT_EQ(s.Open(), nullptr);
  EXPECT_EQ(opened_, 0);
  EXPECT_TRUE(s.Timer1->Enabled());
  EXPECT_EQ(s.Timer1->Interval(), 10000u);
  // Requests reach nobody.
  EXPECT_EQ(s.FindSerial(1234), 0);
  EXPECT_EQ(s.GetSerialList(), "");
  s.Start();
  s.Stop();
  s.Close();
  opened_ = 0;

  auto console = StartConsole();
  testing_kit::PumpFor(9999);
  EXPECT_EQ(opened_, 0);
  testing_kit::PumpFor(1);
  EXPECT_EQ(opened_, 1);
  EXPECT_EQ(s.Serial(), 1234);
  EXPECT_FALSE(s.Timer1->Enabled());
}

TEST_F(SubscriberTest, TheConsolesClosingIsReportedAtOnceOrDeferred) {
  for (const bool deferred : {false, true}) {
    auto console = StartConsole();
    cap::THeliVex3Subscriber& s = MakeSubscriber();
    s.isLabVIEW = deferred;
    s.Open();
    closed_ = 0;
    console->Signal(SIGTERM);
    ASSERT_TRUE(testing_kit::PumpUntil([&] { return closed_ == 1 || s.Timer3->Enabled(); }, 60000)) << deferred;
    // The layer's wait for messages does not wake for a timer that falls due,
    // so the 1 ms one-shot is pumped for in short bounded waits.
    for (int i = 0; i < 1000 && closed_ == 0; ++i) testing_kit::PumpUntil([&] { return closed_ == 1; }, 20);
    EXPECT_EQ(closed_, 1);
    EXPECT_EQ(console->Wait(), 0);
    EXPECT_EQ(s.Serial(), 1234);  // kept
    EXPECT_FALSE(s.Timer3->Enabled());
    delete &s;
  }
}

TEST_F(SubscriberTest, AKilledConsoleLeavesRequestsUnansweredAndNothingHangs) {
  auto console = StartConsole();
  cap::THeliVex3Subscriber& s = MakeSubscriber();
  s.Open();
  s.SetSetupFilename("x");  // tab 1: the commands that need one are sent
  EXPECT_EQ(console->ReadLine(), "camera-console: setup file x");
  console->Signal(SIGKILL);
  console->Wait();
  EXPECT_NE(s.ConsoleWindow(), nullptr);  // still the dead console's
  EXPECT_EQ(s.FindSerial(1234), 0);
  s.Start();
  s.Calibrate();
  s.SetMenuLockout(true);
  s.SetPixelCorrection(true);
  s.SetGainFactor(2);
  s.Stop();
  s.Close();
  EXPECT_EQ(s.GetSerialList(), "");
  s.FindControl();
  EXPECT_EQ(s.ConsoleWindow(), nullptr);
}

TEST_F(SubscriberTest, AHeldFrameKeepsLaterOnesOutUntilTheHostTakesIt) {
  auto console = StartConsole();
  cap::THeliVex3Subscriber& held = MakeSubscriber();
  held.HoldNewFrame = true;
  held.Open();
  // A second subscriber that takes every frame shows that more came.
  cap::THeliVex3Subscriber& free = MakeSubscriber();
  int free_frames = 0;
  free.OnNewFrame = [&](vcl::TObject*) { ++free_frames; };
  free.Open();
  held.Start();
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return frames_ == 1; }, 60000));
  free.Start();
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return free_frames >= 3; }, 60000));
  EXPECT_EQ(frames_, 1);
  held.NewFrame = false;
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return frames_ == 2; }, 60000));
  held.Stop();
  free.Stop();
}

TEST(Subscriber, ConstructionAndByteOrder) {
  vcl::TApplication app;
  cap::THeliVex3Subscriber s(nullptr);
  cap::VariantArray data, console, factory;
  s.GetData(&data);
  s.GetConsole(&console);
  s.GetFactory(&factory);
  EXPECT_EQ(data.doubles, std::vector<double>{0.0});
  EXPECT_EQ(data.bounds, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
  EXPECT_EQ(console.bytes.size(), 1u);
  EXPECT_EQ(factory.bytes.size(), 1u);
  EXPECT_EQ(s.Tab(), 0);
  EXPECT_EQ(s.Serial(), 0);
  EXPECT_FALSE(s.Timer1->Enabled() || s.Timer2->Enabled() || s.Timer3->Enabled());
  EXPECT_EQ(cap::THeliVex3Subscriber::bswap(std::uint32_t{0x12345678}), 0x78563412u);
  EXPECT_EQ(cap::THeliVex3Subscriber::bswap(std::uint16_t{0x1234}), 0x3412u);
}

}  // namespace
