// The outside M2 client: the process-wide state of its registration with the
// main frame, and the layout of the shared block "M2Data%.2d" through which
// Morvane hands it settings, results, the frame and the pictures.
//
// The main frame owns the state; the M2 runs and the configuration object
// only ask whether a client is there (OutsideClientRegistered) before they
// offer it a frame. GUI thread only.
//
// Block layout (packed, little-endian): the M2 settings at 0x000, the last
// frame's results at 0x602, the M2 results at 0x802, the M2 statistics at
// 0x917, FrameInfoStruct at 0xE5B, the frame's pixel rows at 0xEBF, then the
// beam picture and, after a run update, the M2 plot picture (each a 40-byte
// bitmap header, 256 colours, 8-bit pixels).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "morvane/records/frame_header.h"
#include "morvane/records/results_records.h"
#include "morvane/records/settings_records.h"
#include "morvane/records/statistics_records.h"
#include "platform/win/kernel/windef.h"

namespace morvane {

struct OutsideClientState {
  HWND WindowThatWantsData = nullptr;  // the registered client's window
  HANDLE hMapSharedFile = nullptr;     // the block's mapping, from the first registration
  void* AddressOfSharedFile = nullptr;
  bool UnderAutomation = false;   // set at each registration, cleared by unregistering
  bool TrigLiveFrames = false;    // the client started live video: live frames are offered
  bool HoldingNewFrames = false;  // the client reads the block: offers write nothing
  bool StartPromised = false;     // the client's start was answered 0 and its run has not begun
};
OutsideClientState& OutsideClient();
// A client window is registered and its block exists.
bool OutsideClientRegistered();

inline constexpr const char* kClientBlockNameFormat = "M2Data%.2d";
inline constexpr std::size_t kClientBlockSize = 0x2810000;
inline constexpr std::size_t kBlockM2 = 0x000;
inline constexpr std::size_t kBlockResults = 0x602;
inline constexpr std::size_t kBlockM2Results = 0x802;
inline constexpr std::size_t kBlockStatistics = 0x917;
inline constexpr std::size_t kBlockFrameInfo = 0xE5B;
inline constexpr std::size_t kBlockPixels = 0xEBF;

#pragma pack(push, 1)
struct FrameInfoStruct {
  std::int32_t width;              // 0: pixels per row
  std::int32_t height;             // 4: rows
  std::int32_t size;               // 8: bytes of the pixel rows, width x height x 2
  std::int32_t PixelBits;          // 12
  std::int32_t PixelBitsFraction;  // 16
  double PitchX;                   // 20: PixelHScale x 2^CaptureResolution
  double PitchY;                   // 28
  std::uint64_t FileTime;          // 36: capture time as a file time, no time-zone change
  std::uint8_t Zero[56];           // 44
};
#pragma pack(pop)
static_assert(sizeof(FrameInfoStruct) == 100);
static_assert(offsetof(FrameInfoStruct, height) == 4 && offsetof(FrameInfoStruct, size) == 8);
static_assert(offsetof(FrameInfoStruct, PixelBits) == 12 && offsetof(FrameInfoStruct, PixelBitsFraction) == 16);
static_assert(offsetof(FrameInfoStruct, PitchX) == 20 && offsetof(FrameInfoStruct, PitchY) == 28);
static_assert(offsetof(FrameInfoStruct, FileTime) == 36 && offsetof(FrameInfoStruct, Zero) == 44);
static_assert(std::is_trivially_copyable_v<FrameInfoStruct>);

// The records sit back to back, each at the size the format gives it.
static_assert(kBlockResults == kBlockM2 + sizeof(M2Struct));
static_assert(kBlockM2Results == kBlockResults + sizeof(ResultsStruct));
static_assert(kBlockStatistics == kBlockM2Results + sizeof(M2ResultsStruct));
static_assert(kBlockFrameInfo == kBlockStatistics + sizeof(M2StatisticsStruct));
static_assert(kBlockPixels == kBlockFrameInfo + sizeof(FrameInfoStruct));

// FrameInfoStruct of a frame header.
FrameInfoStruct MakeFrameInfo(const ZEVHeader& header);

// Millimetres to table motor steps, raised to an even count.
std::int32_t MillimetresToSteps(double millimetres, std::int32_t stepsMM);

}  // namespace morvane
