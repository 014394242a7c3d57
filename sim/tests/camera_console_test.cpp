// The bench's camera console: subscription, start and stop, the frames it
// writes into its memory and announces, unsubscribing, and its closing; in
// this process on the virtual clock, and as the program camera-console.
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/shared_memory.h"
#include "platform/win/windows.h"
#include "sim/camera_console.h"
#include "testing/message_pump.h"
#include "testing/running_program.h"
#include "testing/test_window.h"

namespace {

// Some numbers serve in both directions. A subscriber sends kSubscribe to join, and the console
// posts the same number back for each frame; kUnsubscribe is likewise a request to leave and the
// console's goodbye.
constexpr UINT kSubscribe = 0x052E;
constexpr UINT kStart = 0x0530;
constexpr UINT kStop = 0x0531;
constexpr UINT kUnsubscribe = 0x0532;
constexpr UINT kClientCloses = 0x0534;
constexpr UINT kCalibrate = 0x052F;
constexpr UINT kSelectSerial = 0x0536;
constexpr UINT kMenuLock = 0x0537;
constexpr UINT kSerialList = 0x053B;
constexpr UINT kGainFactor = 0x053C;
constexpr UINT kCalibrationDone = 0x053D;
// The pixels come first, 124 x 124 of 2 bytes = 30752 bytes, and the console's status block starts
// right after them.
constexpr std::size_t kConsoleBlock = 30752;

// The meaning of count depends on the message: a running camera frame number with kSubscribe, the
// chosen serial number with kSelectSerial.
struct Announcement {
  UINT message;
  WPARAM count;
  LPARAM tab;
};

// A subscriber's window that keeps what the console posts to it.
class Subscriber {
 public:
  // The handler captures this, so a Subscriber must stay where it was built; the tests pass it by
  // reference or pointer.
  Subscriber()
      : window_([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
          // Only the messages that the console posts to subscribers are recorded. The rest are
          // declined with nullopt, so stray window messages cannot upset the exact counts in the
          // tests.
          if (message != kSubscribe && message != kUnsubscribe && message != kSelectSerial &&
              message != kCalibrationDone)
            return std::nullopt;
          got.push_back({message, wParam, lParam});
          return 0;
        }) {}
  HWND hwnd() const { return window_.hwnd(); }
  // The console learns who is asking from wParam, as a window message carries no sender of its
  // own.
  WPARAM handle() const { return reinterpret_cast<WPARAM>(window_.hwnd()); }
  // Declared before the window, so it exists before the handler can first run and is destroyed
  // after the window.
  std::vector<Announcement> got;

 private:
  win_test::TestWindow window_;
};

std::uint32_t BigEndianAt(const std::byte* at) {
  return std::to_integer<std::uint32_t>(at[0]) << 24 | std::to_integer<std::uint32_t>(at[1]) << 16 |
         std::to_integer<std::uint32_t>(at[2]) << 8 | std::to_integer<std::uint32_t>(at[3]);
}

class ConsoleTest : public ::testing::Test {
 protected:
  // A serial of 0 stands for a console without a camera.
  void StartConsole(std::int32_t serial = 4711, int tab = 3) {
    settings_.camera.frame_rate = 25.0;  // a frame every 40 ms
    console_ = sim::CameraConsole::Start(settings_,
                                         {.tab = tab, .serial = serial, .closed = {}, .serial_list = {}, .said = {}},
                                         sim::FrameClock::Mode::kTimer);
    ASSERT_TRUE(console_);
    // Window classes and titles are found without regard to case, which the odd spelling here
    // exercises.
    ASSERT_EQ(FindWindow("tlogoappform", "HELIVEX III CONTROL CONSOLE"), console_->window());
  }
  // SendMessage returns only after the console has handled the request, so its effects can be
  // checked at once. What the console posts in reply arrives only when messages are pumped.
  LRESULT Send(UINT message, const Subscriber& subscriber, LPARAM lParam = 0) {
    return SendMessage(console_->window(), message, subscriber.handle(), lParam);
  }

