// The results records of the display library: one result (`doubleStruct`,
// `intStruct`), the results of one frame (`ResultsStruct`) and the
// measurement region of a frame (`ApertureStruct`).
//
// A frame header holds both records byte for byte, so they are packed and
// their offsets fixed (in the comments, checked below). Values are in frame
// units: counts x 128 for energies, frame pixels for positions and widths,
// radians for angles, motor steps for table positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "components/display/results/result_text.h"

namespace components::display {

#pragma pack(push, 1)

struct doubleStruct {
  double Value = 0.0;       // 0: in frame units, from the computing stage
  double WorldValue = 0.0;  // 8: in world units
  ResultText Text;          // 16: the world value as text, with its unit
};

struct intStruct {
  std::int32_t Value = 0;       // 0
  std::int32_t WorldValue = 0;  // 4
  ResultText Text;              // 8
};

struct ResultsStruct {
  std::int32_t FrameNumber = 0;           // 0
  doubleStruct FrameTotal;                // 4: sum of all pixels
  doubleStruct ApertureTotal;             // 24: sum inside the measurement region
  doubleStruct ApertureFrac;              // 44: not computed
  doubleStruct Peak;                      // 64: largest pixel in the region
  doubleStruct PeakLocX;                  // 84
  doubleStruct PeakLocY;                  // 104
  doubleStruct Valley;                    // 124: smallest pixel in the region
  doubleStruct ValleyLocX;                // 144
  doubleStruct ValleyLocY;                // 164
  doubleStruct CentroidX;                 // 184: column
  doubleStruct CentroidY;                 // 204: row
  doubleStruct BeamWidthX;                // 224: first axis
  doubleStruct BeamWidthY;                // 244: second axis
  doubleStruct Diameter;                  // 264
  doubleStruct ZLocation;                 // 284: table position, motor steps
  intStruct WheelA;                       // 304: slot of filter wheel A
  doubleStruct FilterA;                   // 316: optical density of wheel A's filter
  intStruct WheelB;                       // 336
  doubleStruct FilterB;                   // 348
  doubleStruct Filter;                    // 368: combined optical density
  bool Circular;                          // 388: the beam counts as round; a reset keeps it
  doubleStruct Rotation;                  // 389: azimuth, radians
  doubleStruct Ellipticity;               // 409: smaller width / larger width
  doubleStruct Eccentricity;              // 429
  doubleStruct GaussCentroidX;            // 449
  doubleStruct GaussCentroidY;            // 469
  doubleStruct GaussWidthX;               // 489
  doubleStruct GaussWidthY;               // 509
  doubleStruct GaussHeight;               // 529
  doubleStruct GaussDeviation;            // 549
  doubleStruct GaussGoodness;             // 569
  doubleStruct EffectivePower;            // 589: top-hat figures from here to Max
  doubleStruct FractionalPower;           // 609
  doubleStruct CrossSectionalArea;        // 629: square pixels
  doubleStruct EffectiveIrradiationArea;  // 649: square pixels
  doubleStruct EffectiveAveragePower;     // 669
  doubleStruct FlatnessFactor;            // 689
  doubleStruct BeamUniformity;            // 709
  doubleStruct PlateauUniformity;         // 729
  doubleStruct EdgeSteepness;             // 749
  doubleStruct Min;                       // 769
  doubleStruct Max;                       // 789
  doubleStruct DivergenceX;               // 809: full angle, radians
  doubleStruct DivergenceY;               // 829
  doubleStruct BloomingTop;               // 849: mean of the streak at the top edge
  doubleStruct BloomingBottom;            // 869: and at the bottom edge

  // A new record: every result zero with an empty text, Circular false.
  ResultsStruct() : Circular(false) {}
  // Every result and FrameNumber back to zero and empty text; Circular stays.
  void Reset();
};

struct ApertureStruct {
  std::int32_t DrawShape = 0;  // 0: 0 ellipse, 1 rectangle
  double CenterXLoc = 0.0;     // 4: centre column, pixels
  double CenterYLoc = 0.0;     // 12: centre row, pixels
  double Major = 0.0;          // 20: full extent along the rotated x axis
  double Minor = 0.0;          // 28: full extent along the rotated y axis
  double Rotation = 0.0;       // 36: radians
};

#pragma pack(pop)

struct TDblPoint {
  double x = 0.0;
  double y = 0.0;
};

static_assert(sizeof(doubleStruct) == 20 && offsetof(doubleStruct, Text) == 16);
static_assert(sizeof(intStruct) == 12 && offsetof(intStruct, Text) == 8);
static_assert(sizeof(ApertureStruct) == 44 && offsetof(ApertureStruct, Rotation) == 36);
static_assert(offsetof(ApertureStruct, CenterXLoc) == 4 && offsetof(ApertureStruct, Minor) == 28);
// offsetof on a record with constructors is conditionally supported; GCC and
// Clang give the layout offsets of a standard-layout record like this one.
static_assert(std::is_standard_layout_v<ResultsStruct>);
static_assert(sizeof(ResultsStruct) == 889);
static_assert(offsetof(ResultsStruct, FrameTotal) == 4 && offsetof(ResultsStruct, ZLocation) == 284);
static_assert(offsetof(ResultsStruct, WheelA) == 304 && offsetof(ResultsStruct, FilterA) == 316);
static_assert(offsetof(ResultsStruct, WheelB) == 336 && offsetof(ResultsStruct, Filter) == 368);
static_assert(offsetof(ResultsStruct, Circular) == 388 && offsetof(ResultsStruct, Rotation) == 389);
static_assert(offsetof(ResultsStruct, GaussCentroidX) == 449 && offsetof(ResultsStruct, EffectivePower) == 589);
static_assert(offsetof(ResultsStruct, DivergenceX) == 809 && offsetof(ResultsStruct, BloomingBottom) == 869);

}  // namespace components::display
