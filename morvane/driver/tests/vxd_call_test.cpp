// The driver access against the simulated frame grabber in this process:
// identification, the off-line decisions with their exact texts, demo mode,
// the other Windows families, requests, notifications and shutting down.
#include <dirent.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"
#include "morvane/driver/tests/driver_fixture.h"
#include "morvane/driver/vxd_packets.h"
#include "platform/win/device_io.h"
#include "platform/win/version_info.h"

namespace {

using driver_test::DriverTest;
using driver_test::NotifyWindow;

constexpr UINT kOffLine = 0x40030;  // exclamation icon, topmost

int ThreadCount() {
  int count = 0;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
    ::closedir(tasks);
  }
  return count;
}

// A thread that has been waited for may still be leaving the kernel's list
// for a moment: the count it should fall to, within a bound.
int ThreadCountSettled(int expected) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int count = ThreadCount();
  while (count != expected && std::chrono::steady_clock::now() < limit) {
    std::this_thread::yield();
    count = ThreadCount();
  }
  return count;
}

class VxDCallTest : public DriverTest {
 protected:
  testing_kit::VirtualTime time_{5000};
};

TEST_F(VxDCallTest, IdentifiesTheBoardAndReportsItIntoTheConfiguration) {
  sim::BenchSettings settings;
  settings.board.model = 500;
  settings.board.version = 7;
  settings.board.serial_number = 4321;
  settings.board.gain1 = 11;
  settings.board.gain4 = 371;
  settings.board.black = 250;
  settings.board.gains = {1, 2, 3, 4, 5, 6, 7, 8};
  settings.board.option_4_camera = true;
  settings.board.option_3 = true;
  StartBench(settings);
  auto config = MakeConfig();
  TVxDCall vxd(config.get(), window_.hwnd());
  EXPECT_TRUE(boxes_.shown().empty());
  EXPECT_TRUE(vxd.GetAPI());
  const MiscStruct misc = config->GetMisc();
  EXPECT_EQ(+misc.FrameGrabberModel, 500);
  EXPECT_EQ(+misc.FrameGrabberVersion, 7);
  EXPECT_EQ(+misc.FrameGrabberSerialNumber, 4321);
  EXPECT_FALSE(misc.Offline);
  EXPECT_TRUE(misc.Option4Camera);
  EXPECT_FALSE(misc.OptionDigitalCamera);
  EXPECT_TRUE(misc.Option3);
  EXPECT_EQ(+misc.CameraGain1, 11);
  EXPECT_EQ(+misc.CameraGain4, 371);
  EXPECT_EQ(+misc.CameraBlack, 250);
  EXPECT_EQ(+misc.CameraGain[7], 8);
  const sim::FrameGrabber::State board = bench_->frame_grabber().state();
  EXPECT_EQ(board.window, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window_.hwnd())));
  EXPECT_TRUE(board.fpga_loaded);  // lca1b.exo for board 500
  EXPECT_TRUE(board.shut_down);    // until the configuration releases it

  unsigned char* capture[3] = {};
  tagCaptureInfo* info[3] = {};
  unsigned char* bitmap = nullptr;
  ASSERT_TRUE(vxd.GetBuffers(capture, info, &bitmap));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(capture[i], nullptr);
    EXPECT_NE(info[i], nullptr);
  }
  EXPECT_NE(bitmap, nullptr);
  ULONG ticks = 0;
  ASSERT_TRUE(vxd.GetTicks(&ticks));
  EXPECT_EQ(ticks, GetTickCount());
  EXPECT_TRUE(vxd.TTL());
  EXPECT_TRUE(vxd.SetWatchDog());
  EXPECT_TRUE(vxd.DoTest(0));
  EXPECT_EQ(bench_->frame_grabber().state().ttl_pulses, 1);
  EXPECT_EQ(bench_->frame_grabber().state().watchdog_kicks, 1);
}

