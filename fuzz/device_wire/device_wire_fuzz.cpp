// Input: one frame as it comes off the socket, read by the server and by the
// program. Whatever passes the checks must be consistent with its header.
#include <cstdint>
#include <cstring>
#include <span>

#include "fuzz/kit/fuzz_kit.h"
#include "platform/win/kernel/device_endpoint.h"
#include "platform/win/kernel/internal/device_wire.h"

namespace wire = winlayer::internal::device_wire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(wire::Header)) return 0;
  wire::Header header;
  std::memcpy(&header, data, sizeof header);
  const auto body = std::as_bytes(std::span(data + sizeof header, size - sizeof header));
  for (const wire::Side side : {wire::Side::kServer, wire::Side::kProgram}) {
    if (!wire::CheckHeader(header, side) || body.size() != header.length) continue;
    if (const auto open = wire::DecodeOpen(body)) {
      if (sizeof(wire::OpenBody) + open->remainder.size() != body.size()) fuzz_kit::Fail("an open body not whole");
    }
    if (const auto request = wire::DecodeRequest(body)) {
      if (request->input.size() != request->body.input_length || request->body.major > 2) {
        fuzz_kit::Fail("a request's input or major unchecked");
      }
      // The caller's output travels only where its transfer method says, and whole.
      const bool carried = winlayer::DeviceRequest::CarriesCallerOutput(
          static_cast<winlayer::DeviceRequest::Major>(request->body.major), request->body.code);
      if (request->output.size() != request->body.output_length) fuzz_kit::Fail("a request's output length unchecked");
      if (!carried && !request->output.empty()) fuzz_kit::Fail("output carried against the transfer method");
      if (carried && request->output.size() != request->body.output_size) fuzz_kit::Fail("output carried in part");
    }
    if (const auto completed = wire::DecodeCompleted(body)) {
      if (completed->output.size() > completed->body.information) fuzz_kit::Fail("a reply longer than it says");
    }
    (void)wire::DecodeMap(body);
    (void)wire::DecodeOpened(body);
    (void)wire::DecodeMapped(body);
  }
  return 0;
}
