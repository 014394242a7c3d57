// Window messages between processes. The win_probe program built beside this
// test is the other process: as a client it finds the test's window, posts,
// sends, sends WM_COPYDATA blocks and a registered message, and answers a
// send back; as a server it offers windows that vanish and then dies in the
// middle of a send. Real processes over the layer's sockets; every wait for
// them is bounded.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/kernel/internal/unix_socket.h"
#include "platform/win/kernel/layer_home.h"
#include "platform/win/tests/probe_protocol.h"
#include "testing/test_window.h"
#include "platform/win/windows.h"
#include "testing/child_process.h"
#include "testing/message_pump.h"

namespace {

using testing_kit::BackgroundChild;
using win_test::TestWindow;

constexpr DWORD kBound = 60000;  // ms; the probes are done long before

std::string ProbePath() { return (winlayer::ProgramDir() / "win_probe").string(); }

std::string ValueText(HWND hwnd) { return std::to_string(reinterpret_cast<std::uintptr_t>(hwnd)); }

// The probe's "key value" lines.
std::map<std::string, std::string> Results(const std::string& out) {
  std::map<std::string, std::string> results;
  std::istringstream lines(out);
  for (std::string key, value; lines >> key >> value;) results[key] = value;
  return results;
}

TEST(CrossProcess, AClientFindsPostsSendsCopiesDataAndIsSentBackTo) {
  const UINT registered = RegisterWindowMessage(win_probe::kRegisteredName);
  std::vector<WPARAM> posted;
  std::vector<HWND> senders;  // the client's window, as each message gave it
  HWND found_client = nullptr;
  std::string text;
  TestWindow target(
      [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == win_probe::kPosted) {
          EXPECT_EQ(lParam, win_probe::kPostedL);
          posted.push_back(wParam);
          return 0;
        }
        if (message == win_probe::kSent) return static_cast<LRESULT>(wParam) * lParam;
        if (message == WM_COPYDATA) {
          senders.push_back(reinterpret_cast<HWND>(wParam));
          const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
          const auto* bytes = static_cast<const std::uint8_t*>(data->lpData);
          if (data->dwData == win_probe::kTextKind) {
            text.assign(reinterpret_cast<const char*>(bytes), data->cbData);
            return std::strlen(win_probe::kText);
          }
          if (data->dwData != win_probe::kBlockKind || data->cbData != win_probe::kBlockSize) return -1;
          for (std::size_t i = 0; i < data->cbData; ++i) {
            if (bytes[i] != win_probe::BlockByte(i)) return -1;
          }
          return 1;
        }
        if (message == win_probe::kNested) {
          const auto client = reinterpret_cast<HWND>(wParam);
          senders.push_back(client);
          found_client = FindWindow("PROBE", "Probe Client");
          // The client waits in its own send to us: it must still answer this.
          return SendMessage(client, win_probe::kAnswerBack, 21, 0) + 1;
        }
        if (message == registered) {
          senders.push_back(reinterpret_cast<HWND>(lParam));
          return win_probe::kRegisteredAnswer;
        }
        return std::nullopt;
      },
      {.title = "HeliVex III Control Console"});

  // The title is matched without regard to case.
  BackgroundChild probe({ProbePath(), "client", win_test::TestWindowClass(), "helivex iii control console"});
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return probe.Ended(); }, kBound));
  const testing_kit::ChildResult& result = probe.Wait();
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;

  std::map<std::string, std::string> results = Results(result.out);
  EXPECT_EQ(results["found"], ValueText(target));
  EXPECT_EQ(results["posted"], std::to_string(win_probe::kPostCount));
  EXPECT_EQ(results["send"], "42");
  EXPECT_EQ(results["text"], std::to_string(std::strlen(win_probe::kText)));
  EXPECT_EQ(results["block"], "1");  // 1 MiB arrived whole
  EXPECT_EQ(results["nested"], "43");
  EXPECT_EQ(results["registered"], std::to_string(win_probe::kRegisteredAnswer));

  std::vector<WPARAM> in_order(win_probe::kPostCount);
  for (std::size_t i = 0; i < in_order.size(); ++i) in_order[i] = i;
  EXPECT_EQ(posted, in_order);
  EXPECT_EQ(text, std::string(win_probe::kText, sizeof(win_probe::kText)));
  ASSERT_EQ(senders.size(), 4u);
  EXPECT_NE(senders[0], nullptr);
  EXPECT_EQ(senders, std::vector<HWND>(4, senders[0]));
  EXPECT_EQ(found_client, senders[0]);
  EXPECT_FALSE(IsWindow(senders[0]));  // the probe has ended
}