  // Declared first and so destroyed last: the console, which runs on this clock, goes before it.
  testing_kit::VirtualTime time_;
  sim::BenchSettings settings_;
  std::unique_ptr<sim::CameraConsole> console_;
};

TEST_F(ConsoleTest, ServesFramesOfTheBeamToStartedSubscribersOnly) {
  StartConsole();
  Subscriber a, b;
  EXPECT_EQ(Send(kSubscribe, a), 4711);
  EXPECT_EQ(Send(kSubscribe, b), 4711);
  EXPECT_EQ(console_->subscribers(), 2u);
  testing_kit::PumpFor(200);
  EXPECT_EQ(console_->frames_written(), 0u);  // nobody started
  EXPECT_TRUE(a.got.empty());

  Send(kStart, a, 1);
  testing_kit::PumpFor(200);
  // 200 ms at 40 ms a frame gives 5 announcements.
  ASSERT_EQ(a.got.size(), 5u);
  EXPECT_TRUE(b.got.empty());
  for (std::size_t i = 0; i < a.got.size(); ++i) {
    EXPECT_EQ(a.got[i].message, kSubscribe);
    EXPECT_EQ(a.got[i].tab, 3);
    if (i > 0) {
      EXPECT_EQ(a.got[i].count, a.got[i - 1].count + 1);
    }
  }
  EXPECT_GT(a.got[0].count, 0u);
  EXPECT_EQ(console_->frames_written(), 5u);

  // The memory's name ends in the tab number: tab 3 here, "Heli3_2" for tab 2 further down.
  HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, "Heli3_3");
  ASSERT_NE(mapping, nullptr);
  const auto* memory = static_cast<const std::byte*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 31744));
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(BigEndianAt(memory + kConsoleBlock), 1u);       // acquiring
  EXPECT_EQ(BigEndianAt(memory + kConsoleBlock + 80), 1u);  // each camera frame written
  EXPECT_EQ(std::memcmp(memory + kConsoleBlock + 88, "SIM 1.00", 8), 0);
  // The spot: brightest where the bench's beam meets the sensor, scaled to
  // the console's 124 x 124 (428/752, 272/544 of the way across), dark at the corner.
  auto pixel = [&](int x, int y) {
    std::int16_t value;
    // Pixels lie row by row, 2 bytes each: (70, 62) is at 2 x (124 x 62 + 70) = 15516. Copying the
    // bytes avoids reading them through a pointer of another type.
    std::memcpy(&value, memory + 2 * (124 * y + x), 2);
    return int{value};
  };
  int peak_x = 0, peak_y = 0;
  for (int y = 0; y < 124; ++y) {
    for (int x = 0; x < 124; ++x) {
      if (pixel(x, y) > pixel(peak_x, peak_y)) peak_x = x, peak_y = y;
    }
  }
  // 428 / 752 x 124 = 70.6 across and 272 / 544 x 124 = 62 down, give or take three pixels.
  EXPECT_NEAR(peak_x, 70.6, 3.0);
  EXPECT_NEAR(peak_y, 62.0, 3.0);
  EXPECT_GT(pixel(peak_x, peak_y), 1000);
  EXPECT_LE(pixel(peak_x, peak_y), sim::kConsoleMaxValue);
  EXPECT_LT(pixel(0, 0), 10);
  UnmapViewOfFile(memory);
  CloseHandle(mapping);

  // Stopped, nothing more is written: the memory holds still for a reader.
  Send(kStop, a, 1);
  testing_kit::PumpFor(200);
  EXPECT_EQ(a.got.size(), 5u);
  EXPECT_EQ(console_->frames_written(), 5u);
}

TEST_F(ConsoleTest, CountsTheCameraFramesEachWrittenFrameCovers) {
  StartConsole();
  Subscriber a;
  Send(kSubscribe, a);
  Send(kStart, a, 1);
  testing_kit::PumpFor(40);
  ASSERT_EQ(a.got.size(), 1u);
  Send(kStop, a, 1);
  testing_kit::PumpFor(120);  // three camera frames pass
  Send(kStart, a, 1);
  testing_kit::PumpFor(40);
  ASSERT_EQ(a.got.size(), 2u);
  // The camera keeps counting while nobody is started: 120 ms / 40 ms = 3 frames passed unwritten,
  // and the new one makes 4. The status block must give the same number.
  EXPECT_EQ(a.got[1].count, a.got[0].count + 4);
  HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, "Heli3_3");
  const auto* memory = static_cast<const std::byte*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 31744));
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(BigEndianAt(memory + kConsoleBlock + 80), 4u);
  UnmapViewOfFile(memory);
  CloseHandle(mapping);
}

