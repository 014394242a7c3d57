/*
 * Exercises mutexes through the Win32 calls, first between threads of this process and then
 * between this process and a helper program. A mutex belongs to the thread that took it, so each
 * check that it is busy or free has to come from a second thread or process. Tests that need a
 * fixed order get it from joins, events or a line the helper prints, not from sleeping. Expected
 * results are plain ownership, a timeout, or WAIT_ABANDONED_0 when the owner ended without
 * releasing.
 */
#include "platform/win/mutex.h"

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "platform/win/internal/named_object.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/tests/helper_process.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/kernel/wait.h"

namespace {

// Waits on another thread (which then releases what it took).
DWORD WaitOnAnotherThread(HANDLE mutex, DWORD timeout_ms = 0) {
  // Starts as WAIT_FAILED, so a wait that never ran cannot pass for a success. The join comes
  // before the return, which keeps the by-reference capture valid.
  DWORD result = WAIT_FAILED;
  std::thread([&] {
    result = WaitForSingleObject(mutex, timeout_ms);
    // An abandoned mutex is owned by the waiter too. Without this release the thread would end as
    // owner and abandon the mutex for the next check.
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0) ReleaseMutex(mutex);
  }).join();
  return result;
}

// Takes are counted: creation makes 1, the wait 2, the releases bring it to 1 and 0, and a third
// release fails with ERROR_NOT_OWNER.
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

// The waiter may reach its wait before or after the release; either way it must end up owning the
// mutex, so the test needs no timing.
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

// Runs the same steps for an unnamed and a named mutex. The thread's end drops both of its takes
// at once, so the next owner starts with a count of one, not three.
TEST(Mutex, AThreadThatEndsOwningAMutexAbandonsIt) {
  for (const char* name : {static_cast<const char*>(nullptr), "Ended"}) {
    SCOPED_TRACE(name ? name : "unnamed");
    HANDLE mutex = CreateMutex(nullptr, FALSE, name);
    std::thread([&] {
      EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
      EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // taken twice, released never
    }).join();
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED_0);
    EXPECT_TRUE(ReleaseMutex(mutex));                      // the new owner holds it once
    EXPECT_EQ(WaitOnAnotherThread(mutex), WAIT_OBJECT_0);  // abandoned only once
    CloseHandle(mutex);
  }
}

// A waiter stays blocked while another thread owns the mutex, and wakes when
// that thread ends without releasing it.
TEST(Mutex, AWaiterBlocksUntilTheOwnerLetsGoOrEnds) {
  // Passed by pointer because a CreateThread procedure cannot capture. Both events are
  // manual-reset and start unsignalled, so a signal set before the wait is not lost.
  struct Shared {
    HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
    HANDLE taken = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE finish = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD waited = WAIT_FAILED;
  } shared;
  HANDLE owner = CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        auto* s = static_cast<Shared*>(parameter);
        WaitForSingleObject(s->mutex, 0);
        SetEvent(s->taken);
        WaitForSingleObject(s->finish, INFINITE);
        // Returns while still owning the mutex; this end of the thread is what the waiter must
        // notice.
        return 0;
      },
      &shared, 0, nullptr);
  // The waiter may only start once the owner has the mutex, or it could take it first and never
  // block.
  ASSERT_EQ(WaitForSingleObject(shared.taken, 10000), WAIT_OBJECT_0);
  HANDLE waiter = CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        auto* s = static_cast<Shared*>(parameter);
        s->waited = WaitForSingleObject(s->mutex, INFINITE);
        ReleaseMutex(s->mutex);
        return 0;
      },
      &shared, 0, nullptr);
  // Waits on the thread, not the mutex: a timeout after 50 ms means the waiter has not finished.
  EXPECT_EQ(WaitForSingleObject(waiter, 50), WAIT_TIMEOUT);  // still blocked
  SetEvent(shared.finish);
  EXPECT_EQ(WaitForSingleObject(owner, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(waiter, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(shared.waited, WAIT_ABANDONED_0);
  // Both threads have ended by now, so nothing uses the handles or the local struct any more.
  for (HANDLE handle : {owner, waiter, shared.mutex, shared.taken, shared.finish}) CloseHandle(handle);
}

TEST(Mutex, ANamedMutexTellsASecondInstanceApart) {
  EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, FALSE, "ZEVPC"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  HANDLE first = CreateMutex(nullptr, FALSE, "ZEVPC");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Asks for initial ownership, which only counts when the call creates the object. The name
  // exists already, so this thread owns nothing and the release below must fail.
  HANDLE again = CreateMutex(nullptr, TRUE, "ZEVPC");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(ReleaseMutex(again));  // the initial owner was ignored
  EXPECT_EQ(win_testing::RunHelper({"mutex-probe", "ZEVPC"}).exit_code, 0);
  CloseHandle(again);
  CloseHandle(first);
  // The name lasts as long as a handle to it is open: the same probe gives 0 before the last close
  // and 3 after it.
  EXPECT_EQ(win_testing::RunHelper({"mutex-probe", "ZEVPC"}).exit_code, 3);
}

TEST(Mutex, TwoProcessesShareANamedMutex) {
  win_testing::RunningHelper other({"mutex-hold", "Motors"});
  // The helper prints this line once it has the mutex, so the zero timeout below cannot race with
  // it.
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
  // Opened before the helper starts, so the object outlives the killed process and can still
  // report the abandonment.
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
  // Needs a second thread, since this one owns the first mutex and would simply take it again,
  // giving index 0. From outside, only the second is free, so the result is WAIT_OBJECT_0 + 1.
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
    // Only root can start the helper under another user id, so this part is left out for ordinary
    // users.
    if (::geteuid() == 0) {
      EXPECT_EQ(win_testing::RunHelper({"--uid", "65534", "raw-open", path.string()}).exit_code, 0);
    }
  }
  CloseHandle(mutex);
  // Closing the last handle also removes the owner file from disk.
  EXPECT_FALSE(std::filesystem::exists(winlayer::internal::RunFile("mutex", key, ".owner")));
}

}  // namespace
