/*
 * Reads a whole file into a string and writes one back, in binary mode so that line ends and zero
 * bytes stay as they are.
 */
#include "testing/file_bytes.h"

#include <fstream>
#include <iterator>

namespace testing_kit {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes, bool append) {
  std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_kit
