// The per-frame results record and the aperture record that every frame
// header holds. In memory the texts are owned strings; the header image of
// the frame data files keeps each record at fixed byte offsets, listed here
// and written by the header codec (vcl_header.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace components::display {

// One result: frame units, world units and the formatted world value.
// Image: Value at 0, WorldValue at 8, a 4-byte text slot at 16; 20 bytes.
struct doubleStruct {
  double Value = 0;
  double WorldValue = 0;
  std::string Text;
};

// One integer result. Image: Value at 0, WorldValue at 4, text slot at 8; 12 bytes.
struct intStruct {
  std::int32_t Value = 0;
  std::int32_t WorldValue = 0;
  std::string Text;
};

inline constexpr std::size_t kDoubleStructImageSize = 20;
inline constexpr std::size_t kIntStructImageSize = 12;

struct ResultsStruct {
  std::int32_t FrameNumber = 0;           // 0
  doubleStruct FrameTotal;                // 4
  doubleStruct ApertureTotal;             // 24
  doubleStruct ApertureFrac;              // 44
  doubleStruct Peak;                      // 64
  doubleStruct PeakLocX;                  // 84
  doubleStruct PeakLocY;                  // 104
  doubleStruct Valley;                    // 124
  doubleStruct ValleyLocX;                // 144
  doubleStruct ValleyLocY;                // 164
  doubleStruct CentroidX;                 // 184
  doubleStruct CentroidY;                 // 204
  doubleStruct BeamWidthX;                // 224
  doubleStruct BeamWidthY;                // 244
  doubleStruct Diameter;                  // 264
  doubleStruct ZLocation;                 // 284: table position, motor steps
  intStruct WheelA;                       // 304
  doubleStruct FilterA;                   // 316
  intStruct WheelB;                       // 336
  doubleStruct FilterB;                   // 348
  doubleStruct Filter;                    // 368
  bool Circular = false;                  // 388: the beam counts as round
  doubleStruct Rotation;                  // 389: azimuth angle, radians
  doubleStruct Ellipticity;               // 409
  doubleStruct Eccentricity;              // 429
  doubleStruct GaussCentroidX;            // 449
  doubleStruct GaussCentroidY;            // 469
  doubleStruct GaussWidthX;               // 489
  doubleStruct GaussWidthY;               // 509
  doubleStruct GaussHeight;               // 529
  doubleStruct GaussDeviation;            // 549
  doubleStruct GaussGoodness;             // 569
  doubleStruct EffectivePower;            // 589
  doubleStruct FractionalPower;           // 609
  doubleStruct CrossSectionalArea;        // 629
  doubleStruct EffectiveIrradiationArea;  // 649
  doubleStruct EffectiveAveragePower;     // 669
  doubleStruct FlatnessFactor;            // 689
  doubleStruct BeamUniformity;            // 709
  doubleStruct PlateauUniformity;         // 729
  doubleStruct EdgeSteepness;             // 749
  doubleStruct Min;                       // 769
  doubleStruct Max;                       // 789
  doubleStruct DivergenceX;               // 809
  doubleStruct DivergenceY;               // 829
  doubleStruct BloomingTop;               // 849
  doubleStruct BloomingBottom;            // 869
};

inline constexpr std::size_t kResultsImageSize = 889;
inline constexpr std::size_t kResultsFrameNumberOffset = 0;
inline constexpr std::size_t kResultsCircularOffset = 388;

// Where each result entry sits in the record's image, in record order.
struct DoubleEntry {
  doubleStruct ResultsStruct::*Member;
  std::size_t Offset;
  const char* Name;
};
struct IntEntry {
  intStruct ResultsStruct::*Member;
  std::size_t Offset;
  const char* Name;
};

inline constexpr std::array<IntEntry, 2> kIntEntries{{
    {&ResultsStruct::WheelA, 304, "WheelA"},
    {&ResultsStruct::WheelB, 336, "WheelB"},
}};

