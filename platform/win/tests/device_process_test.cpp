// A device served by another process (the test helper's "device-serve"),
// reached through the registration's socket; and what its end does to the
// handles on it.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/device_io.h"
#include "platform/win/kernel/event.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/tests/helper_process.h"
#include "platform/win/tests/test_device.h"
#include "platform/win/kernel/wait.h"

namespace {

using win_testing::kBuffer;
using win_testing::kEcho;
using win_testing::kHeld;
using win_testing::kHold;
using win_testing::kRelease;

// The manual-reset event lets one object serve several requests in turn, as long as each has
// completed before the next begins. The destructor closes the event, so no request may still be
// using it then.
struct ProcessOverlapped : OVERLAPPED {
  ProcessOverlapped() : OVERLAPPED{} { hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr); }
  ~ProcessOverlapped() { CloseHandle(hEvent); }
};

TEST(DeviceIoAcrossProcesses, RequestsReachTheServingProcessAndItsEndFailsThemCleanly) {
  win_testing::RunningHelper helper({"device-serve", "Remote0"});
  // The open below finds the device by name, so it has to wait until the helper reports that it is
  // serving.
  ASSERT_EQ(helper.ReadLine(), "held");
  HANDLE handle = CreateFile("\\\\.\\Remote0", 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();

  // Completed at once.
  char out[16] = {};
  DWORD returned = 0;
  ProcessOverlapped now;
  ASSERT_TRUE(DeviceIoControl(handle, kEcho, const_cast<char*>("remote"), 6, out, sizeof out, &returned, &now));
  EXPECT_EQ(std::string(out, returned), "remote");

  // Kept, then completed by another request.
  ProcessOverlapped held;
  char held_out[8] = {};
  ASSERT_FALSE(
      DeviceIoControl(handle, kHold, const_cast<char*>("kept"), 4, held_out, sizeof held_out, &returned, &held));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  DWORD released = 0;
  // This goes over the same handle while the kept request is still outstanding, so a handle must
  // carry several requests at once and match each answer to its own. The output is the number of
  // requests released.
  ASSERT_TRUE(DeviceIoControl(handle, kRelease, nullptr, 0, &released, 4, &returned, &now));
  EXPECT_EQ(released, 1u);
  ASSERT_TRUE(GetOverlappedResult(handle, &held, &returned, TRUE));
  EXPECT_EQ(std::string(held_out, returned), "kept");

  // The device's memory, passed across.
  DWORD buffer_handle = 0;
  ASSERT_TRUE(DeviceIoControl(handle, kBuffer, nullptr, 0, &buffer_handle, 4, &returned, &now));
  // The memory belongs to the other process, yet the buffer number maps to an address that is
  // usable here.
  auto* memory = static_cast<const char*>(winlayer::MapDeviceBuffer(handle, buffer_handle));
  ASSERT_NE(memory, nullptr) << GetLastError();
  EXPECT_STREQ(memory, "shared");

  // The server dies with a request outstanding: the request fails, and so
  // does every later one, at once.
  ProcessOverlapped orphan;
  ASSERT_FALSE(DeviceIoControl(handle, kHold, nullptr, 0, nullptr, 0, &returned, &orphan));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  helper.Kill();
  // The wait can end only because the server's death is noticed and fails the request; nothing
  // else is left to complete it.
  EXPECT_FALSE(GetOverlappedResult(handle, &orphan, &returned, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_FALSE(DeviceIoControl(handle, kEcho, const_cast<char*>("x"), 1, out, sizeof out, &returned, &now));
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_STREQ(memory, "shared");  // the mapping outlives the server
  EXPECT_TRUE(CloseHandle(handle));
  // The name is gone for new opens as well, since its registration died with the process.
  EXPECT_EQ(CreateFile("\\\\.\\Remote0", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST(DeviceIoAcrossProcesses, TheOutputBufferCrossesToTheServerAsTheTransferMethodSays) {
  win_testing::RunningHelper helper({"device-serve", "Remote2"});
  ASSERT_EQ(helper.ReadLine(), "held");
  HANDLE handle = CreateFile("\\\\.\\Remote2", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
  // The in-process test runs the same table, so a device must give the same bytes back whether it
  // is local or reached through the socket.
  for (const auto& c : win_testing::kOverlayCases) {
    SCOPED_TRACE(c.name);
    char out[] = "abcdef";
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(handle, win_testing::kOverlay(c.method), const_cast<char*>("XY"), 2, out, 6, &returned,
                                nullptr));
    EXPECT_EQ(std::string(out, returned), c.back);
  }
  // A buffer of many socket reads goes there and back whole.
  std::vector<unsigned char> big(3u << 20);
  // i * 7 alone repeats every 256 bytes, so a misplaced block could go unnoticed. Adding i / 251
  // shifts the pattern: byte 0 is 0, while byte 256 is 1792 + 1 = 1793, which is 1 after the cast.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i * 7 + i / 251);
  // big is both what is sent and where the answer lands, so the comparison needs a copy taken
  // beforehand.
  const std::vector<unsigned char> sent = big;
  DWORD returned = 0;
  ASSERT_TRUE(DeviceIoControl(handle, win_testing::kOverlay(METHOD_OUT_DIRECT), const_cast<char*>("XY"), 2, big.data(),
                              static_cast<DWORD>(big.size()), &returned, nullptr));
  // All 3 << 20 = 3,145,728 bytes come back. The device lays "XY" over the first two, and the rest
  // must match what was sent.
  EXPECT_EQ(returned, big.size());
  EXPECT_EQ(big[0], 'X');
  EXPECT_EQ(big[1], 'Y');
  EXPECT_TRUE(std::equal(big.begin() + 2, big.end(), sent.begin() + 2));
  CloseHandle(handle);
  // The handle is closed first, then the helper is asked to end; an exit code of 0 shows that
  // serving went well on its side too.
  EXPECT_EQ(helper.Finish(), 0);
}

TEST(DeviceIoAcrossProcesses, ClosingAHandleCancelsItsRequestsInTheServer) {
  win_testing::RunningHelper helper({"device-serve", "Remote1"});
  ASSERT_EQ(helper.ReadLine(), "held");
  // Two handles on one device: the first carries the request that is to be cancelled, and the
  // second stays open to ask the server what it still holds.
  HANDLE first = CreateFile("\\\\.\\Remote1", 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  HANDLE second = CreateFile("\\\\.\\Remote1", 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  ProcessOverlapped kept;
  DWORD returned = 0;
  ASSERT_FALSE(DeviceIoControl(first, kHold, nullptr, 0, nullptr, 0, &returned, &kept));
  ProcessOverlapped now;
  DWORD held = 0;
  ASSERT_TRUE(DeviceIoControl(second, kHeld, nullptr, 0, &held, 4, &returned, &now));
  // The held count covers the device and not just the asking handle, as the request came in
  // through the other one.
  EXPECT_EQ(held, 1u);
  ASSERT_TRUE(CloseHandle(first));
  EXPECT_EQ(WaitForSingleObject(kept.hEvent, INFINITE), WAIT_OBJECT_0);  // aborted on our side at once
  // The server's thread for that handle cancels the request as soon as it
  // sees the handle go; nothing of it is left.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The server cancels in its own time, so one query could come too early. The loop asks at least
  // once, and after five seconds it gives up, so a request that is never cancelled fails the check
  // below instead of hanging the test.
  do {
    ASSERT_TRUE(DeviceIoControl(second, kHeld, nullptr, 0, &held, 4, &returned, &now));
  } while (held != 0 && std::chrono::steady_clock::now() < limit);
  EXPECT_EQ(held, 0u);
  CloseHandle(second);
  EXPECT_EQ(helper.Finish(), 0);
}

}  // namespace