TEST_F(ConsoleTest, UnsubscribedAndVanishedSubscribersGetNothingMore) {
  StartConsole();
  Subscriber closing, leaving;
  for (Subscriber* s : {&closing, &leaving}) {
    Send(kSubscribe, *s);
    Send(kStart, *s, 1);
  }
  // Either message ends a subscription, and both take effect before the send returns.
  Send(kClientCloses, closing, 3);
  Send(kUnsubscribe, leaving, 3);
  EXPECT_EQ(console_->subscribers(), 0u);
  Send(kStart, closing, 1);  // no longer subscribed: no effect
  testing_kit::PumpFor(200);
  EXPECT_TRUE(closing.got.empty());
  EXPECT_TRUE(leaving.got.empty());

  {
    // This window is destroyed at the end of the block without unsubscribing. The console has to
    // notice that by itself, at the latest with the next frame 40 ms on.
    Subscriber gone;
    Send(kSubscribe, gone);
    Send(kStart, gone, 1);
  }
  testing_kit::PumpFor(40);
  EXPECT_EQ(console_->subscribers(), 0u);
}

TEST_F(ConsoleTest, WithoutACameraItAnswersZeroAndTakesNoSubscriber) {
  StartConsole(/*serial=*/0);
  Subscriber a;
  EXPECT_EQ(Send(kSubscribe, a), 0);
  Send(kStart, a, 1);
  testing_kit::PumpFor(200);
  EXPECT_EQ(console_->subscribers(), 0u);
  EXPECT_TRUE(a.got.empty());
}

TEST_F(ConsoleTest, ClosingTellsEverySubscriberOnce) {
  bool closed = false;
  console_ = sim::CameraConsole::Start(
      settings_, {.tab = 1, .serial = 7, .closed = [&] { closed = true; }, .serial_list = {}, .said = {}},
      sim::FrameClock::Mode::kTimer);
  ASSERT_TRUE(console_);
  Subscriber started, idle;
  Send(kSubscribe, started);
  Send(kSubscribe, idle);
  Send(kStart, started, 1);
  // No frame is pumped between the start and the close, so the goodbye is the only message either
  // subscriber can have.
  SendMessage(console_->window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(closed);
  // The goodbyes are counted after both the close request and the destruction, so a console that
  // said goodbye in each would fail the test.
  console_.reset();
  testing_kit::PumpWaiting();
  for (Subscriber* s : {&started, &idle}) {
    ASSERT_EQ(s->got.size(), 1u);
    EXPECT_EQ(s->got[0].message, kUnsubscribe);
  }
  // A null title matches a window of this class with whatever title.
  EXPECT_EQ(FindWindow("TLogoAppForm", nullptr), nullptr);
}

TEST_F(ConsoleTest, ATabIsServedByOneConsoleOnly) {
  StartConsole();
  // The serial number differs from the running console's, so it is the tab alone that clashes.
  EXPECT_FALSE(sim::CameraConsole::Start(
      settings_, {.tab = 3, .serial = 1, .closed = {}, .serial_list = {}, .said = {}}, sim::FrameClock::Mode::kTimer));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

// "HIIICommand" as the console leaves it after a request.
std::string CommandMemory() {
  HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, "HIIICommand");
  if (!mapping) return "(none)";
  const auto* memory = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 1024));
  // Built with an explicit length, since the memory holds zero bytes at which a plain C string
  // would end.
  std::string bytes = memory ? std::string(memory, 1024) : "(no view)";
  if (memory) UnmapViewOfFile(memory);
  CloseHandle(mapping);
  return bytes;
}

