// libmotor1.so as a program loads it ("Motor1.dll" from the program folder),
// against the bench's controller in this process on the virtual clock.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/module.h"
#include "testing/motor_bench.h"
#include "testing/test_window.h"

namespace {

// The library's functions, taken by name as a program takes them.
struct Motor1 {
  explicit Motor1(HMODULE module) : module_(module) {}
  template <class F>
  F Get(const char* name) const {
    // Looked up anew on each call, so nothing here outlasts the module handle.
    return winlayer::ProcAs<F>(GetProcAddress(module_, name));
  }
  int Open(HWND window) const { return Get<int (*)(HWND)>("_Motor1Open")(window); }
  void Write(const char* text) const { Get<void (*)(const char*)>("_Motor1Write")(text); }
  std::string Read(const char* form = "_Motor1Read") const {
    char buffer[128];
    // Filled with a non-zero byte so that a missing terminator shows up in the check below instead
    // of being hidden by zeros.
    std::memset(buffer, 0x55, sizeof buffer);
    if (!Get<bool (*)(char*)>(form)(buffer)) return "(none)";
    EXPECT_NE(std::memchr(buffer, '\0', sizeof buffer), nullptr);
    return buffer;
  }
  bool Flag(const char* name) const { return Get<bool (*)()>(name)(); }
  int CurrentX() const { return Get<int (*)()>("_Motor1CurrentX")(); }
  HMODULE module_;
};

// Loads the library anew for each test, next to a bench in the same process, and records what the
// window is told. The searched names are copied while the message is being handled, since the text
// is valid no longer than that.
class Motor1Library : public ::testing::Test {
 protected:
  Motor1Library()
      : window_([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
          if (message == 0x401) searched_.push_back(reinterpret_cast<const char*>(lParam));
          if (message == 0x401 || message == 0x404 || message == 0x405) {
            // The library repeats the message number in wParam, and this holds it to that for all
            // three messages.
            EXPECT_EQ(wParam, message);
            received_.push_back(message);
            return 0;
          }
          return std::nullopt;
        }) {}
  void SetUp() override {
    module_ = LoadLibrary("Motor1.dll");
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  void TearDown() override {
    // Closes before unloading, so the watcher thread has ended while the library's code is still
    // loaded.
    motor1().Get<void (*)()>("_Motor1Close")();
    FreeLibrary(module_);
  }
  Motor1 motor1() const { return Motor1(module_); }

  testing_kit::MotorBench bench_{MOTOR1_PROGRAM_DIR};
  win_test::TestWindow window_;
  std::vector<std::string> searched_;
  std::vector<UINT> received_;
  HMODULE module_ = nullptr;
};

// Looks the names up as plain text, which works only while the exports keep C linkage and their
// exact spelling.
TEST_F(Motor1Library, ExportsTheFunctionsAProgramCalls) {
  for (const char* name :
       {"_Motor1Open", "_Motor1Write", "_Motor1Read", "_Motor1ReadX", "_Motor1ReadY", "_Motor1Flush", "_Motor1FlushX",
        "_Motor1MovingX", "_Motor1MovingY", "_Motor1CurrentX", "_Motor1CWX", "_Motor1CCWX"}) {
    EXPECT_NE(GetProcAddress(module_, name), nullptr) << name;
  }
}

TEST_F(Motor1Library, FindsTheControllerAndSortsItsReplies) {
  ASSERT_EQ(motor1().Open(window_), 1);
  EXPECT_EQ(searched_, std::vector<std::string>{"UsbMotor0"});
  const Motor1 m = motor1();
  EXPECT_EQ(m.Read(), "(none)");  // nothing waits: false at once
  m.Write("T?");
  m.Write("IY");
  m.Write("IX");
  // The device receives the texts unchanged and in order; upper-casing and dropping blanks serve
  // only the library's own notes.
  EXPECT_EQ(bench_.motor().TakeReceivedText(sim::MotorFront::kUsb), (std::vector<std::string>{"T?", "IY", "IX"}));
  // Each form reads its own queue; a line of both groups is read by each.
  EXPECT_EQ(m.Read("_Motor1ReadY"), "9900 Two-axis motor controller");
  EXPECT_EQ(m.Read("_Motor1ReadY"), "0006 Y Initialised");
  // The third reply, code 3, belongs to X alone, so the Y queue is empty after two lines.
  EXPECT_EQ(m.Read("_Motor1ReadY"), "(none)");
  EXPECT_EQ(m.Read("_Motor1ReadX"), "9900 Two-axis motor controller");
  // Reading by group took nothing from the general queue, which still holds all three lines in
  // order of arrival.
  EXPECT_EQ(m.Read(), "9900 Two-axis motor controller");
  EXPECT_EQ(m.Read(), "0006 Y Initialised");
  // Only the "0003" line is left in the X queue by now, as the "9900" line was read above.
  m.Get<void (*)()>("_Motor1FlushX")();
  EXPECT_EQ(m.Read("_Motor1ReadX"), "(none)");
  EXPECT_EQ(m.Read(), "0003 X Initialised");  // FlushX leaves the other queues
  m.Write("FX 400");
  // Write has already fetched what the command brought back, and Flush fetches once more before
  // clearing all three queues.
  m.Get<void (*)()>("_Motor1Flush")();
  EXPECT_EQ(m.Read(), "(none)");
  EXPECT_EQ(m.Read("_Motor1ReadX"), "(none)");
}

TEST_F(Motor1Library, KeepsTheMovingFlagsThePositionAndTheLimits) {
  ASSERT_EQ(motor1().Open(window_), 1);
  const Motor1 m = motor1();
  m.Write("FX 400");
  m.Write("RX 2500");
  m.Write("ATX 0");
  EXPECT_EQ(m.CurrentX(), 0);
  m.Write("GX C");
  // Set by the command itself: the virtual clock has not moved, so no stop line can have come yet.
  EXPECT_TRUE(m.Flag("_Motor1MovingX"));
  EXPECT_FALSE(m.Flag("_Motor1CWX"));
  // Enough virtual time for the move to run onto the far limit. The next query fetches the stop
  // line and so clears the moving flag and sets the limit flag.
  bench_.time().Advance(60000);
  EXPECT_FALSE(m.Flag("_Motor1MovingX"));
  EXPECT_TRUE(m.Flag("_Motor1CWX"));
  EXPECT_FALSE(m.Flag("_Motor1CCWX"));
  const int far = m.CurrentX();
  // Compares the position taken from the replies with the bench's own counter.
  EXPECT_EQ(far, static_cast<int>(bench_.motor().Counter(sim::MotorAxis::kX)));
  m.Write("ATX?");
  EXPECT_EQ(m.CurrentX(), far);
  m.Write("GX CC");
  // The far-limit flag goes as soon as the new move is written, before the near limit is reached.
  EXPECT_FALSE(m.Flag("_Motor1CWX"));
  bench_.time().Advance(60000);
  EXPECT_TRUE(m.Flag("_Motor1CCWX"));
  m.Write("STY 25");
  // "STY" begins with neither "GY" nor "SYC", so it does not count as a move.
  EXPECT_FALSE(m.Flag("_Motor1MovingY"));
  m.Write("SYC");
  EXPECT_TRUE(m.Flag("_Motor1MovingY"));
  bench_.time().Advance(10000);
  EXPECT_FALSE(m.Flag("_Motor1MovingY"));
}

TEST_F(Motor1Library, TellsTheWindowWhenTheControllerIsLostAndBack) {
  ASSERT_EQ(motor1().Open(window_), 1);
  // Drops the 0x401 of the search, so the comparisons below see only loss and return.
  received_.clear();
  motor1().Write("GX C");
  bench_.motor().LosePower(3000);
  EXPECT_FALSE(motor1().Flag("_Motor1MovingX"));  // the call finds it gone; the move died with the power
  // The message was posted by the query above, so it reaches the window only once the queue is
  // pumped.
  testing_kit::PumpWaiting();
  EXPECT_EQ(received_, std::vector<UINT>{0x404});
  motor1().Write("T?");  // dropped: told once
  // The power is off for 3000 ms. At 2999 the query still cannot reopen the device, and because
  // the loss was already told, no second 0x404 follows.
  bench_.time().Advance(2999);
  motor1().Flag("_Motor1MovingX");
  testing_kit::PumpWaiting();
  EXPECT_EQ(received_, std::vector<UINT>{0x404});
  bench_.time().Advance(1);
  // This write reopens the device itself, posts 0x405 and then sends its command over the new
  // handle, so the command is not lost.
  motor1().Write("FX?");
  testing_kit::PumpWaiting();
  EXPECT_EQ(received_, (std::vector<UINT>{0x404, 0x405}));
  EXPECT_EQ(motor1().Read("_Motor1ReadX"), "0009 X First rate: 22");  // forgotten
}

// Without any call, the library's watcher notices the loss at its next look.
TEST_F(Motor1Library, ItsWatcherTellsALossNobodyAskedAbout) {
  ASSERT_EQ(motor1().Open(window_), 1);
  received_.clear();
  // Far longer than the test runs, so no 0x405 can follow.
  bench_.motor().LosePower(1000000);
  // Once the watcher waits for its next look, that look is made to fall due.
  bench_.AwaitWaiter(bench_.time().Now() + 250);
  bench_.time().Advance(250);
  // The message comes from the watcher's thread at some real moment after the advance, so the loop
  // blocks for it rather than pumping once.
  MSG msg;
  while (received_.empty() && GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  EXPECT_EQ(received_, std::vector<UINT>{0x404});
}

// Lets a second thread ask for the moving flag while this one writes and reads, as a program's
// move-waiting thread does. No values are compared: the test passes when both threads get through
// without a crash or a deadlock.
TEST_F(Motor1Library, TheMovingFlagMayBeAskedFromAnotherThread) {
  ASSERT_EQ(motor1().Open(window_), 1);
  const Motor1 m = motor1();
  std::atomic<bool> stop{false};
  std::atomic<int> asked{0};
  std::thread watcher([&] {
    while (!stop.load()) {
      m.Flag("_Motor1MovingX");
      asked.fetch_add(1);
    }
  });
  for (int i = 0; i < 200; ++i) {
    // Even rounds send "HX" and odd ones "GX 100", so the flag is being set while the other thread
    // reads it.
    m.Write(i % 2 ? "GX 100" : "HX");
    m.Read();
  }
  while (asked.load() < 10) std::this_thread::yield();
  // Reached only after at least ten queries, so the other thread has really run.
  stop = true;
  watcher.join();
  SUCCEED();
}

TEST(Motor1LibraryAlone, FindsNothingWithoutABench) {
  ::setenv("WIN_LAYER_PROGRAM_DIR", MOTOR1_PROGRAM_DIR, 1);
  HMODULE module = LoadLibrary("Motor1.dll");
  ASSERT_NE(module, nullptr);
  std::vector<UINT> received;
  win_test::TestWindow window([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == 0x401) received.push_back(message);
    return std::nullopt;
  });
  // With no controller listed, the search loop never runs: Open returns 0 and the window gets no
  // 0x401.
  EXPECT_EQ(winlayer::ProcAs<int (*)(HWND)>(GetProcAddress(module, "_Motor1Open"))(window), 0);
  EXPECT_TRUE(received.empty());
  char buffer[128] = "";
  // After the failed Open there is no path to reopen, so the read returns false at once instead of
  // searching again.
  EXPECT_FALSE(winlayer::ProcAs<bool (*)(char*)>(GetProcAddress(module, "_Motor1Read"))(buffer));
  winlayer::ProcAs<void (*)(const char*)>(GetProcAddress(module, "_Motor1Write"))("GX C");  // dropped
  // Needs no Close first, because a failed Open starts no watcher and holds no device.
  FreeLibrary(module);
  ::unsetenv("WIN_LAYER_PROGRAM_DIR");
}

}  // namespace
