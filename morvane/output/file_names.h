// The names of the export files: the format codes with their extensions, and
// MakeFileName, which derives one file's path from the base path of the
// settings. Names are built in a string; a name longer than the platform takes
// is refused rather than cut.
//
//   MakeFileName("C:\\data\\beam.txt", kExportCMA, 12, true)   // "C:\\data\\beam000012.cma"
//   MakeFileName("C:\\data\\beam.txt", kExportBMP, -1, true)   // "C:\\data\\beam Plot.bmp"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvane::output {

// The format codes of the export settings and of export logging.
inline constexpr int kExportBMP = 1;
inline constexpr int kExportFROG = 2;
inline constexpr int kExportCMA = 4;
inline constexpr int kExportSPC = 8;
inline constexpr int kExportCUR = 16;
inline constexpr int kExportSUM = 32;

// The longest path the platform opens, in bytes without the terminator.
inline constexpr std::size_t kMaxPathLength = 4095;

// The extension of a format code with its point; empty for any other code.
std::string_view FormatExtension(int format);

// With `multi` the index goes behind the name as at least six digits (" Plot"
// for a negative index); the format's extension replaces the path's own.
std::string MakeFileName(std::string_view path, int format, int index, bool multi);

// True when `path` is longer than the platform takes.
inline bool PathTooLong(std::string_view path) { return path.size() > kMaxPathLength; }

}  // namespace morvane::output
