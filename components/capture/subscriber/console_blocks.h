// The camera console's shared memories as the subscriber reads them: the
// frame mapping "Heli3_<tab>" (the frame, the console block, the camera
// block) and "HIIICommand" (a camera block, the serial list or a setup-file
// name). Everything here reads within the spans it is given, so a console
// that writes nonsense can give wrong values but never a read out of bounds.
//
//   const CameraBlockValues camera = ReadCameraBlock(CameraBlockOf(frame_mapping));
//   const std::string list = CommandText(command_mapping);   // at most 1,023 characters
//   const SerialNumbers serials = ParseSerialList("12,7,x");  // 12, 7, 0, 0, ...
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace components::capture {

inline constexpr int kConsoleSide = 124;
inline constexpr std::size_t kConsoleFrameBytes = 2 * kConsoleSide * kConsoleSide;
inline constexpr std::size_t kConsoleBlockBytes = 256;
inline constexpr std::size_t kConsoleBlockOffset = kConsoleFrameBytes;
inline constexpr std::size_t kCameraBlockOffset = kConsoleBlockOffset + kConsoleBlockBytes;
inline constexpr std::size_t kFrameMappingBytes = 0x7C00;
inline constexpr std::size_t kCommandBytes = 1024;
inline constexpr std::size_t kCommandTextMax = kCommandBytes - 1;
inline constexpr std::size_t kSerialListEntries = 9;
static_assert(kConsoleFrameBytes == 30752 && kCameraBlockOffset == 31008);
static_assert(kCameraBlockOffset + kConsoleBlockBytes + 480 == kFrameMappingBytes);

// Console block words (big-endian).
inline constexpr std::size_t kFrameStateWord = 12;
// Bits of the frame state word.
inline constexpr std::uint32_t kFrameStateComplete = 2;  // the frame holds a valid image
inline constexpr std::uint32_t kFrameStateConsoleStatus = 4;
inline constexpr std::size_t kCalibrationWord = 20;
inline constexpr std::size_t kCaptureCountWord = 80;
inline constexpr std::size_t kACWord = 84;
// Camera block fields.
inline constexpr std::size_t kPitchH = 226;
inline constexpr std::size_t kPitchV = 230;
inline constexpr std::size_t kIBPFlag = 238;

using ConsoleBlock = std::array<std::uint8_t, kConsoleBlockBytes>;
using SerialNumbers = std::array<int, kSerialListEntries>;

// The 32-bit big-endian word at `at` (0..252) of a block.
std::uint32_t BigEndianWord(std::span<const std::uint8_t, kConsoleBlockBytes> block, std::size_t at);
std::uint32_t LittleEndianWord(std::span<const std::uint8_t, kConsoleBlockBytes> block, std::size_t at);

// What the system takes from a camera block.
struct CameraBlockValues {
  ConsoleBlock swapped{};  // as stored, the 16-bit values at 6 and 8 swapped
  bool IBP = false;
  float HScale = 0;
  float VScale = 0;
};
CameraBlockValues ReadCameraBlock(std::span<const std::uint8_t, kConsoleBlockBytes> stored);

// The parts of a whole frame mapping.
std::span<const std::uint8_t, kConsoleFrameBytes> FrameOf(std::span<const std::uint8_t, kFrameMappingBytes> mapping);
std::span<const std::uint8_t, kConsoleBlockBytes> ConsoleBlockOf(
    std::span<const std::uint8_t, kFrameMappingBytes> mapping);
std::span<const std::uint8_t, kConsoleBlockBytes> CameraBlockOf(
    std::span<const std::uint8_t, kFrameMappingBytes> mapping);

// The frame as doubles, pixel / 2.0, element [r, c] at r + 124 c (the first
// index varies fastest).
std::vector<double> FramePixelsHalved(std::span<const std::uint8_t, kConsoleFrameBytes> frame);

// The zero-terminated text at the start of a command mapping: up to its
// first zero, and never more than 1,023 characters (a text without its zero
// is cut there).
std::string CommandText(std::span<const std::uint8_t> mapping);

// The console's list of serial numbers, "12,7,x": one entry per comma-separated
// part, 0 for a part that is no number, the rest 0; parts beyond the ninth are
// ignored.
SerialNumbers ParseSerialList(const std::string& text);

}  // namespace components::capture
