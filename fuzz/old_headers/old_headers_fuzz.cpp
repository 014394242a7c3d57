// The binary frame headers of earlier releases (2.90, 3.00, 3.01, 3.02),
// decoded and converted into the current header.
//
// Input: the version (1 byte), then the header area (up to 2,048 bytes; the
// rest reads as zeros). Beyond the sanitizers it checks that the converted
// header is a fixed point of the header block's text form, as a frame loaded
// from such a file and saved again would be.
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/kit/fuzz_input.h"
#include "fuzz/kit/fuzz_kit.h"
#include "fuzz/morvane_kit/header_checks.h"
#include "morvane/frame_files/old_frame_headers.h"

namespace {

template <class Old>
void Convert(std::span<const std::uint8_t> area) {
  Old old{};
  std::memcpy(old.bytes, area.data(), std::min(area.size(), sizeof old.bytes));
  auto header = std::make_unique<ZEVHeader>();
  ConvertOldHeader(header.get(), &old);
  fuzz_kit::CheckHeaderReadsBack(*header);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::FuzzInput in(data, size);
  const std::uint8_t version = in.Take<std::uint8_t>();
  const std::span<const std::uint8_t> area = in.TakeBytes(kOldHeaderArea);
  switch (version % 4) {
    case 0:
      Convert<ZEVFileHeader290>(area);
      break;
    case 1:
      Convert<ZEVFileHeader300>(area);
      break;
    case 2:
      Convert<ZEVFileHeader301>(area);
      break;
    default:
      Convert<ZEVFileHeader302>(area);
      break;
  }
  return 0;
}

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  const char* kVersions[] = {"m2.90", "m3.00", "m3.01", "m3.02"};
  for (int v = 0; v < 4; ++v) {
    std::string area(kOldHeaderArea, '\0');
    area.replace(0, 5, kVersions[v]);
    fuzz_kit::WriteSeed(folder, std::string("zeros-") + kVersions[v], std::string(1, static_cast<char>(v)) + area);
  }
}
