// How the camera's light becomes the pixels of one capture buffer, as the
// board reads them: the capture window, sampled every 2^resolution sensor
// pixels, rows counted from the bottom of the sensor unless a lens inverts
// the image (the buffer then runs top-down), each pixel the beam's light for
// the exposure plus photon noise, the black level and read noise, rounded
// and held to the pixel depth. Pixels outside the sensor read 0.
//
// The per-row work is cheap where the beam is not: each row's Gaussian is
// walked outwards from its crest by multiplication alone and stops where it
// no longer adds light; noise comes from a fixed table of normal deviates
// indexed by a per-row generator, so a frame is the same for the same seed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/beam_model.h"

namespace sim {

struct CaptureGeometry {
  int width = 0;         // buffer columns
  int height = 0;        // buffer rows
  int first_column = 0;  // sensor column of buffer column 0
  int first_row = 0;     // board row of buffer row 0 (from the top with a lens, else from the bottom)
  int resolution = 0;    // sampling step 2^resolution sensor pixels
  bool lens = false;
};

struct Exposure {
  Spot spot;                  // the beam on the sensor
  double scale = 1.0;         // exposure × gain × transmission applied to the spot's light
  double gain = 1.0;          // the video gain factor (photon noise grows with it)
  double pedestal = 0.0;      // dark level, counts (may be negative: the dark is clipped)
  double read_noise = 0.0;    // counts, rms
  int max_value = 4095;       // saturation
  bool bytes = false;         // one byte per pixel (else 16-bit little-endian words)
  bool test_pattern = false;  // even columns give the sensor row, odd ones the column
  std::uint64_t seed = 1;     // this frame's noise
};

// Writes geometry.height rows of geometry.width pixels into `buffer`.
void RenderCapture(const CaptureGeometry& geometry, int sensor_width, int sensor_height, const Exposure& exposure,
                   std::byte* buffer);

}  // namespace sim