// Each way into off-line: the messages (exact texts, no owner, their flags),
// then board model 0, Offline set, and no request reaches the driver.
TEST_F(VxDCallTest, OffLineDecisionsShowTheirMessagesAndStopEveryRequest) {
  const std::string lca1b = exe_path_ + "lca1b.exo";
  const struct Case {
    const char* name;
    bool bench;
    int model, status, driver_version;
    const char* fpga;  // what lca1b.exo holds: nullptr leaves it, "" removes it
    std::vector<DriverTest::Box> boxes;
  } kCases[] = {
      {"no driver",
       false,
       500,
       0,
       0x0407,
       nullptr,
       {{"No Device Driver", "Zentra device driver not found.  Zentra set to Off-Line mode.", kOffLine}}},
      {"board not found",
       true,
       0,
       0x1,
       0x0407,
       nullptr,
       {{"Off-Line", "Frame Grabber not found.  \nZentra set to Off-Line mode.", kOffLine}}},
      {"EPROM",
       true,
       0,
       0x2,
       0x0407,
       nullptr,
       {{"Off-Line", "Frame Grabber EPROM Check Sum Error.  \nZentra set to Off-Line mode.", kOffLine}}},
      {"interrupt",
       true,
       0,
       0x4,
       0x0407,
       nullptr,
       {{"Off-Line", "Virtualize Device Interrupt Error.  \nZentra set to Off-Line mode.", kOffLine}}},
      {"memory",
       true,
       0,
       0x8,
       0x0407,
       nullptr,
       {{"Off-Line", "Not Enough Memory for Frame Capture.  \nZentra set to Off-Line mode.", kOffLine}}},
      {"first bit wins",
       true,
       0,
       0xA,
       0x0407,
       nullptr,
       {{"Off-Line", "Frame Grabber EPROM Check Sum Error.  \nZentra set to Off-Line mode.", kOffLine}}},
      {"no bits",
       true,
       0,
       0,
       0x0407,
       nullptr,
       {{"Off-Line", "Frame Grabber not found.  \nZentra set to Off-Line mode.", kOffLine}}},
      {"driver 4.06",
       true,
       500,
       0,
       0x0406,
       nullptr,
       {{"Version Mismatch",
         "Device Driver v4.06 detected.  Zentra-12 requires v4.07.  Zentra-12 set to Off-Line mode.", kOffLine}}},
      {"missing FPGA file",
       true,
       500,
       0,
       0x0407,
       "",
       {{"File Not Found", "Unable to load LCA program file (" + lca1b + ").", MB_ICONHAND},
        {"Off-Line", "Zentra-12 detected but cannot be initialized.  Zentra-12 set to Off-Line mode.", kOffLine}}},
      {"malformed FPGA file",
       true,
       500,
       0,
       0x0407,
       "S00600004844521B\nS102000AFC\n",
       {{"File Not Found", "Unable to load LCA program file (" + lca1b + ").", MB_ICONHAND},
        {"Off-Line", "Zentra-12 detected but cannot be initialized.  Zentra-12 set to Off-Line mode.", kOffLine}}},
      {"a model without FPGA file",
       true,
       704,
       0,
       0x0407,
       nullptr,
       {{"Off-Line", " detected but cannot be initialized.   set to Off-Line mode.", kOffLine}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.fpga) {
      std::filesystem::remove(lca1b);
      if (*c.fpga) std::ofstream(lca1b, std::ios::binary) << c.fpga;
    }
    sim::BenchSettings settings;
    settings.board.model = c.model;
    settings.board.status = c.status;
    settings.board.driver_version = c.driver_version;
    if (c.bench) StartBench(settings);
    testing_kit::ScriptedMessageBoxes boxes;
    for (std::size_t i = 0; i < c.boxes.size(); ++i) boxes.Answer(IDOK);
    auto config = MakeConfig();
    {
      TVxDCall vxd(config.get(), window_.hwnd());
      const std::vector<ui::MessageBoxRequest> shown = boxes.shown();
      ASSERT_EQ(shown.size(), c.boxes.size());
      for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].caption, c.boxes[i].caption);
        EXPECT_EQ(shown[i].text, c.boxes[i].text);
        EXPECT_EQ(shown[i].flags, c.boxes[i].flags);
        EXPECT_EQ(shown[i].owner, nullptr);
      }
      EXPECT_FALSE(vxd.GetAPI());
      EXPECT_EQ(+config->GetMisc().FrameGrabberModel, 0);
      EXPECT_TRUE(config->GetMisc().Offline);
      ULONG value = 0;
      EXPECT_FALSE(vxd.TTL());
      EXPECT_FALSE(vxd.GetTicks(&value));
      EXPECT_FALSE(vxd.SetRunStop(true, false, 7));
      EXPECT_FALSE(vxd.SetPublicCamera(driver_test::TwelveBitCamera()));
      if (bench_) {
        EXPECT_EQ(bench_->frame_grabber().state().ttl_pulses, 0);
      }
    }
    bench_.reset();
    if (c.fpga)
      std::filesystem::copy_file(std::filesystem::path(SIM_FPGA_FOLDER) / "lca1b.exo", lca1b,
                                 std::filesystem::copy_options::overwrite_existing);
  }
}

