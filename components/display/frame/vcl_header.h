// VCLHeader: the header of every frame of the component libraries. In memory
// its result texts are owned strings; frame data files keep the header as a
// 2,096-byte little-endian image at fixed offsets, which SaveHeaderImage and
// LoadHeaderImage write and read member by member.
//
//   VCLHeaderImage image = SaveHeaderImage(*frame.GetHeader());
//   VCLHeader header = LoadHeaderImage(image);  // texts come back empty
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "components/display/frame/results_records.h"

namespace components::display {

// Flags bits.
inline constexpr std::int32_t kFlagFocal = 0x08;     // taken at the focal length
inline constexpr std::int32_t kFlagComplete = 0x10;  // the frame holds a valid image
inline constexpr std::int32_t kFlagConsoleStatus = 0x20;
inline constexpr std::int32_t kFlagIBP = 0x100;  // taken while the console's IBP state was on

inline constexpr char kFrameVersion[] = "f3.00";

struct VCLHeader {
  char Version[8] = {};                // 0: "f3.00"
  double DateTime = 0;                 // 8: days since 30 December 1899
  std::int32_t Height = 0;             // 16
  std::int32_t Width = 0;              // 20
  std::int32_t PixelBits = 0;          // 24: negative for frames of the camera console
  std::int32_t CaptureResolution = 0;  // 28
  double PixelHScale = 0;              // 32
  double PixelVScale = 0;              // 40
  std::int32_t Interlaced = 0;         // 48
  ResultsStruct Results;               // 52
  std::int32_t FlagPass = 0;           // 941
  std::int32_t FlagFail = 0;           // 945
  std::int32_t FlagFrameTotal = 0;     // 949
  std::int32_t FlagBeamWidthX = 0;     // 953
  std::int32_t FlagBeamWidthY = 0;     // 957
  std::int32_t FlagDivergenceX = 0;    // 961
  std::int32_t FlagDivergenceY = 0;    // 965
  std::int32_t FlagEffectiveArea = 0;  // 969
  ApertureStruct Aperture;             // 973
  char Notes[1024] = {};               // 1017: NUL-terminated comment text
  std::int32_t Flags = 0;              // 2044
  std::int32_t AC = 0;                 // 2048
  std::int32_t RS = 0;                 // 2052
  double Mean = 0;                     // 2056
  double Deviation = 0;                // 2064
  bool Exclude = false;                // 2072
  std::int32_t StoreNumber = 0;        // 2076: number in the capture component's frame store
  std::int32_t CameraInput = 0;        // 2080
  char VersionCopy[8] = {};            // 2084: filled by the capture component
};

inline constexpr std::size_t kVCLHeaderSize = 2096;
inline constexpr std::size_t kHeaderResultsOffset = 52;

using VCLHeaderImage = std::array<std::uint8_t, kVCLHeaderSize>;

// The image of a header; padding, the text slots and the unused tail are zero.
VCLHeaderImage SaveHeaderImage(const VCLHeader& header);
// A header from an image: every text empty, Version and Notes cut at their
// last byte so they always end.
VCLHeader LoadHeaderImage(std::span<const std::uint8_t, kVCLHeaderSize> image);

}  // namespace components::display
