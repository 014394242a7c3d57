// Overlapped transfers and comm events on a serial port opened with
// FILE_FLAG_OVERLAPPED, over a real pseudo-terminal. Waits for the far end
// are bounded; nothing waits for time to pass.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/kernel/event.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/serial_port.h"
#include "testing/serial_fixture.h"
#include "platform/win/kernel/wait.h"

namespace {

constexpr DWORD kPtyBound = 10000;  // ms; the pseudo-terminal answers long before

// An OVERLAPPED with its own manual-reset event.
struct Overlapped {
  Overlapped() { record.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr); }
  ~Overlapped() { CloseHandle(record.hEvent); }
  bool Signalled(DWORD timeout_ms = 0) { return WaitForSingleObject(record.hEvent, timeout_ms) == WAIT_OBJECT_0; }
  OVERLAPPED record{};
};

class OverlappedPort : public win_testing::PseudoTerminalPort {
 protected:
  void SetUp() override {
    PseudoTerminalPort::SetUp();
    OpenPort(FILE_FLAG_OVERLAPPED);
    SetTimeouts(0, 0, 0);  // no time-outs: a read waits until it has all it asked for
  }
  // Starts a read that must pend.
  void StartRead(char* buffer, DWORD size, Overlapped& overlapped) {
    DWORD done = 99;
    ASSERT_FALSE(ReadFile(port_, buffer, size, &done, &overlapped.record));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_EQ(done, 0u);
  }
};

