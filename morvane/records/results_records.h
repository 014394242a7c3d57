// Results records: the results of one frame (`ResultsStruct`), its histogram
// (`HistStruct`) and the results of an M2 run (`M2ResultsStruct`).
//
// The computations fill them; frame headers hold a `QuantStruct`, and the
// records travel whole into the shared memory of an outside M2 client, so the
// layouts are fixed: packed, 32-bit little-endian integers, one-byte bools,
// 64-bit doubles, a `TDblPoint` as two doubles (x, then y). Byte offsets are in
// the comments and checked below. Positions are frame pixels (x column, y row,
// from the frame's first pixel); counts are pixel values / 2^PixelBitsFraction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "morvane/lib/dblgeom.h"

#pragma pack(push, 1)

struct ResultsStruct {
  struct QuantStruct {
    double FrameTotal;     // 0: sum of all pixels of the frame, counts
    double ApertureTotal;  // 8: sum of the aperture's pixels, counts
    double ApertureFrac;   // 16: fraction 0..1 of the total in the aperture (or above the clip level)
    double Peak;           // 24: highest pixel of the aperture, counts
    double Valley;         // 32: lowest pixel of the aperture, counts
    TDblPoint PeakLoc;     // 40: position of the peak pixel
    TDblPoint Centroid;    // 56: centroid
    TDblPoint BeamWidth;   // 72: the two widths of the chosen method, frame pixels
    double Diameter;       // 88: mean of the two widths, frame pixels
    double ZLocation;      // 96: table position at the computation, motor steps
    std::int32_t WheelA;   // 104: filter wheel A position (filled in by the M2 runs)
    std::int32_t WheelB;   // 108: filter wheel B position (filled in by the M2 runs)
    std::int32_t Zone;     // 112: zone of the M2 run (filled in by the M2 runs)
  };

  struct EllipStruct {
    double Rotation;   // 0: angle of the major axis, degrees counter-clockwise on screen
    double Roundness;  // 8: smaller width / larger width, 0..1
  };

  // The fit of the whole beam and the fits along its major and minor axes, laid
  // out alike.
  struct GaussStruct {
    struct Whole {
      TDblPoint Centroid;  // 0: fitted centre
      TDblPoint Width;     // 16: 1/e^2 diameters, frame pixels
      double Height;       // 32: fitted peak, counts
      double Correlation;  // 40: correlation of fit and frame
      double Deviation;    // 48: deviation from the fit
    } Whole;               // 0
    struct Major {
      TDblPoint Centroid;  // 0
      TDblPoint Width;     // 16
      double Height;       // 32
      double Correlation;  // 40
      double Deviation;    // 48
    } Major;               // 56
    struct Minor {
      TDblPoint Centroid;  // 0
      TDblPoint Width;     // 16
      double Height;       // 32
      double Correlation;  // 40
      double Deviation;    // 48
    } Minor;               // 112
  };

  // Top-hat analysis of the whole beam and along its major and minor axes, laid
  // out alike.
  struct TophatStruct {
    struct WholeStruct {
      double Mean;               // 0
      double StdDev;             // 8
      double SDMean;             // 16: standard deviation of the mean, fraction
      double Min;                // 24
      double Max;                // 32
      double EffectiveArea;      // 40: square frame pixels
      double EffectiveDiameter;  // 48: frame pixels
      double Factor;             // 56
    };
    struct MajorStruct {
      double Mean;               // 0
      double StdDev;             // 8
      double SDMean;             // 16
      double Min;                // 24
      double Max;                // 32
      double EffectiveArea;      // 40
      double EffectiveDiameter;  // 48
      double Factor;             // 56
    };
    struct MinorStruct {
      double Mean;               // 0
      double StdDev;             // 8
      double SDMean;             // 16
      double Min;                // 24
      double Max;                // 32
      double EffectiveArea;      // 40
      double EffectiveDiameter;  // 48
      double Factor;             // 56
    };
    WholeStruct Whole;  // 0
    MajorStruct Major;  // 64
    MinorStruct Minor;  // 128
  };

  std::int32_t FrameNumber;  // 0: frame measured
  QuantStruct Quant;         // 4: quantitative results
  EllipStruct Ellip;         // 120: ellipse angle and roundness
  GaussStruct Gauss;         // 136: Gaussian fit
  TophatStruct Tophat;       // 304: top-hat analysis
  TDblPoint Divergence;      // 496: divergence of the two widths, mrad; -1 when not computable
};

