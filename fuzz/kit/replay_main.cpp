// The main of a fuzz target built as a plain program (without libFuzzer): runs
// the target once on each file named, or on every file of each folder named,
// in name order, so the seed corpus and every kept finding replay under the
// normal build's sanitizers. A target that finds a fault stops the run
// (sanitizer or abort).
//
// With --random N (and --seed S, default 1) it then runs N more inputs, each
// made from one of the files by a few random edits of the kinds that find
// length bugs (bit flips, edge values, inserted, deleted and cut bytes): a
// bounded, repeatable random test for CI. `--make-seeds FOLDER` writes the
// target's seed corpus, when it has a generator (BeamFuzzMakeSeeds).
//
// Exit status: 0 when every input ran, 1 when none was found or one could not
// be read (a misspelt corpus path must not pass as an empty success).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/kit/fuzz_kit.h"

// Defined by the targets that generate their seeds.
__attribute__((weak)) void BeamFuzzMakeSeeds(const std::filesystem::path& folder);

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Mutate(Bytes input, std::mt19937& random) {
  static constexpr std::uint8_t kEdges[] = {0, 1, 2, 7, 9, 0x7F, 0x80, 0xFF};
  const int edits = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < edits; ++i) {
    const std::size_t at = input.empty() ? 0 : random() % input.size();
    switch (random() % 6) {
      case 0:
        if (!input.empty()) input[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        break;
      case 1:
        if (!input.empty()) input[at] = kEdges[random() % std::size(kEdges)];
        break;
      case 2:
        if (!input.empty()) input[at] = static_cast<std::uint8_t>(random());
        break;
      case 3:
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random()));
        break;
      case 4:
        if (!input.empty()) input.erase(input.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      default:
        input.resize(at);
        break;
    }
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--make-seeds") {
    if (!BeamFuzzMakeSeeds) {
      std::fprintf(stderr, "this target's seeds are written by hand\n");
      return 1;
    }
    BeamFuzzMakeSeeds(argv[2]);
    return 0;
  }
  long random_runs = 0;
  unsigned seed = 1;
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--random" && i + 1 < argc) {
      random_runs = std::strtol(argv[++i], nullptr, 10);
      continue;
    }
    if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
      continue;
    }
    const std::filesystem::path path = argv[i];
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
      }
    } else {
      inputs.push_back(path);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  std::vector<Bytes> corpus;
  for (const auto& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", input.c_str());
      return 1;
    }
    corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Named first, so that a finding's output says which input it was.
    std::fprintf(stderr, "%s\n", input.c_str());
    LLVMFuzzerTestOneInput(corpus.back().data(), corpus.back().size());
  }
  std::mt19937 random(seed);
  for (long i = 0; i < random_runs && !corpus.empty(); ++i) {
    const Bytes input = Mutate(corpus[random() % corpus.size()], random);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%zu inputs ran, and %ld random ones\n", inputs.size(), corpus.empty() ? 0 : random_runs);
  return inputs.empty() ? 1 : 0;
}
