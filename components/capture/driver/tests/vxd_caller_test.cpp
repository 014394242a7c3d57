// The driver caller on the simulated bench: the Windows families, the boards
// it lists and selects, the wait of a control request, the notification
// threads.
#include "components/capture/driver/vxd_caller.h"

#include <algorithm>
#include <array>
#include <thread>

#include <gtest/gtest.h>

#include "components/capture/driver/tests/driver_fixture.h"
#include "platform/grabber_wire/grabber_wire.h"
#include "platform/win/version_info.h"

namespace {

namespace cap = components::capture;
namespace wire = grabber_wire;
using capture_test::DriverTest;

constexpr winlayer::WindowsVersion k95{VER_PLATFORM_WIN32_WINDOWS, 4, 0};
constexpr winlayer::WindowsVersion k98{VER_PLATFORM_WIN32_WINDOWS, 4, 10};
constexpr winlayer::WindowsVersion kME{VER_PLATFORM_WIN32_WINDOWS, 4, 90};
constexpr winlayer::WindowsVersion kNT4{VER_PLATFORM_WIN32_NT, 4, 0};
constexpr winlayer::WindowsVersion k2000{VER_PLATFORM_WIN32_NT, 5, 0};
constexpr winlayer::WindowsVersion kXP{VER_PLATFORM_WIN32_NT, 5, 1};
constexpr winlayer::WindowsVersion kWin32s{VER_PLATFORM_WIN32s, 3, 1};

// The identify reply of the open board, through the caller.
wire::Identity Identify(cap::TVxDCaller& caller, HWND window = nullptr) {
  wire::IdentifyRecord record =
      wire::MakeIdentify(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)));
  EXPECT_TRUE(
      caller.VxDAPICall(wire::kIdentify, record.data(), wire::kIdentifySize, record.data(), wire::kIdentifySize));
  return wire::ReadIdentity(record);
}

