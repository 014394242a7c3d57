#include "platform/win/mutex.h"

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "platform/win/internal/named_object.h"
#include "platform/win/last_error.h"
#include "platform/win/tests/helper_process.h"
#include "platform/win/wait.h"

namespace {

// Waits on another thread (which then releases what it took).
DWORD WaitOnAnotherThread(HANDLE mutex, DWORD timeout_ms = 0) {
  DWORD result = WAIT_FAILED;
  std::thread([&] {
    result = WaitForSingleObject(mutex, timeout_ms);
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0) ReleaseMutex(mutex);
  }).join();
  return result;
}

TEST(Mutex, IsOwnedByOneThreadAndCountsRecursion) {
  HANDLE mutex = CreateMutex(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // again, by its owner
  EXPECT_EQ(WaitOnAnotherThread(mutex), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitOnAnotherThread(mutex), WAIT_TIMEOUT);  // still one take left
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  EXPECT_EQ(WaitOnAnotherThread(mutex), WAIT_OBJECT_0);
  CloseHandle(mutex);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_FAILED);
}

TEST(Mutex, AReleaseWakesAWaitingThread) {
  HANDLE mutex = CreateMutex(nullptr, TRUE, nullptr);
  DWORD waited = WAIT_FAILED;
  std::thread waiter([&] {
    waited = WaitForSingleObject(mutex, INFINITE);
    ReleaseMutex(mutex);
  });
  ReleaseMutex(mutex);
  waiter.join();
  EXPECT_EQ(waited, WAIT_OBJECT_0);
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
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);

  // A waiter parked here learns of the other process's release by itself.
  DWORD waited = WAIT_FAILED;
  std::thread waiter([&] {
    waited = WaitForSingleObject(mutex, INFINITE);
    ReleaseMutex(mutex);
  });
  EXPECT_EQ(other.Finish(), 0);  // it releases the mutex as it goes
  waiter.join();
  EXPECT_EQ(waited, WAIT_OBJECT_0);
  CloseHandle(mutex);
}

TEST(Mutex, ADeadOwnerLeavesItAbandoned) {
  HANDLE mutex = CreateMutex(nullptr, FALSE, "Watcher");
  win_testing::RunningHelper other({"mutex-hold", "Watcher"});
  ASSERT_EQ(other.ReadLine(), "held");
  other.Kill();
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_ABANDONED_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // abandoned only once
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

TEST(Mutex, WaitsForAnyOfSeveralObjects) {
  HANDLE held = CreateMutex(nullptr, TRUE, "Held");
  HANDLE free_one = CreateMutex(nullptr, FALSE, "Free");
  DWORD result = WAIT_FAILED;
  std::thread([&] {
    const HANDLE both[] = {held, free_one};
    result = WaitForMultipleObjects(2, both, FALSE, 0);
    if (result == WAIT_OBJECT_0 + 1) ReleaseMutex(free_one);
  }).join();
  EXPECT_EQ(result, WAIT_OBJECT_0 + 1);
  ReleaseMutex(held);
  CloseHandle(held);
  CloseHandle(free_one);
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