TEST(CrossProcess, VanishedWindowsAndADeadProcessFailCleanly) {
  HWND first = nullptr;
  HWND second = nullptr;
  TestWindow watcher(
      [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != win_probe::kAnnounce) return std::nullopt;
        first = reinterpret_cast<HWND>(wParam);
        second = reinterpret_cast<HWND>(lParam);
        return 0;
      },
      {.title = "Probe Watcher"});
  BackgroundChild probe({ProbePath(), "server", win_test::TestWindowClass(), "Probe Watcher"});
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return second || probe.Ended(); }, kBound));
  ASSERT_NE(second, nullptr) << probe.Wait().err;
  EXPECT_TRUE(IsWindow(first));
  EXPECT_EQ(FindWindow("Probe", "probe second"), second);
  EXPECT_EQ(FindWindow(nullptr, "probe first"), first);

  // A window that destroys itself while it handles a send still answers.
  EXPECT_EQ(SendMessage(first, win_probe::kDestroySelf, 0, 0), win_probe::kDestroyed);
  EXPECT_FALSE(IsWindow(first));
  SetLastError(0);
  EXPECT_EQ(SendMessage(first, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  SetLastError(0);
  EXPECT_FALSE(PostMessage(first, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

  // The process ends while it handles a send: the send returns 0, it does not hang.
  SetLastError(0);
  EXPECT_EQ(SendMessage(second, win_probe::kDie, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(probe.Wait().exit_code, 0);
  SetLastError(0);
  EXPECT_FALSE(PostMessage(second, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(FindWindow("Probe", nullptr), nullptr);
}

TEST(CrossProcess, MessagesWhoseParametersArePointersDoNotCross) {
  bool ran = false;
  TestWindow watcher(
      [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != win_probe::kAnnounce) return std::nullopt;
        const auto other = reinterpret_cast<HWND>(wParam);
        // WM_SETTEXT would hand the other process one of our addresses.
        SetLastError(0);
        EXPECT_EQ(SendMessage(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")), 0);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_FALSE(PostMessage(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        // WM_COPYDATA must be sent: a posted block could not be kept alive.
        COPYDATASTRUCT data{1, 0, nullptr};
        EXPECT_FALSE(PostMessage(other, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
        EXPECT_EQ(GetLastError(), ERROR_MESSAGE_SYNC_ONLY);
        SendMessage(reinterpret_cast<HWND>(lParam), win_probe::kDie, 0, 0);
        ran = true;
        return 0;
      },
      {.title = "Probe Watcher"});
  BackgroundChild probe({ProbePath(), "server", win_test::TestWindowClass(), "Probe Watcher"});
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return ran || probe.Ended(); }, kBound));
  EXPECT_TRUE(ran) << probe.Wait().err;
  EXPECT_EQ(probe.Wait().exit_code, 0);
}

TEST(CrossProcess, WorksWhereTheSocketPathIsTooLongForAnAddress) {
  std::filesystem::path home = winlayer::LayerHome();
  for (int i = 0; i < 4; ++i) home /= std::string(30, static_cast<char>('a' + i));
  std::filesystem::create_directories(home);
  ::setenv("WIN_LAYER_HOME", home.c_str(), 1);  // the test main resets it afterwards
  ASSERT_GT(winlayer::internal::SocketPath(winlayer::LayerDir("run"), ::getpid()).string().size(), 108u);
  bool answered = false;
  TestWindow watcher(
      [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != win_probe::kAnnounce) return std::nullopt;
        SendMessage(reinterpret_cast<HWND>(wParam), win_probe::kDie, 0, 0);
        answered = true;
        return 0;
      },
      {.title = "Probe Watcher"});
  BackgroundChild probe({ProbePath(), "server", win_test::TestWindowClass(), "Probe Watcher"});
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return answered || probe.Ended(); }, kBound));
  EXPECT_TRUE(answered) << probe.Wait().err;
  EXPECT_EQ(probe.Wait().exit_code, 0);
}

TEST(CrossProcess, SocketsAreReachableOnlyByTheirUser) {
  TestWindow window;
  const std::filesystem::path folder = winlayer::LayerDir("run");
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const std::filesystem::path socket = winlayer::internal::SocketPath(folder, ::getpid());
  ASSERT_EQ(::stat(socket.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());
}

}  // namespace
