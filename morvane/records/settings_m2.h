// The settings record of the M2 measurement: laser, scan along the beam axis on
// the motorised table, motors, and the two neutral-density filter wheels.
//
// Positions and distances along the axis are integers in motor steps of the
// table; they are shown and typed in millimetres, steps / StepsMM.
// `LaserLocation` is in millimetres. Neutral densities are optical density x 100;
// 9900 and above is an opaque slot, 10000 and above in wheel A the shutter.
//
// Packed binary records with the same rules as settings_acquisition.h; byte
// offsets in the comments, checked below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#pragma pack(push, 1)

// One combination of the two filter wheels.
struct NDCombined {
  std::int32_t WheelA;   // 0: position of wheel A (0..7)
  std::int32_t WheelB;   // 4: position of wheel B (0..7)
  std::int32_t NDValue;  // 8: combined optical density x 100
  double Transmission;   // 12: 10^(-NDValue / 100)
};

struct M2Struct {
  char LaserModel[32];                  // 0: laser model
  char SerialNumber[32];                // 32: laser serial number
  char Comment[32];                     // 64: comment
  double WaveLength;                    // 96: wavelength, nanometres
  std::int32_t FocalLength;             // 104: focal length of the measurement lens, steps
  double LaserLocation;                 // 108: location of the laser on the axis, millimetres
  std::int32_t ZStart;                  // 116: first table position of the scan, steps
  std::int32_t ZStop;                   // 120: last table position of the scan, steps
  std::int32_t ZStep;                   // 124: step between positions, steps
  std::int32_t ZLocation;               // 128: current table position, steps
  std::int32_t ZFix;                    // 132: fixed distance of the bench, steps
  std::int32_t ZLens;                   // 136: lens distance, steps
  std::int32_t ZCam;                    // 140: camera distance, steps
  std::int32_t ZCal;                    // 144: far limit of the table; ZFix + ZLens + ZCam after a store
  std::int32_t ZMin;                    // 148: near limit found by the motor initialisation, steps
  std::int32_t M2Mode;                  // 152: measurement mode: 0 manual, 1 automatic
  bool RealTime;                        // 156: real-time fit during the run
  bool LiveVideo;                       // 157: live video during the run
  bool AfterLens;                       // 158: measured after the lens
  bool KDisplay;                        // 159: show K = 1/M2
  std::int32_t OutlierRemove;           // 160: outlier removal setting of the fit
  std::int32_t FittedDivergence;        // 164: divergence from the fit setting
  bool Statistics;                      // 168: repeated runs with statistics
  std::int32_t NumberOfRuns;            // 169: number of runs
  bool CameraImagerBoundaryConstraint;  // 173: constrain the fit by the imager boundary
  std::int32_t StepsMM;                 // 174: table motor steps per millimetre
  std::int32_t StepRate;                // 178: table motor step rate
  std::int32_t StepsIndex;              // 182: filter-wheel motor steps per wheel position
  std::int32_t HomeOffset;              // 186: home offset of the table, steps
  std::int32_t NDTable[2][8];           // 190: density x 100 per wheel (A, B) and position
  std::int32_t NDIndex;                 // 254: selected entry of NDList, -1 none
  NDCombined NDList[64];                // 258: the 64 wheel combinations, highest transmission first
};

#pragma pack(pop)

// The layout is a file and memory format.
static_assert(sizeof(NDCombined) == 20);
static_assert(std::is_trivially_copyable_v<NDCombined> && std::is_standard_layout_v<NDCombined>);
static_assert(offsetof(NDCombined, WheelB) == 4);
static_assert(offsetof(NDCombined, NDValue) == 8);
static_assert(offsetof(NDCombined, Transmission) == 12);
static_assert(sizeof(M2Struct) == 1538);
static_assert(std::is_trivially_copyable_v<M2Struct> && std::is_standard_layout_v<M2Struct>);
static_assert(offsetof(M2Struct, SerialNumber) == 32);
static_assert(offsetof(M2Struct, Comment) == 64);
static_assert(offsetof(M2Struct, WaveLength) == 96);
static_assert(offsetof(M2Struct, FocalLength) == 104);
static_assert(offsetof(M2Struct, LaserLocation) == 108);
static_assert(offsetof(M2Struct, ZStart) == 116);
static_assert(offsetof(M2Struct, ZStop) == 120);
static_assert(offsetof(M2Struct, ZStep) == 124);
static_assert(offsetof(M2Struct, ZLocation) == 128);
static_assert(offsetof(M2Struct, ZFix) == 132);
static_assert(offsetof(M2Struct, ZLens) == 136);
static_assert(offsetof(M2Struct, ZCam) == 140);
static_assert(offsetof(M2Struct, ZCal) == 144);
static_assert(offsetof(M2Struct, ZMin) == 148);
static_assert(offsetof(M2Struct, M2Mode) == 152);
static_assert(offsetof(M2Struct, RealTime) == 156);
static_assert(offsetof(M2Struct, LiveVideo) == 157);
static_assert(offsetof(M2Struct, AfterLens) == 158);
static_assert(offsetof(M2Struct, KDisplay) == 159);
static_assert(offsetof(M2Struct, OutlierRemove) == 160);
static_assert(offsetof(M2Struct, FittedDivergence) == 164);
static_assert(offsetof(M2Struct, Statistics) == 168);
static_assert(offsetof(M2Struct, NumberOfRuns) == 169);
static_assert(offsetof(M2Struct, CameraImagerBoundaryConstraint) == 173);
static_assert(offsetof(M2Struct, StepsMM) == 174);
static_assert(offsetof(M2Struct, StepRate) == 178);
static_assert(offsetof(M2Struct, StepsIndex) == 182);
static_assert(offsetof(M2Struct, HomeOffset) == 186);
static_assert(offsetof(M2Struct, NDTable) == 190);
static_assert(offsetof(M2Struct, NDTable[1][0]) == 222);  // wheel B, position 0
static_assert(offsetof(M2Struct, NDIndex) == 254);
static_assert(offsetof(M2Struct, NDList) == 258);

namespace morvane {

// Values of M2Struct::M2Mode.
namespace m2_mode {
inline constexpr std::int32_t kManual = 0;     // the user moves the camera and the filters
inline constexpr std::int32_t kAutomatic = 1;  // the motorised table and filter wheels
}  // namespace m2_mode

M2Struct DefaultM2Struct();

}  // namespace morvane
