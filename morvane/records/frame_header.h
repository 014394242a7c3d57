// The header of one frame: the settings in force when it was taken, its
// energies, its M2 context, its quantitative results, the aperture and flags.
// Frames keep it in memory beside their pixels; frame files store it as INI
// text, never raw, so the layout below is the program's own (packed like the
// records it embeds, byte offsets in the comments).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "morvane/records/results_records.h"
#include "morvane/records/settings_records.h"

#pragma pack(push, 1)

struct tagDDate {
  std::uint32_t Year;   // 0
  std::uint32_t Day;    // 4
  std::uint32_t Month;  // 8
};

struct tagTTime {
  std::uint8_t ti_min;   // 0
  std::uint8_t ti_hour;  // 1
  std::uint8_t ti_hund;  // 2: hundredths of a second
  std::uint8_t ti_sec;   // 3
};

// The M2 part of a header, filled from the M2 and computations settings.
struct M2Header {
  char LaserModel[32];           // 0
  char SerialNumber[32];         // 32
  char Comment[32];              // 64
  double WaveLength;             // 96: nanometres
  double FocalLength;            // 104: motor steps
  std::int32_t M2Mode;           // 112: 0 manual, 1 automatic
  bool AfterLens;                // 116
  bool KDisplay;                 // 117
  double LaserLocation;          // 118: millimetres
  double Spacers;                // 126
  double ZLens;                  // 134: motor steps
  std::int32_t BeamWidthMethod;  // 142
  double ClipLow;                // 146: percent
  double ClipHigh;               // 154: percent
  double Multiplier;             // 162
};

struct ZEVHeader {
  char HeaderVersion[8];              // 0: "m4.00" for frames of this program
  tagDDate Date;                      // 8: capture date
  tagTTime Time;                      // 20: capture time
  CameraStruct Camera;                // 24: camera settings of the frame
  std::int32_t PixelBitsFraction;     // 626: 15 - |Camera.PixelBits|
  CameraSpecialStruct CameraSpecial;  // 630
  CaptureStruct Capture;              // 815: CaptureSize is the frame's width and height
  std::int32_t Interlaced;            // 1297
  double EnergyOfBeam;                // 1301
  double EnergyOfFrame;               // 1309
  std::int32_t EnergyUnits;           // 1317
  M2Header M2;                        // 1321
  ResultsStruct::QuantStruct Quant;   // 1491: the frame's quantitative results
  ApertureStruct Aperture;            // 1607
  std::int32_t Flags;                 // 1660: 1 demo frame, 2 comment, 4 generated comment, 8 at focal length
  std::int32_t AC;                    // 1664: calibration level kept with the frame
  std::int32_t RS;                    // 1668
  std::int32_t GC;                    // 1672
  char CommentLine[256];              // 1676
  bool Exclude;                       // 1932: excluded by the user
  std::int32_t FrameNumber;           // 1933: number in the frame store (not stored in files)
};

#pragma pack(pop)

static_assert(sizeof(tagDDate) == 12 && sizeof(tagTTime) == 4);
static_assert(sizeof(M2Header) == 170);
static_assert(offsetof(M2Header, AfterLens) == 116);
static_assert(offsetof(M2Header, Multiplier) == 162);
static_assert(sizeof(ZEVHeader) == 1937);
static_assert(std::is_trivially_copyable_v<ZEVHeader> && std::is_standard_layout_v<ZEVHeader>);
static_assert(offsetof(ZEVHeader, Camera) == 24);
static_assert(offsetof(ZEVHeader, CameraSpecial) == 630);
static_assert(offsetof(ZEVHeader, Capture) == 815);
static_assert(offsetof(ZEVHeader, M2) == 1321);
static_assert(offsetof(ZEVHeader, Quant) == 1491);
static_assert(offsetof(ZEVHeader, Aperture) == 1607);
static_assert(offsetof(ZEVHeader, Flags) == 1660);
static_assert(offsetof(ZEVHeader, CommentLine) == 1676);
static_assert(offsetof(ZEVHeader, FrameNumber) == 1933);
