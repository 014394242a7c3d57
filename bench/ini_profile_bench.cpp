#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/win/ini_document.h"
#include "platform/win/ini_profile.h"

namespace {

// A frame header: six sections of about 40 keys each, padded to 16,384 bytes.
std::string HeaderBlock() {
  winlayer::IniDocument document;
  for (const char* section : {"Header", "Camera", "Capture", "M\xB2", "ResultsQuant", "Aperture"}) {
    for (int key = 0; key < 40; ++key) {
      document.Set(section, "Key" + std::to_string(key), std::to_string(key * 12345.678));
    }
  }
  std::string block = document.Format();
  block.resize(16384, ' ');
  return block;
}

// Every frame record of a data file passes its header through here.
void BM_ParseAndReadHeaderBlock(benchmark::State& state) {
  const std::string block = HeaderBlock();
  for (auto _ : state) {
    const winlayer::IniDocument document = winlayer::IniDocument::Parse(block);
    benchmark::DoNotOptimize(document.Find("Aperture", "Key39"));
  }
}
BENCHMARK(BM_ParseAndReadHeaderBlock);

void BM_FormatHeaderBlock(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(HeaderBlock());
}
BENCHMARK(BM_FormatHeaderBlock);

// A configuration save writes a few hundred keys one by one, each rewriting
// the file atomically (with an fsync): this is its cost per key.
void BM_WriteOneKeyOfAConfigurationFile(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "ini-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string file = dir + "/zevm2.cfg";
  for (int key = 0; key < 300; ++key) {
    WritePrivateProfileString("Camera", ("Key" + std::to_string(key)).c_str(), "1", file.c_str());
  }
  int value = 0;
  for (auto _ : state) {
    WritePrivateProfileString("M\xB2", "ZFix", std::to_string(++value).c_str(), file.c_str());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteOneKeyOfAConfigurationFile);

}  // namespace