TEST_F(VxDCallTest, DemoFiveHundredAnswersForItselfWithoutADriver) {
  morvane::SetDemoInterval(500);
  std::filesystem::remove(folder_ / "lca1b.exo");  // not needed in demo mode
  auto config = MakeConfig();
  TVxDCall vxd(config.get(), window_.hwnd());
  EXPECT_TRUE(boxes_.shown().empty());  // no version message either
  EXPECT_EQ(vxd.GetFrameGrabberModel(), 500);
  EXPECT_EQ(vxd.GetDriverVersion(), 0x0407);
  EXPECT_EQ(+config->GetMisc().FrameGrabberModel, 500);
  EXPECT_TRUE(vxd.LoadLCA());
  unsigned char* capture[3] = {};
  tagCaptureInfo* info[3] = {};
  unsigned char* bitmap = reinterpret_cast<unsigned char*>(1);
  ASSERT_TRUE(vxd.GetBuffers(capture, info, &bitmap));
  EXPECT_EQ(bitmap, nullptr);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(capture[i], nullptr);
    capture[i][(8u << 20) - 1] = 1;  // 8 MB each (the address sanitizer would stop a shorter one)
    info[i]->CaptureFrames = 1;
  }
  EXPECT_TRUE(vxd.SetPublicCapture(driver_test::WholeWindow()));
  EXPECT_TRUE(vxd.SetRunStop(true, false, 7));
  EXPECT_TRUE(vxd.SetShutDown(0));
  ULONG value = 0;
  EXPECT_FALSE(vxd.GetTicks(&value));
  EXPECT_FALSE(vxd.IncrCaptureOk(1, &value));
}

TEST_F(VxDCallTest, DemoOneTakesTheConfiguredModel) {
  morvane::SetDemoInterval(1);
  auto config = MakeConfig();
  MiscStruct misc = config->GetMisc();
  misc.FrameGrabberModel = 300;
  config->SetMisc(misc);
  TVxDCall vxd(config.get(), window_.hwnd());
  EXPECT_EQ(vxd.GetFrameGrabberModel(), 300);
  unsigned char* capture[3] = {};
  tagCaptureInfo* info[3] = {};
  unsigned char* bitmap = nullptr;
  ASSERT_TRUE(vxd.GetBuffers(capture, info, &bitmap));
  capture[2][(4u << 20) - 1] = 1;  // 4 MB for board 300
}

// Run, hand buffers back, and the driver's messages reach the client window on
// this (the GUI) thread; destroying the object leaves no thread behind.
TEST_F(VxDCallTest, NotificationsArriveOnTheGuiThreadAndShutdownLeavesNoThread) {
  sim::BenchSettings settings;
  settings.board.model = 500;
  StartBench(settings);
  auto config = MakeConfig();
  const int threads_before = ThreadCount();
  auto vxd = std::make_unique<TVxDCall>(config.get(), window_.hwnd());
  ASSERT_TRUE(vxd->GetAPI());
  EXPECT_EQ(vxd->GetCaller()->WDMThread->GetStatus(), TThread::Running);
  ASSERT_TRUE(vxd->SetShutDown(0));
  ASSERT_TRUE(vxd->SetPublicCamera(driver_test::TwelveBitCamera()));
  ASSERT_TRUE(vxd->SetPublicSpecial(config->GetCameraSpecial()));
  ASSERT_TRUE(vxd->SetPublicCapture(driver_test::WholeWindow()));
  ASSERT_TRUE(vxd->SetRunStop(true, false, 7));
  ULONG result = 0;
  ASSERT_TRUE(vxd->IncrCaptureOk(1, &result));
  ASSERT_TRUE(vxd->IncrCaptureOk(2, &result));
  ASSERT_TRUE(testing_kit::PumpUntil([] { return NotifyWindow::Has(morvane::kBufferFilled, 2); }, 1000));
  const std::vector<driver_test::Received> log = NotifyWindow::Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].message, morvane::kVideoSync);  // sync present, told once
  EXPECT_EQ(log[0].lParam, 1);
  EXPECT_EQ(log[1].wParam, morvane::kBufferFilled);
  EXPECT_EQ(log[1].lParam, 1);
  EXPECT_EQ(log[2].lParam, 2);
  for (const auto& r : log) EXPECT_EQ(r.thread, GetCurrentThreadId());

  // Stopped, a handed buffer stays unfilled.
  ASSERT_TRUE(vxd->SetRunStop(false, false, 0));
  ASSERT_TRUE(vxd->IncrCaptureOk(3, &result));
  testing_kit::PumpFor(200);
  EXPECT_EQ(NotifyWindow::Log().size(), 3u);

  vxd.reset();
  EXPECT_EQ(ThreadCountSettled(threads_before), threads_before);
  EXPECT_FALSE(bench_->frame_grabber().state().running);
  EXPECT_TRUE(bench_->frame_grabber().state().shut_down);
  EXPECT_EQ(bench_->frame_grabber().state().open_files, 0);
}

