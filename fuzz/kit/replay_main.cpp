// The main of a fuzz target built as a plain program (without libFuzzer): runs
// the target once on each file named, or on every file of each folder named,
// in name order, so the seed corpus and every kept finding replay under the
// normal build's sanitizers. `--make-seeds FOLDER` writes the target's seeds.
//
// Exit status: 0 when every input ran (a finding aborts), 2 when no input was
// found (a misspelt corpus path must not pass as an empty success).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/kit/fuzz_kit.h"

namespace {

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& path) {
  if (!std::filesystem::is_directory(path)) return {path};
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--make-seeds") {
    BeamFuzzMakeSeeds(argv[2]);
    return 0;
  }
  int ran = 0;
  for (int i = 1; i < argc; ++i) {
    for (const std::filesystem::path& file : InputsOf(argv[i])) {
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 2;
      }
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::fprintf(stderr, "%s\n", file.c_str());
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++ran;
    }
  }
  std::printf("%d inputs ran\n", ran);
  return ran > 0 ? 0 : 2;
}
