// Handles on a device served by the test's own process: opening, control
// requests completed at once or later, cancelling, closing, reads and
// writes, shared buffers.
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win/kernel/device_endpoint.h"
#include "platform/win/device_io.h"
#include "platform/win/kernel/event.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/tests/test_device.h"
#include "platform/win/kernel/wait.h"

namespace {

using win_testing::kBuffer;
using win_testing::kEcho;
using win_testing::kFail;
using win_testing::kHold;
using win_testing::kRelease;
using win_testing::TestDevice;

// Each test gets a new TestDevice registered as TestDev0 in the test's own process. The fixture
// keeps its own reference to the device, so a test can read the counters and held requests that
// its handle calls produced.
class DeviceIo : public ::testing::Test {
 protected:
  DeviceIo()
      : device_(std::make_shared<TestDevice>()),
        registration_(winlayer::DeviceInterface::Register(win_testing::kTestClass, "test", {"TestDev0"}, device_)) {}

  // Handles are overlapped unless a test passes 0 for a synchronous one. A failed open gives
  // INVALID_HANDLE_VALUE, with the reason in the last error, and a successful one is the caller's
  // to close.
  HANDLE Open(const std::string& name, DWORD flags = FILE_FLAG_OVERLAPPED) {
    return CreateFile(name.c_str(), 0, 0, nullptr, OPEN_EXISTING, flags, nullptr);
  }

  // The order of these two members matters: registration_ is built from device_, and it is
  // destroyed first, so the interface is withdrawn while the fixture still holds the device.
  std::shared_ptr<TestDevice> device_;
  std::unique_ptr<winlayer::DeviceInterface> registration_;
};

// An OVERLAPPED with its own manual-reset event.
struct IoOverlapped : OVERLAPPED {
  // The event starts unsignalled and stays signalled once set, so a test can wait on it and then
  // call GetOverlappedResult with waiting on; an auto-reset event would be used up by the first
  // wait.
  IoOverlapped() : OVERLAPPED{} { hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr); }
  // The event goes with the object, so a request has to be finished before its IoOverlapped leaves
  // scope.
  ~IoOverlapped() { CloseHandle(hEvent); }
};

TEST_F(DeviceIo, OpensByInterfacePathAndByDeviceNameWithWhatFollows) {
  ASSERT_TRUE(registration_);
  const struct {
    std::string name;
    std::string remainder;
  } kCases[] = {
      {registration_->path(), ""},
      {registration_->path() + "\\PIPE00", "\\PIPE00"},
      {"\\\\.\\TestDev0", ""},
      {"\\\\.\\TESTDEV0\\x", "\\x"},  // names compare without regard to case
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    HANDLE handle = Open(c.name);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_TRUE(CloseHandle(handle));
    // The lock lasts for one pass of the loop. It has to be gone before the next Open, which makes
    // the device add to remainders.
    auto lock = device_->lock();
    EXPECT_EQ(device_->remainders.back(), c.remainder);
  }
  auto lock = device_->lock();
  // One open and one close per case: four cases, four of each, so neither a path nor a name
  // reaches the device twice.
  EXPECT_EQ(device_->opens, 4);
  EXPECT_EQ(device_->closes, 4);
}

