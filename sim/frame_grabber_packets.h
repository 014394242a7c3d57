// The frame-grabber driver's control codes and packets, as the board's driver
// reads and writes them: explicit little-endian fields at fixed byte offsets.
// Decoding checks a packet's size before any field is read; what a field may
// hold is judged by the board (frame_grabber.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/grabber_wire/grabber_wire.h"

namespace sim {

// Device type 0x22, buffered, any access: the shared wire header's codes by
// the board's names.
namespace code {
inline constexpr std::uint32_t kIdentify = grabber_wire::kIdentify;
inline constexpr std::uint32_t kTest = grabber_wire::kDoTest;
inline constexpr std::uint32_t kBuffers = grabber_wire::kGetBuffers;
inline constexpr std::uint32_t kTicks = grabber_wire::kGetTicks;
inline constexpr std::uint32_t kCaptureOk = grabber_wire::kCaptureOk;
inline constexpr std::uint32_t kLoadFpga = grabber_wire::kLoadLCA;
inline constexpr std::uint32_t kCamera = grabber_wire::kSetCamera;
inline constexpr std::uint32_t kCameraSpecial = grabber_wire::kSetCameraSpecial;
inline constexpr std::uint32_t kCapture = grabber_wire::kSetCapture;
inline constexpr std::uint32_t kRunStop = grabber_wire::kSetRunStop;
inline constexpr std::uint32_t kShutDown = grabber_wire::kSetShutDown;
inline constexpr std::uint32_t kWatchdog = grabber_wire::kSetWatchDog;
inline constexpr std::uint32_t kTtl = grabber_wire::kTTL;
inline constexpr std::uint32_t kRelease = grabber_wire::kRelease;
inline constexpr std::uint32_t kWait = grabber_wire::kWait;
inline constexpr std::uint32_t kTtlOutput = grabber_wire::kTTLOutput;
inline constexpr std::uint32_t kReadFlash = grabber_wire::kReadFlash;
inline constexpr std::uint32_t kWriteFlash = grabber_wire::kWriteFlash;
}  // namespace code

// The window messages the driver answers a wait with (wParam repeats the message).
using grabber_wire::kMessageBufferFilled;
using grabber_wire::kMessageCaptureError;
using grabber_wire::kMessageEndWait;
using grabber_wire::kMessageVideoSync;

inline constexpr std::size_t kIdentifySize = grabber_wire::kIdentifySize;
inline constexpr std::size_t kCameraPacketSize = grabber_wire::kCameraPacketSize;
inline constexpr std::size_t kSpecialPacketSize = grabber_wire::kSpecialPacketSize;
inline constexpr std::size_t kCapturePacketSize = grabber_wire::kCapturePacketSize;
inline constexpr std::size_t kRunPacketSize = grabber_wire::kRunPacketSize;
inline constexpr std::size_t kBufferMemorySize = 200;
inline constexpr std::size_t kBufferInfoSize = 50;
inline constexpr std::size_t kCaptureInfoSize = 44;
inline constexpr std::size_t kNotificationSize = grabber_wire::kNotifySize;
inline constexpr std::size_t kMaxFpgaBytes = 6000;
inline constexpr std::size_t kFlashPacketSize = 4;  // 0: zero, 1: address, 2: value to write, 3: zero
inline constexpr std::size_t kFlashSize = 256;

struct IdentifyReply {
  std::uint16_t status;                 // 8
  std::uint16_t driver_version;         // 10
  std::uint16_t model;                  // 14
  std::uint16_t board_version;          // 16
  std::uint16_t serial_number;          // 18
  std::uint16_t gain1;                  // 20
  std::uint16_t gain4;                  // 22
  std::array<std::uint8_t, 4> options;  // 24..27: four-input, digital, option 3, option 4
  std::uint16_t black;                  // 28
  std::array<std::uint16_t, 8> gains;   // 30..45
};

struct CameraPacket {
  std::uint16_t sync_source;  // 0
  std::uint16_t lens;         // 2
  std::int16_t pixel_bits;    // 4: negative for the camera console's camera
};

struct CapturePacket {
  std::uint16_t method;                              // 0
  std::uint32_t interval;                            // 2: camera frames per capture
  std::array<std::uint16_t, 4> inputs;               // 6
  std::array<std::uint16_t, 4> shutter;              // 14
  std::array<std::uint16_t, 4> gain;                 // 22: DAC values
  std::array<double, 4> gain_effect;                 // 30
  std::array<std::uint16_t, 4> black;                // 62: DAC values
  std::uint16_t trigger_type;                        // 70
  std::uint16_t trigger_out_always;                  // 72
  std::uint16_t trigger_out_delay;                   // 74
  std::uint16_t trigger_polarity;                    // 76
  std::uint32_t trigger_interval;                    // 78
  std::uint32_t integration;                         // 82
  std::array<std::uint16_t, 4> video_trigger_level;  // 86
  std::uint16_t zoom_index;                          // 94
  std::uint16_t x;                                   // 96: first sensor column
  std::uint16_t board_row;                           // 98: first row, counted as the board counts
  std::uint16_t width;                               // 100
  std::uint16_t height;                              // 102
  std::uint16_t resolution;                          // 104
};

struct RunPacket {
  std::int32_t run;      // 0
  std::int32_t counted;  // 4: stop after `frames` camera frames
  std::uint32_t frames;  // 8
};

// One capture's information block, as the board writes it beside the buffer.
struct CaptureInfo {
  std::uint32_t capture_frames;  // 0: camera frames since the previous capture
  std::uint32_t capture_ms;      // 4: their duration
  std::uint32_t time;            // 8: the driver's tick count at the capture
  std::uint16_t camera_input;    // 12
  std::uint16_t shutter;         // 14
  std::uint16_t gain;            // 16
  double gain_effect;            // 18
  std::uint16_t black;           // 26
  std::uint16_t zoom_index;      // 28
  std::uint16_t x, board_row;    // 30, 32
  std::uint16_t width, height;   // 34, 36
  std::uint16_t resolution;      // 38
  std::uint16_t lens;            // 40
  std::uint16_t interlaced;      // 42
};

// One entry of the buffer table.
struct BufferEntry {
  std::uint32_t buffer;     // 24: handle of the buffer's memory
  std::uint32_t header;     // 28: handle of its information block (0: none)
  std::uint32_t allocated;  // 40
  std::uint32_t length;     // 44
  std::uint16_t in_use;     // 48
};

struct Notification {
  std::uint32_t window;   // 0
  std::uint32_t message;  // 4
  std::uint32_t wparam;   // 8
  std::uint32_t lparam;   // 12
};

// The window handle of an identify request (offset 0); none for a packet of
// the wrong size.
std::optional<std::uint32_t> DecodeIdentify(std::span<const std::byte> in);
void EncodeIdentify(const IdentifyReply& reply, std::span<std::byte, kIdentifySize> out);
std::optional<CameraPacket> DecodeCamera(std::span<const std::byte> in);
// The special packet is only checked for its size: the simulated camera has
// no analogue interface to set.
bool CheckSpecial(std::span<const std::byte> in);
std::optional<CapturePacket> DecodeCapture(std::span<const std::byte> in);
std::optional<RunPacket> DecodeRun(std::span<const std::byte> in);
// A 4-byte value, or the 1-byte form the driver caller sends when it opens.
std::optional<std::uint32_t> DecodeValue(std::span<const std::byte> in, bool allow_one_byte);
void EncodeBufferMemory(const std::array<BufferEntry, 4>& entries, std::span<std::byte, kBufferMemorySize> out);
void EncodeCaptureInfo(const CaptureInfo& info, std::span<std::byte, kCaptureInfoSize> out);
void EncodeNotification(const Notification& n, std::span<std::byte, kNotificationSize> out);

}  // namespace sim