struct M2ResultsStruct {
  // The fit of the beam measured behind the lens.
  struct ArtificialResultStruct {
    std::int32_t NumberOfFrames;  // 0
    TDblPoint WaistWidth;         // 4
    TDblPoint Divergence;         // 20
    TDblPoint WaistLocation;      // 36
    TDblPoint FocalBeamWidth;     // 52
    bool ComputeFocalWidth;       // 68
    TDblPoint Rayleigh;           // 69
    TDblPoint M2;                 // 85
    TDblPoint BPP;                // 101
    double Astigmatism;           // 117
    double Asymmetry;             // 125
  };
  // The properties of the laser's own beam derived from that fit.
  struct LaserPropertyStruct {
    TDblPoint WaistWidth;     // 0
    TDblPoint Divergence;     // 16
    TDblPoint WaistLocation;  // 32
    TDblPoint Rayleigh;       // 48
    TDblPoint M2;             // 64
    TDblPoint BPP;            // 80
    double Astigmatism;       // 96
    double Asymmetry;         // 104
  };

  ArtificialResultStruct Artificial;  // 0
  LaserPropertyStruct Laser;          // 133
  TDblPoint DivergenceRealTime;       // 245: divergence from the latest single frame
  TDblPoint M2RealTime;               // 261: M2 from the latest single frame
};

struct HistStruct {
  double Min;                     // 0
  double Max;                     // 8
  double BarMax;                  // 16
  double BarMin;                  // 24
  std::int32_t Delta;             // 32
  std::int32_t NumberOfBuckets;   // 36
  std::int32_t HistArray[65536];  // 40
};

#pragma pack(pop)

// The layout is a file and memory format.
static_assert(sizeof(ResultsStruct::QuantStruct) == 116);
static_assert(offsetof(ResultsStruct::QuantStruct, PeakLoc) == 40);
static_assert(offsetof(ResultsStruct::QuantStruct, Centroid) == 56);
static_assert(offsetof(ResultsStruct::QuantStruct, BeamWidth) == 72);
static_assert(offsetof(ResultsStruct::QuantStruct, Diameter) == 88);
static_assert(offsetof(ResultsStruct::QuantStruct, ZLocation) == 96);
static_assert(offsetof(ResultsStruct::QuantStruct, WheelA) == 104);
static_assert(offsetof(ResultsStruct::QuantStruct, Zone) == 112);
static_assert(sizeof(ResultsStruct::EllipStruct) == 16);
static_assert(sizeof(ResultsStruct::GaussStruct) == 168);
static_assert(sizeof(struct ResultsStruct::GaussStruct::Whole) == 56);
static_assert(offsetof(ResultsStruct::GaussStruct, Major) == 56);
static_assert(offsetof(ResultsStruct::GaussStruct, Minor) == 112);
static_assert(offsetof(struct ResultsStruct::GaussStruct::Minor, Deviation) == 48);
static_assert(sizeof(ResultsStruct::TophatStruct) == 192);
static_assert(sizeof(ResultsStruct::TophatStruct::WholeStruct) == 64);
static_assert(offsetof(ResultsStruct::TophatStruct, Major) == 64);
static_assert(offsetof(ResultsStruct::TophatStruct, Minor) == 128);
static_assert(offsetof(ResultsStruct::TophatStruct::MinorStruct, Factor) == 56);
static_assert(sizeof(ResultsStruct) == 512);
static_assert(offsetof(ResultsStruct, Quant) == 4);
static_assert(offsetof(ResultsStruct, Ellip) == 120);
static_assert(offsetof(ResultsStruct, Gauss) == 136);
static_assert(offsetof(ResultsStruct, Tophat) == 304);
static_assert(offsetof(ResultsStruct, Divergence) == 496);
static_assert(sizeof(M2ResultsStruct::ArtificialResultStruct) == 133);
static_assert(offsetof(M2ResultsStruct::ArtificialResultStruct, ComputeFocalWidth) == 68);
static_assert(offsetof(M2ResultsStruct::ArtificialResultStruct, Rayleigh) == 69);
static_assert(offsetof(M2ResultsStruct::ArtificialResultStruct, Astigmatism) == 117);
static_assert(offsetof(M2ResultsStruct::ArtificialResultStruct, Asymmetry) == 125);
static_assert(sizeof(M2ResultsStruct::LaserPropertyStruct) == 112);
static_assert(offsetof(M2ResultsStruct::LaserPropertyStruct, Astigmatism) == 96);
static_assert(sizeof(M2ResultsStruct) == 277);
static_assert(offsetof(M2ResultsStruct, Laser) == 133);
static_assert(offsetof(M2ResultsStruct, DivergenceRealTime) == 245);
static_assert(offsetof(M2ResultsStruct, M2RealTime) == 261);
static_assert(sizeof(HistStruct) == 262184);
static_assert(offsetof(HistStruct, Delta) == 32);
static_assert(offsetof(HistStruct, HistArray) == 40);
static_assert(std::is_trivially_copyable_v<ResultsStruct> && std::is_standard_layout_v<ResultsStruct>);
static_assert(std::is_trivially_copyable_v<M2ResultsStruct> && std::is_standard_layout_v<M2ResultsStruct>);
static_assert(std::is_trivially_copyable_v<HistStruct> && std::is_standard_layout_v<HistStruct>);