TEST_F(OverlappedPort, AReadPendsUntilTheDeviceWrites) {
  Overlapped overlapped;
  char buffer[5] = {};
  StartRead(buffer, sizeof buffer, overlapped);
  EXPECT_FALSE(HasOverlappedIoCompleted(&overlapped.record));
  DWORD done = 99;
  EXPECT_FALSE(GetOverlappedResult(port_, &overlapped.record, &done, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
  EXPECT_FALSE(overlapped.Signalled());

  DeviceWrites("hel");
  DeviceWrites("lo");
  ASSERT_TRUE(overlapped.Signalled(kPtyBound));
  EXPECT_TRUE(HasOverlappedIoCompleted(&overlapped.record));
  ASSERT_TRUE(GetOverlappedResult(port_, &overlapped.record, &done, FALSE));
  EXPECT_EQ(done, 5u);
  EXPECT_EQ(std::string(buffer, 5), "hello");

  // A read whose bytes are already there completes within the call.
  DeviceWrites("ok");
  WaitQueued(2);
  Overlapped at_once;
  char two[2];
  ASSERT_TRUE(ReadFile(port_, two, 2, &done, &at_once.record));
  EXPECT_EQ(done, 2u);
  EXPECT_TRUE(at_once.Signalled());
  EXPECT_EQ(std::string(two, 2), "ok");
}

TEST_F(OverlappedPort, ReadsCompleteInTheOrderTheyWereMade) {
  Overlapped first, second;
  char a[3] = {}, b[3] = {};
  StartRead(a, 3, first);
  StartRead(b, 3, second);
  DeviceWrites("abcdef");
  DWORD done = 0;
  ASSERT_TRUE(GetOverlappedResult(port_, &second.record, &done, TRUE));
  EXPECT_EQ(std::string(b, done), "def");
  ASSERT_TRUE(GetOverlappedResult(port_, &first.record, &done, TRUE));
  EXPECT_EQ(std::string(a, done), "abc");
}

TEST_F(OverlappedPort, CancelIoEndsOnlyTheCallingThreadsReads) {
  Overlapped overlapped;
  char buffer[4];
  StartRead(buffer, sizeof buffer, overlapped);
  std::thread([&] { EXPECT_TRUE(CancelIo(port_)); }).join();  // not this thread's read
  EXPECT_FALSE(HasOverlappedIoCompleted(&overlapped.record));

  EXPECT_TRUE(CancelIo(port_));
  DWORD done = 99;
  EXPECT_FALSE(GetOverlappedResult(port_, &overlapped.record, &done, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(overlapped.Signalled());

  // The port goes on working; the cancelled read took none of the bytes.
  DeviceWrites("next");
  Overlapped again;
  char next[4];
  if (!ReadFile(port_, next, 4, &done, &again.record)) {
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    ASSERT_TRUE(GetOverlappedResult(port_, &again.record, &done, TRUE));
  }
  EXPECT_EQ(std::string(next, done), "next");
}

TEST_F(OverlappedPort, PurgeAndTheLastCloseAbortPendingReads) {
  Overlapped purged;
  char buffer[4];
  StartRead(buffer, sizeof buffer, purged);
  EXPECT_TRUE(PurgeComm(port_, PURGE_RXABORT | PURGE_RXCLEAR));
  DWORD done = 0;
  EXPECT_FALSE(GetOverlappedResult(port_, &purged.record, &done, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);

  Overlapped closed;
  StartRead(buffer, sizeof buffer, closed);
  CloseHandle(port_);
  port_ = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(closed.Signalled(kPtyBound));
  EXPECT_TRUE(HasOverlappedIoCompleted(&closed.record));
  EXPECT_NE(closed.record.Internal, 0u);  // not a success
}

TEST_F(OverlappedPort, ALongWritePendsWithoutHoldingUpReads) {
  std::vector<char> block(1 << 20);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + i / 251);
  Overlapped write;
  DWORD done = 99;
  ASSERT_FALSE(WriteFile(port_, block.data(), static_cast<DWORD>(block.size()), &done, &write.record));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);  // far more than a pseudo-terminal holds

  // A read completes while the write still waits for the device to take its bytes.
  Overlapped read;
  char reply[2];
  StartRead(reply, 2, read);
  DeviceWrites("ok");
  ASSERT_TRUE(GetOverlappedResult(port_, &read.record, &done, TRUE));
  EXPECT_EQ(std::string(reply, 2), "ok");
  EXPECT_FALSE(HasOverlappedIoCompleted(&write.record));

  EXPECT_EQ(DeviceReads(block.size()), std::string(block.begin(), block.end()));
  ASSERT_TRUE(GetOverlappedResult(port_, &write.record, &done, TRUE));
  EXPECT_EQ(done, block.size());

  // A short write the driver takes whole completes within the call.
  Overlapped small;
  ASSERT_TRUE(WriteFile(port_, "X", 1, &done, &small.record));
  EXPECT_EQ(done, 1u);
  EXPECT_TRUE(small.Signalled());
  EXPECT_EQ(DeviceReads(1), "X");
}

TEST_F(OverlappedPort, WaitCommEventReportsArrivingBytes) {
  ASSERT_TRUE(SetCommMask(port_, EV_RXCHAR));
  Overlapped overlapped;
  DWORD events = 99;
  ASSERT_FALSE(WaitCommEvent(port_, &events, &overlapped.record));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  // One wait at a time.
  DWORD other = 0;
  Overlapped second;
  EXPECT_FALSE(WaitCommEvent(port_, &other, &second.record));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  DeviceWrites("z");
  ASSERT_TRUE(overlapped.Signalled(kPtyBound));
  DWORD done = 0;
  ASSERT_TRUE(GetOverlappedResult(port_, &overlapped.record, &done, FALSE));
  EXPECT_EQ(events, EV_RXCHAR);

  // While the byte is unread the event stands: the next wait ends at once.
  ASSERT_TRUE(WaitCommEvent(port_, &events, &overlapped.record));
  EXPECT_EQ(events, EV_RXCHAR);
}

TEST_F(OverlappedPort, ANewMaskOrCancelIoEndsAPendingWait) {
  // A pseudo-terminal has no CTS line: this wait would never end by itself.
  ASSERT_TRUE(SetCommMask(port_, EV_CTS));
  Overlapped overlapped;
  DWORD events = 99;
  ASSERT_FALSE(WaitCommEvent(port_, &events, &overlapped.record));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  ASSERT_TRUE(SetCommMask(port_, 0));
  DWORD done = 0;
  ASSERT_TRUE(GetOverlappedResult(port_, &overlapped.record, &done, TRUE));
  EXPECT_EQ(events, 0u);

  EXPECT_FALSE(WaitCommEvent(port_, &events, &overlapped.record));  // nothing to wait for
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  ASSERT_TRUE(SetCommMask(port_, EV_CTS | EV_DSR));
  ASSERT_FALSE(WaitCommEvent(port_, &events, &overlapped.record));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  EXPECT_TRUE(CancelIo(port_));
  EXPECT_FALSE(GetOverlappedResult(port_, &overlapped.record, &done, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
}

TEST_F(OverlappedPort, TheOutputQueueEmptyingIsAnEvent) {
  ASSERT_TRUE(SetCommMask(port_, EV_TXEMPTY));
  DWORD done = 0;
  Overlapped write;
  ASSERT_TRUE(WriteFile(port_, "ping", 4, &done, &write.record));
  EXPECT_EQ(DeviceReads(4), "ping");
  Overlapped overlapped;
  DWORD events = 0;
  if (!WaitCommEvent(port_, &events, &overlapped.record)) {
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    ASSERT_TRUE(GetOverlappedResult(port_, &overlapped.record, &done, TRUE));
  }
  EXPECT_EQ(events, EV_TXEMPTY);
}

class BlockingPort : public win_testing::PseudoTerminalPort {};

// On a port opened without FILE_FLAG_OVERLAPPED the call itself waits.
TEST_F(BlockingPort, WaitCommEventWithoutOverlappedBlocksUntilBytesCome) {
  OpenPort();
  ASSERT_TRUE(SetCommMask(port_, EV_RXCHAR | EV_CTS));
  DWORD events = 0;
  BOOL waited = FALSE;
  std::thread waiter([&] { waited = WaitCommEvent(port_, &events, nullptr); });
  DeviceWrites("!");
  waiter.join();
  EXPECT_TRUE(waited);
  EXPECT_EQ(events, EV_RXCHAR);
}

}  // namespace
