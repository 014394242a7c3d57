// Runs the Kernova fuzz target without a fuzzing engine: over every file of
// the corpus folders and files given, and, with --random N, over N inputs made
// from them by random mutation with a fixed seed (--seed S), so CI runs a
// bounded, repeatable random test under the sanitizers.
//
//   fuzz_kernova corpus/                     the seed corpus
//   fuzz_kernova --random 500 --seed 1 corpus/
//
// Each input gets the state of a fresh layer home (a private temporary folder).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

std::vector<Input> ReadCorpus(const std::vector<std::string>& paths) {
  std::vector<std::filesystem::path> files;
  for (const std::string& path : paths) {
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else {
      files.push_back(path);
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<Input> inputs;
  for (const auto& file : files) {
    std::ifstream stream(file, std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  }
  return inputs;
}

// A few random edits of the kinds that find length bugs.
Input Mutate(Input input, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < edits; ++i) {
    const std::size_t at = input.empty() ? 0 : random() % input.size();
    switch (random() % 6) {
      case 0:  // flip a bit
        if (!input.empty()) input[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        break;
      case 1: {  // a byte at an edge value
        static constexpr std::uint8_t kEdges[] = {0, 1, 2, 7, 9, 0x7F, 0x80, 0xFF};
        if (!input.empty()) input[at] = kEdges[random() % std::size(kEdges)];
        break;
      }
      case 2:  // any byte
        if (!input.empty()) input[at] = static_cast<std::uint8_t>(random());
        break;
      case 3:  // insert
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random()));
        break;
      case 4:  // delete
        if (!input.empty()) input.erase(input.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      case 5:  // cut
        input.resize(at);
        break;
    }
  }
  if (input.size() > 4096) input.resize(4096);
  return input;
}

class FreshHome {
 public:
  FreshHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kernova-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::exit(2);
    }
    path_ = pattern;
    ::setenv("WIN_LAYER_HOME", path_.c_str(), 1);
  }
  ~FreshHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

void Run(const Input& input) {
  FreshHome home;
  LLVMFuzzerTestOneInput(input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  long random_runs = 0;
  unsigned seed = 1;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--random" && i + 1 < argc) {
      random_runs = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      paths.push_back(arg);
    }
  }
  const std::vector<Input> corpus = ReadCorpus(paths);
  if (corpus.empty()) {
    std::fprintf(stderr, "fuzz_kernova: no inputs\n");
    return 2;
  }
  for (const Input& input : corpus) Run(input);
  std::mt19937 random(seed);
  for (long i = 0; i < random_runs; ++i) Run(Mutate(corpus[random() % corpus.size()], random));
  std::printf("%zu corpus inputs and %ld random inputs ran without a report\n", corpus.size(), random_runs);
  return 0;
}
