// The gamma curve of the camera settings as a look-up table over every 16-bit
// pixel value: an entry i (indexed -32768..32767 from the table's centre) is
// 32768 * (|i| / 32768)^(1 / gamma) with i's sign, truncated toward zero.
//
//   std::vector<std::int16_t> storage(65536);
//   FillGammaTable(storage.data() + 32768, camera.Gamma);
#pragma once

#include <cstdint>

namespace morvane::process {

// Entries in a gamma table, and the index of its centre.
inline constexpr int kGammaEntries = 65536;
inline constexpr int kGammaCentre = 32768;

// Fills the 65536 entries around `centre`. A gamma whose inverse is not a
// positive finite number (0, negative, NaN: a damaged settings file) gives the
// identity, as gamma 1 does.
void FillGammaTable(std::int16_t* centre, double gamma);

}  // namespace morvane::process
