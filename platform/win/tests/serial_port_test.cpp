/*
 * Tests the serial port calls over a pseudo-terminal, where the test plays the device at one end
 * and the port under test is the other. A port name is found through a registry mapping to a tty
 * path, and tests that use port_ call OpenPort first. Bytes from DeviceWrites arrive in their own
 * time, so a test that needs them queued calls WaitQueued before it goes on. The mode string
 * parser and the conversion between DCB and termios are tested without a device.
 */
#include "platform/win/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win/internal/serial_termios.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/layer_home.h"
#include "platform/win/kernel/registry.h"
#include "testing/serial_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using win_testing::MapPort;

class SerialPort : public win_testing::PseudoTerminalPort {};

TEST_F(SerialPort, CarriesBytesBothWaysAt9600EightNoneOne) {
  OpenPort();
  DCB dcb{};
  // Loads the current settings first, because BuildCommDCB changes only part of the record.
  ASSERT_TRUE(GetCommState(port_, &dcb));
  ASSERT_TRUE(BuildCommDCB("9600,N,8,1", &dcb));
  ASSERT_TRUE(SetCommState(port_, &dcb));
  // Read into a fresh record, so the values checked come from the port and not from the request.
  DCB now{};
  ASSERT_TRUE(GetCommState(port_, &now));
  EXPECT_EQ(now.BaudRate, 9600u);
  EXPECT_EQ(now.ByteSize, 8);
  EXPECT_EQ(now.Parity, NOPARITY);
  EXPECT_EQ(now.StopBits, ONESTOPBIT);
  // The arguments are the interval, the time per byte and the constant, in milliseconds. The one
  // second limit keeps a failing read from hanging the test.
  SetTimeouts(0, 0, 1000);

  DWORD done = 0;
  ASSERT_TRUE(WriteFile(port_, "O 0A0h\r", 7, &done, nullptr));
  EXPECT_EQ(done, 7u);
  EXPECT_EQ(DeviceReads(7), "O 0A0h\r");

  DeviceWrites("9900\r\n");
  char reply[6];
  ASSERT_TRUE(ReadFile(port_, reply, sizeof reply, &done, nullptr));
  EXPECT_EQ(std::string(reply, done), "9900\r\n");

  // Every byte value passes unchanged in both directions: the port is raw.
  std::string all;
  // These include the flow control characters, line ends and the interrupt character, which a
  // terminal in its usual mode would act on or translate.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  ASSERT_TRUE(WriteFile(port_, all.data(), 256, &done, nullptr));
  EXPECT_EQ(DeviceReads(256), all);
  DeviceWrites(all);
  std::string back(256, '\0');
  ASSERT_TRUE(ReadFile(port_, back.data(), 256, &done, nullptr));
  EXPECT_EQ(done, 256u);
  EXPECT_EQ(back, all);
}

