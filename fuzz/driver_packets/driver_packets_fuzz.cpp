// Input: byte 0 picks the control code (one of the driver's, or the next four
// bytes as a raw code), bytes 1-2 the output size, the rest is the input.
// Every few inputs a camera frame passes, so a run set up by earlier inputs
// captures too.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "morvane/driver/vxd_packets.h"
#include "sim/frame_grabber.h"

namespace {

constexpr std::uint32_t kCodes[] = {
    sim::code::kIdentify, sim::code::kTest,     sim::code::kBuffers,       sim::code::kTicks,   sim::code::kCaptureOk,
    sim::code::kLoadFpga, sim::code::kCamera,   sim::code::kCameraSpecial, sim::code::kCapture, sim::code::kRunStop,
    sim::code::kShutDown, sim::code::kWatchdog, sim::code::kTtl,           sim::code::kRelease, sim::code::kWait,
};

sim::FrameGrabber& Board() {
  static const std::shared_ptr<sim::FrameGrabber> board = [] {
    sim::BenchSettings settings;
    settings.camera.width = 256;  // small frames: many inputs per second
    settings.camera.height = 256;
    auto b = sim::FrameGrabber::Make(settings, std::make_shared<sim::OpticalBench>(settings.bench));
    winlayer::DeviceFile file({});
    b->Create(file);
    return b;
  }();
  return *board;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::uint32_t code = kCodes[data[0] % std::size(kCodes)];
  std::size_t at = 3;
  if (data[0] >= 0xF0 && size >= 7) {
    std::memcpy(&code, data + 3, 4);
    at = 7;
  }
  const std::size_t out_size = (data[1] | data[2] << 8) % 1024;
  std::vector<std::byte> input(reinterpret_cast<const std::byte*>(data + at),
                               reinterpret_cast<const std::byte*>(data + size));
  auto file = std::make_shared<winlayer::DeviceFile>(winlayer::DeviceOpenInfo{});
  auto request = std::make_shared<winlayer::DeviceRequest>(winlayer::DeviceRequest::Major::kDeviceControl, code, 0,
                                                           std::move(input), out_size, file);
  sim::FrameGrabber& board = Board();
  board.Dispatch(request);
  if (!request->completed()) board.Cancel(request);  // a kept wait
  static std::uint64_t frame = 0;
  if (data[0] % 3 == 0) {
    ++frame;
    board.OnFrame(frame, frame * 33);
  }

  // The same bytes as replies the driver access reads.
  morvane::driver::IdentifyRecord record{};
  std::memcpy(record.data(), data, std::min(size, record.size()));
  (void)morvane::driver::ReadIdentity(record);
  std::array<std::byte, morvane::driver::kNotifySize> note{};
  std::memcpy(note.data(), data, std::min(size, note.size()));
  (void)morvane::driver::ReadNotification(note);
  std::array<std::byte, sizeof(tagBufferMemory)> table{};
  std::memcpy(table.data(), data, std::min(size, table.size()));
  (void)morvane::driver::ReadBufferMemory(table);
  return 0;
}
