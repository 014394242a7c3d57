/*
 * Parses the input as S-record text into a fixed-size buffer and fails if the returned count or a
 * write goes past its end.
 */
#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include "components/capture/driver/srecord.h"
#include "fuzz/kit/fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using components::capture::kSRecordBufferSize;
  // The parser's span covers only the first kSRecordBufferSize bytes; the 64 after it stay 0xEE
  // unless it overruns.
  std::array<std::uint8_t, kSRecordBufferSize + 64> bytes;
  bytes.fill(0xEE);
  std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
  const std::uint16_t n = components::capture::ParseSRecords(
      text, std::span<std::uint8_t, kSRecordBufferSize>(bytes.data(), kSRecordBufferSize));
  if (n > kSRecordBufferSize) fuzz_kit::Fail("a count past the buffer");
  for (std::size_t i = kSRecordBufferSize; i < bytes.size(); ++i) {
    if (bytes[i] != 0xEE) fuzz_kit::Fail("written past the buffer");
  }
  return 0;
}
