// Input: byte 0 picks the record; the rest is its bytes.
#include <cstdint>
#include <cstring>
#include <span>

#include "components/shared/capture_records/capture_records.h"
#include "fuzz/kit/fuzz_kit.h"

namespace {

namespace cap = components::capture;

// N comes from the array's declared size, so the search stays inside the field; a field filled to
// its last byte with no NUL fails.
template <std::size_t N>
void CheckText(const char (&text)[N]) {
  if (std::memchr(text, '\0', N) == nullptr) fuzz_kit::Fail("a text without its end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no selector byte, and size - 1 below would wrap to a huge length.
  if (size == 0) return 0;
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      // A refused record yields no value and passes; only a decoded one is checked.
      if (const auto camera = cap::DecodeCamera(bytes)) {
        CheckText(camera->CameraName);
        CheckText(camera->CAMPath);
        CheckText(camera->CAMFile);
        // Bools read back as 0 or 1.
        const auto again = cap::EncodeCamera(*camera);
        // Encoding again exposes the stored byte, so a raw 2 that survived decoding fails here.
        if (std::to_integer<int>(again[601]) > 1) fuzz_kit::Fail("a bool of another value");
      }
      break;
    case 1:
      if (const auto special = cap::DecodeCameraSpecial(bytes)) {
        for (const auto& label : special->ShutterLabels) CheckText(label);
      }
      break;
    default:
      if (const auto capture = cap::DecodeCapture(bytes)) {
        CheckText(capture->PostFileName);
        const auto again = cap::EncodeCapture(*capture);
        if (std::to_integer<int>(again[428]) > 1) fuzz_kit::Fail("a bool of another value");
      }
      break;
  }
  return 0;
}
