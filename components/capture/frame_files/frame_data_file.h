// The frame data file family: the fourteen layouts' type codes, where their
// frames start and how large their records are, the detection of a file's
// type, the frame count, one stored header of any type, one frame read into
// a frame object, and the record of the one layout that is written (type 14,
// "f3.00": a 65,536-byte INI header block, then int32 pixels).
//
//   if (DetectFrameFileVersion(name) == kTypeF300) LoadFrame(&frame, name, 2);
//
// Every size is computed in 64 bits; a header with a negative size ends
// counting and loading with EFrameError 162. A type-14 frame of width or
// height 0 is its header block alone: the next frame follows it.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <string>

#include "components/display/frame/frame.h"
#include "components/display/frame/vcl_header.h"

namespace components::capture {

inline constexpr std::uint8_t kTypeM290 = 1, kTypeM300 = 2, kTypeM301 = 3, kTypeM400 = 4;
inline constexpr std::uint8_t kTypeV080 = 5, kTypeV100 = 6, kTypeV200 = 7, kTypeV250 = 8, kTypeV400 = 9;
inline constexpr std::uint8_t kTypeY290Image = 10, kTypeY290Ini = 11, kTypeH290Image = 12, kTypeH290Ini = 13;
inline constexpr std::uint8_t kTypeF300 = 14;

inline constexpr std::int64_t kSetupBlock = 65536;     // type 14's setup block and header block
inline constexpr std::int64_t kOldSetupBlock = 16384;  // types 10 to 13; also the older INI header blocks

std::int64_t FrameStart(std::uint8_t type);
std::int64_t HeaderBlockSize(std::uint8_t type);
int PixelBytes(std::uint8_t type);  // 4 for type 14, else 2
// A whole record of a W x H frame; saturates instead of overflowing.
std::int64_t RecordSize(std::uint8_t type, std::int32_t width, std::int32_t height);

// 0 when the file is not a frame data file or cannot be read.
std::uint8_t DetectFrameFileVersion(const std::string& file);
// 0 when the file does not exist or is not a frame data file; EFrameError
// 162 at a header with a negative size.
int CountFrames(const std::string& file);
// Zeroes `header`, then fills it from the stored header of that type at the
// stream's position. vcl::EReadError "Stream read error" when an INI header
// block is cut short by the end of the file.
void ReadFrameHeader(std::istream& in, std::uint8_t type, display::VCLHeader& header);

// Signed int16 pixels widened to int32: shifted left by |PixelBits| - 8,
// kept within 0 to 16.
int WideningShift(std::int32_t pixel_bits);
void WidenPixels(std::span<const std::uint8_t> stored, std::span<int> out, int shift);

// Frame n (from 1) of the file into `destination`, whose size must be the
// file frame's (a type-14 frame without pixels: its header only, into any
// frame that takes it). EFrameError 160 (size), 161 (type), 162 (no such
// frame, or a negative size), 165 (destination without block);
// vcl::EFOpenError when it cannot be opened.
void LoadFrame(display::TVCLFrame<int>* destination, const std::string& file, int n);

// The size message of EFrameError 160.
std::string FrameSizeMessage(std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y);

// One type-14 record: the header text padded with zero bytes to 65,536, then
// Height x Width int32 pixels. EFrameError 165 for a frame without block.
void WriteFrameRecord(std::ostream& out, const display::TVCLFrame<int>& frame);

}  // namespace components::capture
