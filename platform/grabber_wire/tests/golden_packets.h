// Packets in the driver's own bytes, for the tests of every program that
// builds or reads them: the same golden arrays check each encoder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace grabber_golden {

template <std::size_t N>
constexpr std::array<std::byte, N> Bytes(std::initializer_list<int> values) {
  std::array<std::byte, N> bytes{};
  std::size_t i = 0;
  for (int v : values) bytes[i++] = static_cast<std::byte>(v);
  return bytes;
}

// Sync source 1, lens on, a console camera of 12 bits (-12).
inline constexpr auto kCamera = Bytes<6>({0x01, 0x00, 0x01, 0x00, 0xF4, 0xFF});
// Sync source 0x10002 (low 16 bits go), no lens, 14 bits.
inline constexpr auto kCameraWide = Bytes<6>({0x02, 0x00, 0x00, 0x00, 0x0E, 0x00});

// Run, option off, 7 frames; stop, option on, 0x01020304 frames.
inline constexpr auto kRun = Bytes<12>({1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0});
inline constexpr auto kStop = Bytes<12>({0, 0, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1});

// clang-format off
// An identify reply: window 0x0000CAFE, status 0x0C, driver 4.07, model 714,
// version 2, serial 42, gains 1 and 4 at 11 and 0x0203, options 1 0 1 0,
// black 8192, gain table 100..800.
inline constexpr auto kIdentifyReply = Bytes<56>({
    0xFE, 0xCA, 0x00, 0x00, 0, 0, 0, 0,              // 0: window, 4: not read
    0x0C, 0x00, 0x07, 0x04, 0, 0, 0xCA, 0x02,        // 8: status, 10: driver, 14: model
    0x02, 0x00, 0x2A, 0x00, 0x0B, 0x00, 0x03, 0x02,  // 16: version, 18: serial, 20: gain 1, 22: gain 4
    0x01, 0x00, 0x01, 0x00, 0x00, 0x20,              // 24: options, 28: black
    100, 0, 200, 0, 0x2C, 0x01, 0x90, 0x01,          // 30: gain table
    0xF4, 0x01, 0x58, 0x02, 0xBC, 0x02, 0x20, 0x03,  //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0});                  // 46: unused flags, not read

// A wait's reply: window 0x00012345, message 0x3402, wParam 0x3402, lParam 2.
inline constexpr auto kNotify = Bytes<28>({0x45, 0x23, 0x01, 0x00, 0x02, 0x34, 0, 0, 0x02, 0x34, 0, 0, 2, 0, 0, 0,
                                           0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
// clang-format on

}  // namespace grabber_golden
