#include <array>
#include <cstdint>
#include <string_view>

#include "fuzz/kit/fuzz_kit.h"
#include "morvane/driver/srecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using morvane::driver::kLcaBufferSize;
  std::array<std::uint8_t, kLcaBufferSize + 64> bytes;
  bytes.fill(0xEE);
  const std::uint16_t n =
      morvane::driver::ParseSRecords(std::string_view(reinterpret_cast<const char*>(data), size),
                                     std::span<std::uint8_t, kLcaBufferSize>(bytes.data(), kLcaBufferSize));
  if (n > kLcaBufferSize) fuzz_kit::Fail("a count past the buffer");
  for (std::size_t i = kLcaBufferSize; i < bytes.size(); ++i) {
    if (bytes[i] != 0xEE) fuzz_kit::Fail("written past the buffer");
  }
  return 0;
}
