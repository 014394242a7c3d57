// Divergence of the beam in milliradians from its two widths: from the focal
// length of a focusing lens (method 0), or as the far-field full angle from the
// separation between the waist and the camera, less reference diameters
// (other methods). -1 marks a divergence that cannot be computed.
#pragma once

#include "morvane/records/results_records.h"
#include "morvane/records/settings_acquisition.h"
#include "morvane/records/settings_analysis.h"

namespace morvane {

// Metres in the pixel pitch's unit (CameraStruct::PixelUnits); 0 for an unknown
// unit.
double MetresToPixelUnits(int pixel_units);

// Sets results.Divergence from results.Quant.BeamWidth and (far field)
// results.Ellip.Rotation, with the camera's pixel pitch at the capture
// resolution (a frame pixel covers 2^resolution sensor pixels).
void Diverg(const CameraStruct& camera, int capture_resolution, const ComputationsStruct& comp, ResultsStruct& results);

}  // namespace morvane