TEST_F(DeviceIo, NamesNoDeviceHasAndOpensTheDeviceRefusesFail) {
  const struct {
    std::string name;
    DWORD error;
  } kCases[] = {
      {"\\\\.\\TestDev1", ERROR_FILE_NOT_FOUND},
      {"\\\\.\\TestDev0x", ERROR_FILE_NOT_FOUND},  // a name is matched whole
      {registration_->path() + "x", ERROR_FILE_NOT_FOUND},
      {"\\\\?\\winlayer#nothing", ERROR_FILE_NOT_FOUND},
      {registration_->path() + "\\refuse", ERROR_ACCESS_DENIED},  // the device's own answer
  };
  // What follows a name counts as a remainder only after a backslash. The path plus "x" is
  // therefore a different, unknown name, while the path plus "\refuse" reaches the device, which
  // turns it down itself.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Open(c.name), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(DeviceIo, ControlRequestsCompletedAtOnceReturnTheirOutputOrError) {
  HANDLE handle = Open("\\\\.\\TestDev0");
  char in[] = "hello";
  char out[16] = {};
  // The odd starting value shows that the call really wrote the count.
  DWORD returned = 99;
  IoOverlapped overlapped;
  // Although the handle is overlapped, a request finished at once returns TRUE and not
  // ERROR_IO_PENDING, and the count is valid straight away.
  ASSERT_TRUE(DeviceIoControl(handle, kEcho, in, 5, out, sizeof out, &returned, &overlapped));
  EXPECT_EQ(returned, 5u);
  EXPECT_EQ(std::string(out, 5), "hello");
  EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 0), WAIT_OBJECT_0);  // the OVERLAPPED is complete too
  EXPECT_EQ(overlapped.InternalHigh, 5u);

  // Output larger than the caller's buffer is cut to it.
  ASSERT_TRUE(DeviceIoControl(handle, kEcho, in, 5, out, 3, &returned, &overlapped));
  // Five bytes echoed into room for three give success with a count of 3; the cut is not reported
  // as an error.
  EXPECT_EQ(returned, 3u);

  EXPECT_FALSE(DeviceIoControl(handle, kFail, nullptr, 0, nullptr, 0, &returned, &overlapped));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  // A code the device does not know gives ERROR_INVALID_FUNCTION, the same error that a handle of
  // another kind gives below.
  EXPECT_FALSE(DeviceIoControl(handle, 0x999, nullptr, 0, nullptr, 0, &returned, &overlapped));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  CloseHandle(handle);

  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(DeviceIoControl(event, kEcho, in, 5, out, 5, &returned, nullptr));  // not a device
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  // The event was created after this handle was closed, so the check also relies on the event not
  // getting the freed handle value. A reused value would name the event and give
  // ERROR_INVALID_FUNCTION.
  EXPECT_FALSE(DeviceIoControl(handle, kEcho, in, 5, out, 5, &returned, nullptr));  // closed
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(event);
}