TEST_F(DriverTest, EachFamilyReachesTheDriverItsOwnWay) {
  StartBench(Boards(5, 42, 2));
  const struct {
    const char* name;
    winlayer::WindowsVersion version;
    bool win95, win98, me, nt, w2000;
  } kCases[] = {
      {"95", k95, true, false, false, false, false},          {"98", k98, false, true, false, false, false},
      {"ME", kME, false, false, true, false, false},          {"NT 4", kNT4, false, false, false, true, false},
      {"2000", k2000, false, false, false, false, true},      {"XP", kXP, false, false, false, false, true},
      {"Win32s", kWin32s, false, false, false, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    winlayer::ScopedWindowsVersion version(c.version);
    cap::TVxDCaller caller(nullptr);
    EXPECT_EQ(caller.bWin95, c.win95);
    EXPECT_EQ(caller.bWin98, c.win98);
    EXPECT_EQ(caller.bWinME, c.me);
    EXPECT_EQ(caller.bWinNT, c.nt);
    EXPECT_EQ(caller.bWin2000, c.w2000);
    EXPECT_EQ(caller.bWDM, c.win98 || c.me || c.w2000);
    if (caller.bWDM) {
      // Both boards listed, none open until one is selected.
      EXPECT_EQ(caller.DevicePaths, (std::vector<std::string>{bench_->device_path(0), bench_->device_path(1)}));
      EXPECT_EQ(caller.BoardNames.size(), 2u);
      EXPECT_EQ(caller.API, INVALID_HANDLE_VALUE);
      std::uint8_t out = 0x77;
      EXPECT_FALSE(caller.VxDAPICall(wire::kGetTicks, nullptr, 0, &out, 1));
    } else if (c.nt || c.win95) {
      // The single device name, opened at once; no lists.
      EXPECT_TRUE(caller.DevicePaths.empty());
      EXPECT_NE(caller.API, INVALID_HANDLE_VALUE);
      EXPECT_EQ(Identify(caller).serial_number, 42);
      EXPECT_TRUE(caller.SelectBoard(7));  // the number is not used
      EXPECT_EQ(Identify(caller).serial_number, 42);
    } else {
      EXPECT_EQ(caller.API, INVALID_HANDLE_VALUE);
      EXPECT_FALSE(caller.SelectBoard(1));
      EXPECT_FALSE(caller.VxDAPIInit(false));
      EXPECT_FALSE(caller.VxDAPICall(wire::kGetTicks, nullptr, 0, nullptr, 0));
    }
  }
}

TEST_F(DriverTest, TwoBoardsOfOneModelAreNamedBySerialNumberAndSelectedByNumber) {
  StartBench(Boards(5, 42, 2));
  cap::TVxDCaller caller(nullptr);
  EXPECT_EQ(caller.BoardNames, (std::vector<std::string>{"ZEV-  5PC   #0042", "ZEV-  5PC   #0043"}));
  ASSERT_TRUE(caller.SelectBoard(2));
  EXPECT_EQ(Identify(caller).serial_number, 43);
  ASSERT_TRUE(caller.VxDAPIInit(false));
  ASSERT_TRUE(caller.WDMThread);
  ASSERT_TRUE(caller.SelectBoard(1));  // the open board is shut down and closed, its thread ended
  EXPECT_FALSE(caller.WDMThread);
  EXPECT_EQ(Identify(caller).serial_number, 42);
  EXPECT_TRUE(bench_->frame_grabber(1).state().shut_down);
  EXPECT_EQ(bench_->frame_grabber(1).state().open_files, 0);

  // Board 0: the open board closes and none is open; nothing can start.
  EXPECT_FALSE(caller.SelectBoard(0));
  EXPECT_EQ(caller.API, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(caller.VxDAPIInit(false));
  EXPECT_FALSE(caller.WDMThread);
  EXPECT_FALSE(caller.SelectBoard(3));
  EXPECT_EQ(bench_->frame_grabber(0).state().open_files, 0);
}

TEST_F(DriverTest, WideModelsAndSerialNumbersAndABoardThatIsGone) {
  sim::BenchSettings s = Boards(714, 7);
  s.more_boards = {{65535, 65535}};
  StartBench(s);
  {
    cap::TVxDCaller caller(nullptr);
    EXPECT_EQ(caller.BoardNames, (std::vector<std::string>{"ZEV-714PC   #0007", "ZEV-65535PC   #65535"}));
  }
  bench_.reset();
  cap::TVxDCaller caller(nullptr);
  EXPECT_TRUE(caller.BoardNames.empty());
  EXPECT_FALSE(caller.SelectBoard(1));
}

TEST_F(DriverTest, OffLineEveryRequestSucceedsWithoutTouchingTheDriver) {
  StartBench(Boards(5, 42));
  cap::TVxDCaller caller(nullptr);
  ASSERT_TRUE(caller.VxDAPIInit(true));
  EXPECT_TRUE(caller.SelectBoard(9));
  EXPECT_EQ(caller.API, INVALID_HANDLE_VALUE);
  std::array<std::byte, 4> out;
  out.fill(std::byte{0x5A});
  EXPECT_TRUE(caller.VxDAPICall(wire::kGetTicks, nullptr, 0, out.data(), 4));
  EXPECT_EQ(out, (std::array<std::byte, 4>{std::byte{0x5A}, std::byte{0x5A}, std::byte{0x5A}, std::byte{0x5A}}));
  EXPECT_FALSE(caller.WDMThread);
  EXPECT_EQ(bench_->frame_grabber().state().open_files, 0);
}

// A request the driver keeps pending is given up after 1,000 ms of the
// clock, reported as done, its output left as the caller zeroed it.
TEST_F(DriverTest, ARequestThatStaysPendingEndsAfterASecondAsDone) {
  StartBench(Boards(5, 42));
  testing_kit::VirtualTime time(1000);
  cap::TVxDCaller caller(nullptr);
  ASSERT_TRUE(caller.SelectBoard(1));
  Identify(caller);  // so that the board knows no window and posts nothing
  std::array<std::byte, wire::kNotifySize> reply{};
  bool result = false;
  std::thread asker([&] {
    // The wait request: the board keeps it until it has news.
    result = caller.VxDAPICall(wire::kWait, nullptr, 0, reply.data(), static_cast<DWORD>(reply.size()));
  });
  while (time.clock().NextWaitDeadline() != std::optional<std::uint64_t>{2000}) std::this_thread::yield();
  time.Advance(999);
  EXPECT_EQ(bench_->frame_grabber().state().waits, 1u);
  time.Advance(1);
  asker.join();
  EXPECT_TRUE(result);
  EXPECT_EQ(reply, (std::array<std::byte, wire::kNotifySize>{}));
  EXPECT_EQ(bench_->frame_grabber().state().waits, 0u);  // cancelled, not left behind
}

// The release request makes the driver answer the pending wait with 0x3406.
TEST_F(DriverTest, TheWdmThreadEndsOn3406WithoutPostingItAndTheNt4ThreadPostsIt) {
  StartBench(Boards(5, 42));
  for (const bool nt : {false, true}) {
    SCOPED_TRACE(nt ? "NT 4" : "WDM");
    winlayer::ScopedWindowsVersion version(nt ? kNT4 : kXP);
    recorder_.Clear();
    cap::TVxDCaller caller(nullptr);
    ASSERT_TRUE(caller.SelectBoard(1));
    ASSERT_TRUE(caller.VxDAPIInit(false));
    Identify(caller, window());
    // The board ends the waits it keeps: the thread's must be there.
    while (bench_->frame_grabber().state().waits == 0) std::this_thread::yield();
    ASSERT_TRUE(caller.VxDAPICall(wire::kRelease, nullptr, 0, nullptr, 0));
    if (nt) {
      const testing_kit::RecordedMessage posted = testing_kit::Posted(window(), 0x3406, 0x3406, 0);
      ASSERT_TRUE(testing_kit::PumpUntil(
          [&] {
            const auto records = recorder_.For(window());
            return std::find(records.begin(), records.end(), posted) != records.end();
          },
          10000));
      EXPECT_FALSE(caller.NTThread->Finished());
    } else {
      caller.WDMThread->WaitFor();  // ends by itself
      for (const auto& r : recorder_.For(window())) EXPECT_NE(r.message, wire::kMessageEndWait);
    }
  }
}

}  // namespace
