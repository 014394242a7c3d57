#include "fuzz/kit/fuzz_kit.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzz_kit {

const std::filesystem::path& ScratchHome() {
  static const std::filesystem::path home = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "beam-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Fail("cannot make a scratch folder under $TMPDIR");
    ::setenv("WIN_LAYER_HOME", pattern.c_str(), 1);
    return std::filesystem::path(pattern);
  }();
  // Registered once the path is made, so that it runs before the path's own
  // destructor (exit runs both in the reverse order of their registration).
  static const bool removed_at_exit = std::atexit([] {
                                        std::error_code ignored;
                                        std::filesystem::remove_all(home, ignored);
                                      }) == 0;
  (void)removed_at_exit;
  return home;
}

void WriteSeed(const std::filesystem::path& folder, std::string_view name, std::string_view bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write seed " + std::string(name));
}

void Fail(std::string_view what) {
  std::fprintf(stderr, "fuzz finding: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace fuzz_kit