inline constexpr std::array<DoubleEntry, 43> kDoubleEntries{{
    {&ResultsStruct::FrameTotal, 4, "FrameTotal"},
    {&ResultsStruct::ApertureTotal, 24, "ApertureTotal"},
    {&ResultsStruct::ApertureFrac, 44, "ApertureFrac"},
    {&ResultsStruct::Peak, 64, "Peak"},
    {&ResultsStruct::PeakLocX, 84, "PeakLocX"},
    {&ResultsStruct::PeakLocY, 104, "PeakLocY"},
    {&ResultsStruct::Valley, 124, "Valley"},
    {&ResultsStruct::ValleyLocX, 144, "ValleyLocX"},
    {&ResultsStruct::ValleyLocY, 164, "ValleyLocY"},
    {&ResultsStruct::CentroidX, 184, "CentroidX"},
    {&ResultsStruct::CentroidY, 204, "CentroidY"},
    {&ResultsStruct::BeamWidthX, 224, "BeamWidthX"},
    {&ResultsStruct::BeamWidthY, 244, "BeamWidthY"},
    {&ResultsStruct::Diameter, 264, "Diameter"},
    {&ResultsStruct::ZLocation, 284, "ZLocation"},
    {&ResultsStruct::FilterA, 316, "FilterA"},
    {&ResultsStruct::FilterB, 348, "FilterB"},
    {&ResultsStruct::Filter, 368, "Filter"},
    {&ResultsStruct::Rotation, 389, "Rotation"},
    {&ResultsStruct::Ellipticity, 409, "Ellipticity"},
    {&ResultsStruct::Eccentricity, 429, "Eccentricity"},
    {&ResultsStruct::GaussCentroidX, 449, "GaussCentroidX"},
    {&ResultsStruct::GaussCentroidY, 469, "GaussCentroidY"},
    {&ResultsStruct::GaussWidthX, 489, "GaussWidthX"},
    {&ResultsStruct::GaussWidthY, 509, "GaussWidthY"},
    {&ResultsStruct::GaussHeight, 529, "GaussHeight"},
    {&ResultsStruct::GaussDeviation, 549, "GaussDeviation"},
    {&ResultsStruct::GaussGoodness, 569, "GaussGoodness"},
    {&ResultsStruct::EffectivePower, 589, "EffectivePower"},
    {&ResultsStruct::FractionalPower, 609, "FractionalPower"},
    {&ResultsStruct::CrossSectionalArea, 629, "CrossSectionalArea"},
    {&ResultsStruct::EffectiveIrradiationArea, 649, "EffectiveIrradiationArea"},
    {&ResultsStruct::EffectiveAveragePower, 669, "EffectiveAveragePower"},
    {&ResultsStruct::FlatnessFactor, 689, "FlatnessFactor"},
    {&ResultsStruct::BeamUniformity, 709, "BeamUniformity"},
    {&ResultsStruct::PlateauUniformity, 729, "PlateauUniformity"},
    {&ResultsStruct::EdgeSteepness, 749, "EdgeSteepness"},
    {&ResultsStruct::Min, 769, "Min"},
    {&ResultsStruct::Max, 789, "Max"},
    {&ResultsStruct::DivergenceX, 809, "DivergenceX"},
    {&ResultsStruct::DivergenceY, 829, "DivergenceY"},
    {&ResultsStruct::BloomingTop, 849, "BloomingTop"},
    {&ResultsStruct::BloomingBottom, 869, "BloomingBottom"},
}};

// The measurement region of a frame: full axis lengths and the angle of the
// major axis (radians). Image: DrawShape at 0, then the doubles from 4 on in
// this order; 44 bytes.
struct ApertureStruct {
  std::int32_t DrawShape = 0;  // draw_shape
  double CenterXLoc = 0;
  double CenterYLoc = 0;
  double Major = 0;
  double Minor = 0;
  double Rotation = 0;
};

