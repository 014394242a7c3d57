// The oldest data files, the letter format: 8-bit frames whose file begins
// with the letter 'A', 'B' or 'C'. Each record is a 200-byte text header
// followed by width x height one-byte pixels. The program does not load their
// frames; the data-file checks read their header and count their records.
//
// The header text begins with comma-separated fields:
//
//   letter, width, height, camera index, hex, hex, pixel scale, int,
//   beam energy, frame energy, energy units
//
// (as "%*c,%*d,%*d,%d,%*lx,%*lx,%lf,%d,%lf,%d,%d"). The camera index 1..14
// names a camera file and a built-in camera for when that file cannot be
// read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "morvane/records/settings_records.h"

namespace morvane {

inline constexpr std::size_t kLetterHeaderSize = 200;

// The fields of a letter-format header. Parsing stops at the first field
// that does not match; that field and all after it stay 0.
struct LetterHeader {
  char letter = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t camera_index = 0;
  double pixel_scale = 0;
  double beam_energy = 0;
  std::int32_t frame_energy = 0;
  std::int32_t energy_units = 0;
};

// True when a file that begins with this byte is a letter-format file.
inline bool IsLetterFormat(unsigned char first) { return first == 'A' || first == 'B' || first == 'C'; }

// Reads the header from the first `size` bytes of a file; the bytes need not
// hold a terminator. Numbers that do not fit their field, and non-finite
// numbers, end the parse.
LetterHeader ParseLetterHeader(const char* bytes, std::size_t size);

// The camera file of a camera index ("~tm-745.cam"); null outside 1..14.
const char* LetterCameraFile(int camera_index);

// The built-in camera and camera-special records of a camera index 1..14;
// false outside that range.
bool LetterBuiltInCamera(int camera_index, CameraStruct& camera, CameraSpecialStruct& special);

}  // namespace morvane
