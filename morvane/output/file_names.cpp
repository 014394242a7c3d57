/*
 * Derives export file paths as text only, without touching the disk: the path is cut into folder,
 * name and extension, an index may go behind the name, and the extension FormatExtension gives for
 * the format closes it.
 */
#include "morvane/output/file_names.h"

#include <cstdio>

namespace morvane::output {

std::string_view FormatExtension(int format) {
  switch (format) {
    case kExportBMP:
      return ".bmp";
    case kExportFROG:
      return ".frg";
    case kExportCMA:
      return ".cma";
    case kExportSPC:
      return ".spc";
    case kExportCUR:
      return ".cur";
    case kExportSUM:
      return ".sum";
    default:
      return {};
  }
}

std::string MakeFileName(std::string_view path, int format, int index, bool multi) {
  // Drive and folder stay as they are; only the last component changes.
  const std::size_t slash = path.find_last_of("\\/");
  // Without a separator a drive prefix still counts as the folder part, so "C:beam.txt" has its
  // name start at 2.
  const std::size_t start = slash == std::string_view::npos ? (path.size() >= 2 && path[1] == ':' ? 2 : 0) : slash + 1;
  std::string_view last = path.substr(start);
  const std::size_t dot = last.find_last_of('.');
  std::string_view name = dot == std::string_view::npos ? last : last.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : last.substr(dot);

  std::string result(path.substr(0, start));
  result.append(name);
  if (multi) {
    if (index >= 0) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%.6d", index);
      result.append(digits);
    } else {
      result.append(" Plot");
    }
  }
  const std::string_view own = FormatExtension(format);
  // An unknown format code yields no extension, and the path keeps its own.
  result.append(own.empty() ? extension : own);
  return result;
}

}  // namespace morvane::output
