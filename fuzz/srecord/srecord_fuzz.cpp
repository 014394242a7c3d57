// An FPGA configuration file (S-record text), read under both rules for the
// lines of other kinds. Beyond the sanitizers it checks that no count or
// byte lands past the driver's 6000 bytes, and that a file taken when such
// lines are refused is taken alike when they are skipped.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "fuzz/kit/fuzz_kit.h"
#include "platform/grabber_wire/srecord.h"

namespace {

using grabber_wire::kLcaBufferSize;

// The buffer the driver takes, followed by bytes that must never change.
struct GuardedBuffer {
  std::array<std::uint8_t, kLcaBufferSize + 64> bytes;
  std::uint16_t count = 0;

  GuardedBuffer(std::string_view text, grabber_wire::OtherLines rule) {
    bytes.fill(0xEE);
    count =
        grabber_wire::ParseSRecords(text, std::span<std::uint8_t, kLcaBufferSize>(bytes.data(), kLcaBufferSize), rule);
    if (count > kLcaBufferSize) fuzz_kit::Fail("a count past the buffer");
    for (std::size_t i = kLcaBufferSize; i < bytes.size(); ++i) {
      if (bytes[i] != 0xEE) fuzz_kit::Fail("written past the buffer");
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const GuardedBuffer refusing(text, grabber_wire::OtherLines::kRefuse);
  const GuardedBuffer skipping(text, grabber_wire::OtherLines::kSkip);
  if (refusing.count > 0 &&
      (skipping.count != refusing.count ||
       !std::equal(refusing.bytes.begin(), refusing.bytes.begin() + refusing.count, skipping.bytes.begin()))) {
    fuzz_kit::Fail("a file taken with other lines refused reads otherwise with them skipped");
  }
  return 0;
}
