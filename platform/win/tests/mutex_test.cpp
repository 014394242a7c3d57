#include "platform/win/mutex.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win/internal/named_object.h"
#include "platform/win/last_error.h"
#include "platform/win/tests/helper_process.h"

namespace {

using winlayer::MutexTake;

MutexTake TakeOnAnotherThread(HANDLE mutex, DWORD timeout_ms = 0) {
  MutexTake result = MutexTake::kNotAMutex;
  std::thread([&] {
    result = winlayer::WaitForMutex(mutex, timeout_ms);
    if (result == MutexTake::kTaken || result == MutexTake::kAbandoned) ReleaseMutex(mutex);
  }).join();
  return result;
}

TEST(Mutex, IsOwnedByOneThreadAndCountsRecursion) {
  HANDLE mutex = CreateMutex(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(winlayer::TryTakeMutex(mutex), MutexTake::kTaken);  // again, by its owner
  EXPECT_EQ(TakeOnAnotherThread(mutex), MutexTake::kBusy);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(TakeOnAnotherThread(mutex), MutexTake::kBusy);  // still one take left
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  EXPECT_EQ(TakeOnAnotherThread(mutex), MutexTake::kTaken);
  CloseHandle(mutex);
  EXPECT_EQ(winlayer::TryTakeMutex(mutex), MutexTake::kNotAMutex);
}

TEST(Mutex, AReleaseWakesAWaitingThread) {
  HANDLE mutex = CreateMutex(nullptr, TRUE, nullptr);
  std::atomic<bool> taken = false;
  std::thread waiter([&] {
    taken = winlayer::WaitForMutex(mutex, INFINITE) == MutexTake::kTaken;
    ReleaseMutex(mutex);
  });
  ReleaseMutex(mutex);
  waiter.join();
  EXPECT_TRUE(taken);
  CloseHandle(mutex);
}

TEST(Mutex, ANamedMutexTellsASecondInstanceApart) {
  EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, FALSE, "ZEVPC"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  HANDLE first = CreateMutex(nullptr, FALSE, "ZEVPC");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE again = CreateMutex(nullptr, TRUE, "ZEVPC");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(ReleaseMutex(again));  // the initial owner was ignored
  EXPECT_EQ(win_testing::RunHelper({"mutex-probe", "ZEVPC"}).exit_code, 0);
  CloseHandle(again);
  CloseHandle(first);
  EXPECT_EQ(win_testing::RunHelper({"mutex-probe", "ZEVPC"}).exit_code, 3);
}

TEST(Mutex, TwoProcessesShareANamedMutex) {
  win_testing::RunningHelper other({"mutex-hold", "Motors"});
  ASSERT_EQ(other.ReadLine(), "held");
  HANDLE mutex = OpenMutex(MUTEX_ALL_ACCESS, FALSE, "Motors");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(winlayer::TryTakeMutex(mutex), MutexTake::kBusy);
  EXPECT_EQ(winlayer::WaitForMutex(mutex, 20), MutexTake::kBusy);

  MutexTake waited = MutexTake::kNotAMutex;
  std::thread waiter([&] {
    waited = winlayer::WaitForMutex(mutex, INFINITE);
    ReleaseMutex(mutex);
  });
  EXPECT_EQ(other.Finish(), 0);  // it releases the mutex as it goes
  waiter.join();
  EXPECT_EQ(waited, MutexTake::kTaken);
  CloseHandle(mutex);
}

TEST(Mutex, ADeadOwnerLeavesItAbandoned) {
  HANDLE mutex = CreateMutex(nullptr, FALSE, "Watcher");
  win_testing::RunningHelper other({"mutex-hold", "Watcher"});
  ASSERT_EQ(other.ReadLine(), "held");
  other.Kill();
  EXPECT_EQ(winlayer::TryTakeMutex(mutex), MutexTake::kAbandoned);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(winlayer::TryTakeMutex(mutex), MutexTake::kTaken);  // abandoned only once
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

TEST(Mutex, ItsFilesArePrivateToTheUser) {
  HANDLE mutex = CreateMutex(nullptr, FALSE, "Local\\ZEVPC");
  const std::string key = winlayer::internal::ObjectKey("ZEVPC");  // the prefix names the same object
  for (const char* suffix : {".owner", ".ref"}) {
    struct stat info {};
    const std::filesystem::path path = winlayer::internal::RunFile("mutex", key, suffix);
    ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    if (::geteuid() == 0) {
      EXPECT_EQ(win_testing::RunHelper({"--uid", "65534", "raw-open", path.string()}).exit_code, 0);
    }
  }
  CloseHandle(mutex);
  EXPECT_FALSE(std::filesystem::exists(winlayer::internal::RunFile("mutex", key, ".owner")));
}

}  // namespace