TEST_F(ConsoleTest, CommandsSelectionCalibrationAndTheCommandMemory) {
  std::vector<std::string> said;
  settings_.camera.frame_rate = 25.0;
  console_ = sim::CameraConsole::Start(settings_,
                                       {.tab = 2,
                                        .serial = 1234,
                                        .closed = {},
                                        .serial_list = std::string(1500, '7'),
                                        .said = [&](const std::string& what) { said.push_back(what); }},
                                       sim::FrameClock::Mode::kTimer);
  ASSERT_TRUE(console_);
  Subscriber a;
  // Subscribing writes the camera block: the sensor's size big-endian, the pitch little-endian.
  EXPECT_EQ(Send(kSubscribe, a), 1234);
  std::string command = CommandMemory();
  // 0x007C is 124, once for each side. The length 4 is needed because the literal begins with a
  // zero byte.
  EXPECT_EQ(command.substr(6, 4), std::string("\0\x7C\0\x7C", 4));
  EXPECT_EQ(command[226], 10);

  // A serial list too long for the memory is cut before its end.
  Send(kSerialList, a);
  command = CommandMemory();
  // Of the 1500 characters 1023 fit, leaving the last of the 1024 bytes for the terminator.
  EXPECT_EQ(command.substr(0, 1023), std::string(1023, '7'));
  EXPECT_EQ(command[1023], '\0');

  EXPECT_EQ(Send(kSelectSerial, a, 99), 0);
  EXPECT_EQ(Send(kSelectSerial, a, 1234), 1);
  testing_kit::PumpWaiting();
  // Two requests but one message: the refused serial is answered with 0 and posts nothing.
  ASSERT_EQ(a.got.size(), 1u);
  EXPECT_EQ(a.got[0].message, kSelectSerial);
  EXPECT_EQ(a.got[0].count, 1234u);
  EXPECT_EQ(a.got[0].tab, 2);

  Send(kMenuLock, a, 0);
  Send(kGainFactor, a, 3);
  Send(kCalibrate, a, 2);
  EXPECT_TRUE(console_->calibrated());
  EXPECT_EQ(said, (std::vector<std::string>{"menus locked", "gain factor 3", "calibrated"}));
  // The calibration is complete when the send returns, but its done message is only posted and
  // needs this pump.
  testing_kit::PumpWaiting();
  ASSERT_EQ(a.got.size(), 2u);
  EXPECT_EQ(a.got[1].message, kCalibrationDone);

  // Calibrated frames: states 2 and 4, the calibration's result, signed dark-subtracted pixels.
  Send(kStart, a, 2);
  testing_kit::PumpFor(40);
  // Stopping after a single frame keeps the memory from changing while it is read.
  Send(kStop, a, 2);
  HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, "Heli3_2");
  const auto* memory = static_cast<const std::byte*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 31744));
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(BigEndianAt(memory + kConsoleBlock + 12), 6u);
  EXPECT_EQ(BigEndianAt(memory + kConsoleBlock + 20), 1u);
  // Starts at 0, so it ends below 0 only if some pixel is negative, as dark subtraction allows.
  int darkest = 0;
  for (std::size_t at = 0; at < kConsoleBlock; at += 2) {
    std::int16_t value;
    std::memcpy(&value, memory + at, 2);
    darkest = std::min(darkest, int{value});
  }
  EXPECT_LT(darkest, 0);
  UnmapViewOfFile(memory);
  CloseHandle(mapping);
}

// The program, reached from this process as a subscriber would.
TEST(CameraConsoleProgram, AnswersFromItsOwnProcessAndSaysGoodbyeWhenStopped) {
  testing_kit::RunningProgram program({CAMERA_CONSOLE_PROGRAM, "--tab", "2", "--serial", "5150"});
  // Reading this line first ensures that the console's window exists before it is looked for.
  ASSERT_EQ(program.ReadLine(), "camera-console: tab 2, serial 5150");
  const HWND console = FindWindow("TLogoAppForm", "HeliVex III Control Console");
  ASSERT_NE(console, nullptr);
  Subscriber a;
  EXPECT_EQ(SendMessage(console, kSubscribe, a.handle(), 0), 5150);
  program.Signal(SIGTERM);
  // This test runs without the fixture's virtual clock, so the limit of 10000 ms bounds a wait for
  // another process.
  EXPECT_TRUE(testing_kit::PumpUntil([&] { return !a.got.empty(); }, 10000));
  ASSERT_EQ(a.got.size(), 1u);
  EXPECT_EQ(a.got[0].message, kUnsubscribe);
  EXPECT_EQ(program.Wait(), 0);
}

TEST(CameraConsoleProgram, RefusesBadArguments) {
  // No number at all, a negative one, and one with trailing letters: the last must not pass as 12.
  for (const char* bad : {"x", "-1", "12abc"}) {
    testing_kit::RunningProgram program({CAMERA_CONSOLE_PROGRAM, "--tab", bad});
    EXPECT_EQ(program.ReadLine(), "");
    EXPECT_EQ(program.Wait(), 2) << bad;
  }
}

}  // namespace