TEST_F(DeviceIo, TheOutputBufferReachesTheDeviceAsTheTransferMethodSays) {
  HANDLE handle = Open("\\\\.\\TestDev0");
  for (const auto& c : win_testing::kOverlayCases) {
    SCOPED_TRACE(c.name);
    // The buffer is filled anew for each case because the device may write over it. Its size is
    // passed as 6, which leaves out the literal's NUL.
    char out[] = "abcdef";
    DWORD returned = 0;
    IoOverlapped overlapped;
    ASSERT_TRUE(DeviceIoControl(handle, win_testing::kOverlay(c.method), const_cast<char*>("XY"), 2, out, 6, &returned,
                                &overlapped));
    // Building the string from the returned count checks the length and the bytes together.
    EXPECT_EQ(std::string(out, returned), c.back);
  }
  // A direct method with no output buffer carries none.
  DWORD returned = 99;
  EXPECT_TRUE(DeviceIoControl(handle, win_testing::kOverlay(METHOD_OUT_DIRECT), const_cast<char*>("XY"), 2, nullptr, 0,
                              &returned, nullptr));
  // The count must be set to 0, not left at 99, when there is nothing to return.
  EXPECT_EQ(returned, 0u);
  // The caller's buffer is the device's to read; a null one with a size is refused.
  EXPECT_FALSE(
      DeviceIoControl(handle, win_testing::kOverlay(METHOD_IN_DIRECT), nullptr, 0, nullptr, 4, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseHandle(handle);
}

TEST_F(DeviceIo, ARequestTheDeviceKeepsCompletesLaterIntoTheCallersBuffers) {
  HANDLE handle = Open("\\\\.\\TestDev0");
  char in[] = "later";
  char out[8] = {};
  DWORD returned = 99;
  IoOverlapped overlapped;
  // From here until completion the request refers to the caller's out buffer and OVERLAPPED, so
  // both have to stay in place.
  ASSERT_FALSE(DeviceIoControl(handle, kHold, in, 5, out, sizeof out, &returned, &overlapped));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  EXPECT_FALSE(HasOverlappedIoCompleted(&overlapped));
  // With waiting off this is a poll: it fails with ERROR_IO_INCOMPLETE and leaves the request
  // running.
  EXPECT_FALSE(GetOverlappedResult(handle, &overlapped, &returned, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
  EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  std::thread completer([&] { device_->ReleaseAll(); });  // completes on another thread
  completer.join();
  // The wait has no time limit, so a completion that failed to signal the event would hang the
  // test here.
  EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetOverlappedResult(handle, &overlapped, &returned, TRUE));
  EXPECT_EQ(returned, 5u);
  EXPECT_EQ(std::string(out, 5), "later");
  CloseHandle(handle);
}

TEST_F(DeviceIo, CancelIoCancelsOnlyTheCallingThreadsRequests) {
  HANDLE handle = Open("\\\\.\\TestDev0");
  IoOverlapped mine, theirs;
  DWORD returned = 0;
  EXPECT_FALSE(DeviceIoControl(handle, kHold, nullptr, 0, nullptr, 0, &returned, &mine));
  // The thread is joined as soon as it has issued its request. That keeps the two uses of returned
  // apart, and it shows that the request outlives the thread that made it.
  std::thread([&] { DeviceIoControl(handle, kHold, nullptr, 0, nullptr, 0, &returned, &theirs); }).join();
  // Both requests must be in the device's hands before the cancel, or the counts below would prove
  // nothing.
  ASSERT_EQ(device_->held(), 2u);

  ASSERT_TRUE(CancelIo(handle));
  // Waiting for the cancelled request returns, because the cancel completes it with
  // ERROR_OPERATION_ABORTED.
  EXPECT_FALSE(GetOverlappedResult(handle, &mine, &returned, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
  EXPECT_EQ(device_->held(), 1u);
  EXPECT_FALSE(HasOverlappedIoCompleted(&theirs));

  // Closing the handle ends the other thread's request too, and closes the
  // device's file once.
  ASSERT_TRUE(CloseHandle(handle));
  EXPECT_EQ(WaitForSingleObject(theirs.hEvent, INFINITE), WAIT_OBJECT_0);
  // The handle is closed, so the outcome is read from the OVERLAPPED itself: a status other than 0
  // means that the request ended with an error.
  EXPECT_EQ(theirs.Internal != 0, true);
  EXPECT_EQ(device_->held(), 0u);
  auto lock = device_->lock();
  // One cancel came from CancelIo and one from CloseHandle.
  EXPECT_EQ(device_->cancels, 2);
  EXPECT_EQ(device_->closes, 1);
}

TEST_F(DeviceIo, ASynchronousHandleWaitsForTheCompletion) {
  HANDLE handle = Open("\\\\.\\TestDev0", 0);
  // The request below blocks the test's thread, so another thread has to release it, and must
  // start first. It waits until the device holds the request: an earlier ReleaseAll would find
  // nothing to release and the call would wait for ever.
  std::thread releaser([&] {
    while (device_->held() == 0) std::this_thread::yield();
    device_->ReleaseAll();
  });
  char in[] = "sync";
  char out[8] = {};
  DWORD returned = 0;
  // The device keeps this request just as it does on an overlapped handle, but here the call
  // returns TRUE with the output in place and no pending state to handle.
  EXPECT_TRUE(DeviceIoControl(handle, kHold, in, 4, out, sizeof out, &returned, nullptr));
  releaser.join();
  EXPECT_EQ(returned, 4u);
  EXPECT_EQ(std::string(out, 4), "sync");
  CloseHandle(handle);
}

TEST_F(DeviceIo, ReadsAndWritesGoToTheDevice) {
  HANDLE handle = Open("\\\\.\\TestDev0", 0);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(handle, "abc", 3, &done, nullptr));
  EXPECT_EQ(done, 3u);
  char back[8] = {};
  // The device has 3 bytes for a buffer of 8. A short read is a success, and done tells how much
  // of the buffer is valid.
  ASSERT_TRUE(ReadFile(handle, back, sizeof back, &done, nullptr));
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(std::string(back, 3), "abc");
  EXPECT_TRUE(FlushFileBuffers(handle));
  CloseHandle(handle);
}

TEST_F(DeviceIo, ASharedBufferMapsToTheDevicesMemory) {
  HANDLE handle = Open("\\\\.\\TestDev0");
  DWORD buffer_handle = 0;
  DWORD returned = 0;
  IoOverlapped overlapped;
  // The request's output is a 4-byte number that names the buffer; MapDeviceBuffer turns it into
  // an address.
  ASSERT_TRUE(DeviceIoControl(handle, kBuffer, nullptr, 0, &buffer_handle, 4, &returned, &overlapped));
  std::size_t size = 0;
  auto* memory = static_cast<char*>(winlayer::MapDeviceBuffer(handle, buffer_handle, &size));
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(size, 64u * 1024);
  EXPECT_STREQ(memory, "shared");
  EXPECT_EQ(winlayer::MapDeviceBuffer(handle, buffer_handle), memory);  // the same address again
  // Eight bytes are the seven letters and the NUL. Comparing them through the device's own pointer
  // shows that both sides use one piece of memory and not a copy.
  std::memcpy(memory, "changed", 8);
  EXPECT_EQ(std::memcmp(device_->shared_memory(), "changed", 8), 0);

  EXPECT_EQ(winlayer::MapDeviceBuffer(handle, buffer_handle + 1), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(winlayer::MapDeviceBuffer(handle, 0), nullptr);
  CloseHandle(handle);
  // The number was good a moment ago, but it counts only together with an open device handle, so
  // the error names the handle and not the parameter.
  EXPECT_EQ(winlayer::MapDeviceBuffer(handle, buffer_handle), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
