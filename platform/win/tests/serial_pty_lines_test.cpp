// Modem lines that a simulator gives a pseudo-terminal: the port reads the far
// end's lines and drives its own into the shared block.
#include <stdlib.h>

#include <thread>

#include <gtest/gtest.h>

#include "platform/win/kernel/event.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/pty_modem_lines.h"
#include "testing/serial_fixture.h"
#include "platform/win/kernel/wait.h"

namespace win_testing {
namespace {

using PtyLines = PseudoTerminalPort;

TEST_F(PtyLines, WithoutLinesThePortReadsEveryLineOff) {
  OpenPort();
  DWORD status = 0xFF;
  ASSERT_TRUE(GetCommModemStatus(port_, &status));
  EXPECT_EQ(status, 0u);
  EXPECT_TRUE(EscapeCommFunction(port_, SETRTS));  // remembered only
}

TEST_F(PtyLines, ThePortReadsTheFarEndsLinesAndDrivesItsOwn) {
  auto lines = winlayer::PseudoTerminalLines::Create(::ptsname(master_));
  ASSERT_TRUE(lines);
  OpenPort();
  DWORD status = 0xFF;
  ASSERT_TRUE(GetCommModemStatus(port_, &status));
  EXPECT_EQ(status, 0u);
  lines->SetModemStatus(MS_CTS_ON | MS_DSR_ON);
  ASSERT_TRUE(GetCommModemStatus(port_, &status));
  EXPECT_EQ(status, MS_CTS_ON | MS_DSR_ON);

  // SetCommState with both controls disabled lowers both lines.
  DCB dcb{};
  ASSERT_TRUE(GetCommState(port_, &dcb));
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  ASSERT_TRUE(SetCommState(port_, &dcb));
  EXPECT_FALSE(lines->rts());
  EXPECT_FALSE(lines->dtr());
  const std::uint32_t rts_before = lines->rts_raised();
  const std::uint32_t dtr_before = lines->dtr_raised();

  // A pulse, however short, is counted; raising a raised line is no edge.
  ASSERT_TRUE(EscapeCommFunction(port_, SETRTS));
  EXPECT_TRUE(lines->rts());
  ASSERT_TRUE(EscapeCommFunction(port_, SETRTS));
  ASSERT_TRUE(EscapeCommFunction(port_, CLRRTS));
  EXPECT_FALSE(lines->rts());
  ASSERT_TRUE(EscapeCommFunction(port_, SETDTR));
  ASSERT_TRUE(EscapeCommFunction(port_, CLRDTR));
  ASSERT_TRUE(EscapeCommFunction(port_, SETDTR));
  EXPECT_TRUE(lines->dtr());
  EXPECT_EQ(lines->rts_raised() - rts_before, 1u);
  EXPECT_EQ(lines->dtr_raised() - dtr_before, 2u);

  // Output held by CTS shows in ClearCommError only while CTS is off; here nothing waits.
  COMSTAT stat{};
  ASSERT_TRUE(ClearCommError(port_, nullptr, &stat));
  EXPECT_EQ(stat.fCtsHold, 0u);
}

TEST_F(PtyLines, AChangeOfCtsEndsAWaitForItsEvent) {
  auto lines = winlayer::PseudoTerminalLines::Create(::ptsname(master_));
  ASSERT_TRUE(lines);
  OpenPort(FILE_FLAG_OVERLAPPED);
  ASSERT_TRUE(SetCommMask(port_, EV_CTS));
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  DWORD events = 0;
  ASSERT_FALSE(WaitCommEvent(port_, &events, &overlapped));
  ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
  lines->SetModemStatus(MS_CTS_ON);
  ASSERT_EQ(WaitForSingleObject(overlapped.hEvent, 10000), WAIT_OBJECT_0);
  DWORD done = 0;
  ASSERT_TRUE(GetOverlappedResult(port_, &overlapped, &done, FALSE));
  EXPECT_EQ(events, EV_CTS);
  CloseHandle(overlapped.hEvent);
}

TEST_F(PtyLines, LinesWhoseSimulatorIsGoneAreNotUsed) {
  auto lines = winlayer::PseudoTerminalLines::Create(::ptsname(master_));
  ASSERT_TRUE(lines);
  lines->SetModemStatus(MS_CTS_ON);
  lines.reset();
  OpenPort();
  DWORD status = 0xFF;
  ASSERT_TRUE(GetCommModemStatus(port_, &status));
  EXPECT_EQ(status, 0u);
}

}  // namespace
}  // namespace win_testing