// The older Windows families open the driver by its fixed names; the layer
// only pretends to be them here.
TEST_F(VxDCallTest, TheNt4AndWindows95FamiliesOpenTheDriverByName) {
  StartBench();
  auto config = MakeConfig();
  {
    winlayer::ScopedWindowsVersion nt4({VER_PLATFORM_WIN32_NT, 4, 0});
    TVxDCall vxd(config.get(), window_.hwnd());
    ASSERT_TRUE(vxd.GetAPI());
    EXPECT_TRUE(vxd.GetCaller()->bWinNT);
    ASSERT_TRUE(vxd.GetCaller()->NTThread);
    EXPECT_FALSE(vxd.GetCaller()->WDMThread);
    ASSERT_TRUE(testing_kit::PumpUntil([] { return NotifyWindow::Has(morvane::kVideoSync); }, 1000));
  }
  {
    winlayer::ScopedWindowsVersion windows95({VER_PLATFORM_WIN32_WINDOWS, 4, 0});
    TVxDCall vxd(config.get(), window_.hwnd());
    ASSERT_TRUE(vxd.GetAPI());
    EXPECT_TRUE(vxd.GetCaller()->bWin95);
    EXPECT_FALSE(vxd.GetCaller()->NTThread || vxd.GetCaller()->WDMThread);  // no notifications
    ULONG ticks = 0;
    EXPECT_TRUE(vxd.GetTicks(&ticks));
  }
  EXPECT_TRUE(boxes_.shown().empty());
}

// A request still pending when the wait runs out is cancelled and its end
// awaited before its buffers go; a request that ends within the wait reports
// its real result (success). The camera's frames come only when the test
// makes them, from another thread while this one waits in the request.
TEST(VxDAPICall, APendingRequestIsCancelledAndAwaitedOrReportsItsRealResult) {
  testing_kit::VirtualTime time(0);
  const std::string library_dir = std::filesystem::path(SETUPAPI_LIBRARY).parent_path().string();
  ::setenv("WIN_LAYER_PROGRAM_DIR", library_dir.c_str(), 1);
  auto bench = sim::Bench::Start(sim::BenchSettings{}, {sim::FrameClock::Mode::kTimer, false});
  ASSERT_TRUE(bench);
  auto caller = std::make_unique<TVxDCaller>();  // opened, but no notification thread
  ::unsetenv("WIN_LAYER_PROGRAM_DIR");
  ASSERT_NE(caller->API, INVALID_HANDLE_VALUE);
  sim::FrameGrabber& board = bench->frame_grabber();

  std::byte reply[28] = {};
  auto wait = [&] { return caller->VxDAPICall(morvane::driver::kWait, nullptr, 0, reply, sizeof reply); };
  auto message = [&] { return morvane::driver::ReadNotification(std::span<const std::byte, 28>(reply, 28)); };
  // A camera frame once the request is pending in the board.
  auto frame_when_asked = [&](std::uint64_t frame) {
    return std::thread([&, frame] {
      while (board.state().waits == 0) std::this_thread::yield();
      board.OnFrame(frame, time.Now());
    });
  };

  // Pending, then answered by the first frame (which tells a new user of the
  // sync): the real result, success.
  std::thread first = frame_when_asked(1);
  EXPECT_TRUE(wait());
  first.join();
  EXPECT_EQ(message().message, morvane::kVideoSync);
  EXPECT_EQ(message().lparam, 1u);

  // Nothing to tell: when the wait's second has passed, the request is
  // cancelled in the driver and its end awaited.
  std::thread advancer([&] {
    std::optional<std::uint64_t> deadline;
    while (!(deadline = time.clock().NextWaitDeadline())) std::this_thread::yield();
    time.clock().AdvanceTo(*deadline);
  });
  const std::uint64_t start = time.Now();
  EXPECT_FALSE(wait());
  advancer.join();
  EXPECT_EQ(time.Now() - start, 1000u);
  EXPECT_EQ(board.state().waits, 0u);

  board.SetVideoSync(false);
  std::thread lost = frame_when_asked(2);
  EXPECT_TRUE(wait());
  lost.join();
  EXPECT_EQ(message().lparam, 0u);
  caller.reset();
  bench.reset();
}

}  // namespace