TEST_F(SerialPort, ReadTimeoutsFollowTheCommRules) {
  OpenPort();
  char buffer[16];
  DWORD done = 99;

  // The limit is the time per byte times the bytes asked for, plus the constant: 0 * 16 + 50 = 50
  // ms.
  SetTimeouts(0, 0, 50);  // total time-out: an empty read is still a success
  const auto start = Clock::now();
  ASSERT_TRUE(ReadFile(port_, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(done, 0u);
  // Allows 5 ms of slack below the limit. There is no upper bound, so a slow machine cannot fail
  // the test.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(45));

  SetTimeouts(MAXDWORD, 0, 0);  // at once with what is there
  ASSERT_TRUE(ReadFile(port_, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(done, 0u);
  DeviceWrites("abc");
  // A read in this mode does not wait, so the bytes must have arrived before it is made.
  WaitQueued(3);
  ASSERT_TRUE(ReadFile(port_, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "abc");

  // MAXDWORD in both places is a special form: the read returns what is there or waits for the
  // first byte, here for up to 5000 ms, and does not wait to fill its 16 byte buffer.
  SetTimeouts(MAXDWORD, MAXDWORD, 5000);  // the first byte ends the wait
  std::thread late([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DeviceWrites("x");
  });
  ASSERT_TRUE(ReadFile(port_, buffer, sizeof buffer, &done, nullptr));
  late.join();
  EXPECT_EQ(std::string(buffer, done), "x");

  // Only 5 of the 16 bytes come, and a gap of 20 ms ends the read. The interval starts counting at
  // the first byte, so the wait for that byte has no limit.
  SetTimeouts(20, 0, 0);  // an interval after the first byte ends a short line
  DeviceWrites("12345");
  ASSERT_TRUE(ReadFile(port_, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "12345");

  SetTimeouts(0, 0, 0);  // no time-outs: wait for every byte asked for
  DeviceWrites("0123456789");
  // Asks for exactly the ten bytes sent; asking for the full buffer would wait forever.
  ASSERT_TRUE(ReadFile(port_, buffer, 10, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "0123456789");

  // For one byte the total limit is 20 * 1 + 20 = 40 ms. The loop stops on a read that fails or
  // comes back empty, so a lost byte shows up as a short line.
  SetTimeouts(20, 20, 20);  // the component's one-byte reads
  DeviceWrites("OK\r");
  std::string line;
  while (line.size() < 3 && ReadFile(port_, buffer, 1, &done, nullptr) && done == 1) line += buffer[0];
  EXPECT_EQ(line, "OK\r");
  COMMTIMEOUTS read_back{};
  ASSERT_TRUE(GetCommTimeouts(port_, &read_back));
  EXPECT_EQ(read_back.ReadTotalTimeoutMultiplier, 20u);
}

TEST_F(SerialPort, OpensOnlyMappedTtysAndOnlyOnce) {
  OpenPort();
  // A port has one user at a time; it can be opened again after the handle is closed below.
  EXPECT_EQ(Open(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(port_);
  port_ = Open("\\\\.\\com7");  // the device-path form, any case
  EXPECT_NE(port_, INVALID_HANDLE_VALUE);

  EXPECT_EQ(Open("COM9"), INVALID_HANDLE_VALUE);  // not in the registry
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The mapping exists but its target does not, which is reported like a port with no mapping.
  MapPort("COM8", "/dev/no-such-tty");
  EXPECT_EQ(Open("COM8"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // An ordinary file can be opened but is not a terminal, so it gets an error of its own.
  const std::string plain = (winlayer::LayerHome() / "plain").string();
  std::ofstream(plain) << "x";
  MapPort("COM8", plain);
  EXPECT_EQ(Open("COM8"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  // COM7 is open at this point, yet the answer is about the parameter: asking to create a port is
  // refused before the question of sharing comes up.
  EXPECT_EQ(CreateFile("COM7", GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A pseudo-terminal has no modem lines: RTS and DTR are accepted but never
// reach the other end, and CTS, DSR, RING and carrier always read off. Real
// ports (USB adapters, on-board UARTs) answer through TIOCMGET/TIOCMBIS.
TEST_F(SerialPort, ModemLineCallsWorkAsFarAsAPseudoTerminalAllows) {
  OpenPort();
  for (DWORD function : {SETRTS, CLRRTS, SETDTR, CLRDTR, SETXOFF, SETXON}) {
    EXPECT_TRUE(EscapeCommFunction(port_, function)) << function;
  }
  // 77 is none of the function codes.
  EXPECT_FALSE(EscapeCommFunction(port_, 77));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Starts non-zero, so the zero below must have been written by the call.
  DWORD status = 0xFF;
  ASSERT_TRUE(GetCommModemStatus(port_, &status));
  EXPECT_EQ(status, 0u);

  // The motor controller's settings: CTS and DSR output flow, DTR and RTS off.
  DCB dcb{};
  ASSERT_TRUE(GetCommState(port_, &dcb));
  ASSERT_TRUE(BuildCommDCB("baud=9600 parity=N data=8 stop=1", &dcb));
  dcb.fBinary = 1;
  dcb.fOutxCtsFlow = 1;
  dcb.fOutxDsrFlow = 1;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.fAbortOnError = 1;
  ASSERT_TRUE(SetCommState(port_, &dcb));
  DCB now{};
  ASSERT_TRUE(GetCommState(port_, &now));
  EXPECT_EQ(now.fOutxCtsFlow, 1u);
  EXPECT_EQ(now.fOutxDsrFlow, 1u);  // kept, though termios has no DSR flow
  EXPECT_EQ(now.fDtrControl, DTR_CONTROL_DISABLE);
  EXPECT_EQ(now.fAbortOnError, 1u);
  EXPECT_TRUE(SetCommMask(port_, EV_CTS));
  DWORD mask = 0;
  EXPECT_TRUE(GetCommMask(port_, &mask));
  EXPECT_EQ(mask, EV_CTS);
}

TEST_F(SerialPort, RefusesSettingsTheDeviceCannotTake) {
  OpenPort();
  DCB good{};
  ASSERT_TRUE(GetCommState(port_, &good));
  // The lambdas capture nothing, so they convert to the plain function pointers in this table.
  const struct {
    const char* why;
    void (*change)(DCB&);
  } kCases[] = {
      {"nine data bits", [](DCB& d) { d.ByteSize = 9; }},
      {"1.5 stop bits with 8 data bits", [](DCB& d) { d.StopBits = ONE5STOPBITS; }},
      {"a baud rate termios lacks", [](DCB& d) { d.BaudRate = 14400; }},
      {"an unknown parity", [](DCB& d) { d.Parity = 5; }},
  };
  for (const auto& c : kCases) {
    // Each case starts from the accepted settings, so its one change is the only reason for a
    // refusal.
    DCB dcb = good;
    c.change(dcb);
    EXPECT_FALSE(SetCommState(port_, &dcb)) << c.why;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.why;
  }
  // Shows that the refusals left the port able to take valid settings.
  DCB other = good;
  ASSERT_TRUE(BuildCommDCB("19200,N,8,2", &other));
  ASSERT_TRUE(SetCommState(port_, &other));
  DCB now{};
  ASSERT_TRUE(GetCommState(port_, &now));
  EXPECT_EQ(now.BaudRate, 19200u);
  EXPECT_EQ(now.StopBits, TWOSTOPBITS);
}

// A pseudo-terminal keeps only 8 data bits without parity, so the rest of the
// line settings are checked on the termios record itself.
TEST(SerialTermios, LineSettingsRoundTripThroughTermios) {
  const struct {
    BYTE size;
    BYTE parity;
    BYTE stop;
  } kCases[] = {
      {8, NOPARITY, ONESTOPBIT},   {7, EVENPARITY, TWOSTOPBITS},  {7, ODDPARITY, ONESTOPBIT},
      {8, MARKPARITY, ONESTOPBIT}, {6, SPACEPARITY, TWOSTOPBITS}, {5, NOPARITY, ONE5STOPBITS},
  };
  for (const auto& c : kCases) {
    // Packs the case into one number for failure messages: 7 data bits, even parity and two stop
    // bits give 722.
    SCOPED_TRACE(static_cast<int>(c.size) * 100 + c.parity * 10 + c.stop);
    termios settings{};
    // Supplies the fields that a case does not set, such as the XON character checked below.
    DCB dcb = winlayer::internal::InitialDcb(settings);
    dcb.BaudRate = 4800;
    dcb.ByteSize = c.size;
    dcb.Parity = c.parity;
    dcb.StopBits = c.stop;
    dcb.fParity = c.parity != NOPARITY;
    dcb.fOutX = 1;
    ASSERT_EQ(winlayer::internal::ApplyDcb(dcb, &settings), ERROR_SUCCESS);
    // termios has a single flag for more than one stop bit, so that flag alone cannot tell 1.5
    // from 2.
    const DCB back = winlayer::internal::DcbFromTermios(settings, dcb);
    EXPECT_EQ(back.BaudRate, 4800u);
    EXPECT_EQ(back.ByteSize, c.size);
    EXPECT_EQ(back.Parity, c.parity);
    EXPECT_EQ(back.StopBits, c.stop);
    EXPECT_EQ(back.fParity, dcb.fParity);
    EXPECT_EQ(back.fOutX, 1u);
    // 17 is the ASCII control character Ctrl-Q, the usual XON.
    EXPECT_EQ(back.XonChar, 17);
    // CLOCAL makes the terminal ignore the carrier line, so a device that does not drive it can
    // still be used.
    EXPECT_TRUE(settings.c_cflag & CLOCAL);
    EXPECT_FALSE(settings.c_lflag & ICANON);  // raw: no line editing, no echo
  }
}

TEST(BuildCommDcb, ReadsBothModeForms) {
  const struct {
    const char* text;
    DWORD baud;
    BYTE parity;
    BYTE size;
    BYTE stop;
    DWORD cts_flow;
    DWORD x_flow;
    DWORD dtr;
    DWORD rts;
  } kCases[] = {
      {"9600,N,8,1", 9600, NOPARITY, 8, ONESTOPBIT, 0, 0, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE},
      {"96,e,7,2,x", 9600, EVENPARITY, 7, TWOSTOPBITS, 0, 1, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE},  // short baud
      {"COM1: 19200,o,8,1,p", 19200, ODDPARITY, 8, ONESTOPBIT, 1, 0, DTR_CONTROL_HANDSHAKE, RTS_CONTROL_HANDSHAKE},
      {"baud=9600 parity=N data=8 stop=1", 9600, NOPARITY, 8, ONESTOPBIT, 0, 0, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE},
      {"BAUD=57600 PARITY=m DATA=5 STOP=1.5 octs=on xon=on dtr=off rts=hs to=on", 57600, MARKPARITY, 5, ONE5STOPBITS, 1,
       1, DTR_CONTROL_DISABLE, RTS_CONTROL_HANDSHAKE},
      {"110", 110, SPACEPARITY, 6, TWOSTOPBITS, 0, 0, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE},  // keeps the rest
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    DCB dcb{};
    // Unusual starting values show which fields a mode string leaves alone: "110" keeps this
    // parity and size.
    dcb.Parity = SPACEPARITY;
    dcb.ByteSize = 6;
    dcb.fOutxCtsFlow = 1;  // flow control starts off whatever came in
    ASSERT_TRUE(BuildCommDCB(c.text, &dcb));
    EXPECT_EQ(dcb.BaudRate, c.baud);
    EXPECT_EQ(dcb.Parity, c.parity);
    EXPECT_EQ(dcb.ByteSize, c.size);
    // The record starts zeroed, which means one stop bit, so the two stop bits in the "110" case
    // come from the baud rate itself.
    EXPECT_EQ(dcb.StopBits, c.stop);
    EXPECT_EQ(dcb.fOutxCtsFlow, c.cts_flow);
    EXPECT_EQ(dcb.fOutX, c.x_flow);
    EXPECT_EQ(dcb.fDtrControl, c.dtr);
    EXPECT_EQ(dcb.fRtsControl, c.rts);
    EXPECT_EQ(dcb.fBinary, 1u);
  }
  // Covers an empty text, bad or surplus fields in the short form, and a missing value, unknown
  // key and unknown setting in the long form.
  for (const char* bad : {"", "fast,N,8,1", "9600,Q,8,1", "9600,N,9,1", "9600,N,8,3", "9600,N,8,1,z",
                          "baud=9600 parity", "speed=9600", "baud=9600 octs=maybe"}) {
    DCB dcb{};
    EXPECT_FALSE(BuildCommDCB(bad, &dcb)) << bad;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST_F(SerialPort, QueuesErrorsAndPurges) {
  OpenPort();
  EXPECT_TRUE(SetupComm(port_, 4096, 4096));
  DeviceWrites("1234");
  // Without this the purge could run before the bytes arrive, and they would turn up in the queue
  // afterwards.
  WaitQueued(4);
  DWORD errors = 99;
  COMSTAT stat{};
  ASSERT_TRUE(ClearCommError(port_, &errors, &stat));
  EXPECT_EQ(errors, 0u);
  EXPECT_EQ(stat.cbOutQue, 0u);
  EXPECT_TRUE(PurgeComm(port_, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR));
  ASSERT_TRUE(ClearCommError(port_, &errors, &stat));
  EXPECT_EQ(stat.cbInQue, 0u);
  // The four purge flags are 1, 2, 4 and 8, so 0x10 is the first bit that means nothing.
  EXPECT_FALSE(PurgeComm(port_, 0x10));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(FlushFileBuffers(port_));
  EXPECT_EQ(GetFileSize(port_, nullptr), INVALID_FILE_SIZE);  // not a disk file
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
}

TEST_F(SerialPort, AHungUpDeviceFailsTheRead) {
  OpenPort();
  SetTimeouts(0, 0, 1000);
  ::close(master_);
  // The descriptor is closed and its number may be reused, so the fixture must not keep it.
  master_ = -1;
  char byte;
  DWORD done = 0;
  // A lost device is a failure, unlike a time-out, which is a success with no bytes.
  EXPECT_FALSE(ReadFile(port_, &byte, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BAD_COMMAND);
}

TEST(SerialPortHandles, CommCallsRefuseOtherHandles) {
  DCB dcb{};
  EXPECT_FALSE(GetCommState(INVALID_HANDLE_VALUE, &dcb));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  DWORD status = 0;
  EXPECT_FALSE(GetCommModemStatus(nullptr, &status));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