inline constexpr std::size_t kApertureImageSize = 44;

#pragma pack(push, 1)
// A pair of figures, one per axis.
struct TDblPoint {
  double x = 0;
  double y = 0;
};

// The caustic fit's results of one run: the focused beam behind the lens as
// fitted, the laser in front of it, and the last frame's real-time figures.
struct M2ArtificialResults {
  TDblPoint WaistWidth;
  TDblPoint Divergence;
  TDblPoint WaistLocation;
  TDblPoint FocalBeamWidth;
  bool ComputeFocalWidth = false;  // the focal width comes from the fit
  TDblPoint Rayleigh;
};
struct M2LaserResults {
  TDblPoint WaistWidth;
  TDblPoint Divergence;
  TDblPoint WaistLocation;
  TDblPoint Rayleigh;
  TDblPoint M2;
  double Astigmatism = 0;
  double Asymmetry = 0;
};
struct M2ResultsStruct {
  M2ArtificialResults Artificial;
  M2LaserResults Laser;
  TDblPoint DivergenceRealTime;
  TDblPoint M2RealTime;
};

// One test of the laser monitor: limits and the allowed deviation from the
// reference frame, in percent.
struct MonitorTestStruct {
  bool UseMin = false;
  double Min = 0;
  bool UseMax = false;
  double Max = 0;
  bool UsePercent = false;
  double Percent = 0;
};

// An accumulation step's work record: the sums in extended precision.
struct LongStatStruct {
  long double Sum = 0;
  long double SumSqr = 0;
  double Mean = 0;
  double Dev = 0;
  double Min = 0;
  double Max = 0;
};
#pragma pack(pop)

static_assert(sizeof(M2ArtificialResults) == 81 && offsetof(M2ArtificialResults, ComputeFocalWidth) == 64 &&
              offsetof(M2ArtificialResults, Rayleigh) == 65);
static_assert(sizeof(M2LaserResults) == 96 && offsetof(M2LaserResults, Astigmatism) == 80);
static_assert(sizeof(M2ResultsStruct) == 209 && offsetof(M2ResultsStruct, Laser) == 81 &&
              offsetof(M2ResultsStruct, DivergenceRealTime) == 177 && offsetof(M2ResultsStruct, M2RealTime) == 193);
static_assert(sizeof(MonitorTestStruct) == 27 && offsetof(MonitorTestStruct, UseMax) == 9 &&
              offsetof(MonitorTestStruct, Percent) == 19);
static_assert(offsetof(LongStatStruct, Mean) == 2 * sizeof(long double) &&
              sizeof(LongStatStruct) == 2 * sizeof(long double) + 32);

// Running statistics of one quantity.
struct StatStruct {
  double Sum = 0;
  double SumSqr = 0;
  double Mean = 0;
  double Dev = 0;
  double Min = 0;
  double Max = 0;
};
struct PointStatStruct {
  StatStruct x;
  StatStruct y;
};
struct M2LaserStatistics {
  PointStatStruct WaistWidth;
  PointStatStruct Divergence;
  PointStatStruct WaistLocation;
  PointStatStruct Rayleigh;
  PointStatStruct M2;
  StatStruct Astigmatism;
  StatStruct Asymmetry;
};
struct M2ArtificialStatistics {
  PointStatStruct WaistWidth;
  PointStatStruct Divergence;
  PointStatStruct WaistLocation;
  PointStatStruct Rayleigh;
};
// The statistics of the caustic results over repeated runs.
struct M2StatisticsStruct {
  std::int32_t NumberRuns = 0;
  M2LaserStatistics Laser;
  M2ArtificialStatistics Artificial;
};

// Values of ApertureStruct::DrawShape.
namespace draw_shape {
inline constexpr std::int32_t kEllipse = 0;
inline constexpr std::int32_t kRectangle = 1;
}  // namespace draw_shape

}  // namespace components::display
