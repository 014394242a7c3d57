// The console's frame into the pixel road.
//
// Input: bytes 0-3 and 4-7 a window's width and height (little-endian
// int32), byte 8 the row order (bit 0 lens, bits 1-2 interlacing) and
// bits 4-6 the captures averaged less one, the rest the console's frame
// mapping ("Heli3_1"; missing bytes read as zero). The console's frame and
// block are taken from the mapping as a frame event takes them; the window
// is set on a capture component in the console mode, which must refuse any
// but the console's own 124 x 124 with EFrameError 160 and keep its window;
// then the captures
// are processed as the idle handler does. The road is also driven straight
// with a frame of the window's size (where it has one), the door aside:
// it must read no further than the console's frame.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "components/capture/component/capture.h"
#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/processing/pixel_processing.h"
#include "components/capture/subscriber/console_blocks.h"
#include "fuzz/kit/fuzz_kit.h"
#include "platform/vcl/application.h"
#include "platform/vcl/exceptions.h"

namespace {

namespace cap = components::capture;
using components::display::TVCLFrame;

constexpr std::size_t kHead = 9;
constexpr long long kLargestFrame = 1024LL * 1024;  // the road is driven straight up to here

class RoadCapture : public cap::TCapture {
 public:
  using TCapture::TCapture;
  void MakeGammaLUT(int) override {
    if (built_) return;
    cap::BuildGammaLUT(GammaLUT, 15, 1.0);
    built_ = true;
  }

 private:
  bool built_ = false;
};

struct Host {
  vcl::TApplication app;
  RoadCapture* capture = new RoadCapture(nullptr);
  Host() {
    cap::CameraStruct camera = cap::DefaultCamera();
    camera.SyncSource = 1;
    camera.PixelBits = -14;
    capture->SetCamera(camera);
    // As entering the console mode leaves it.
    cap::CameraSpecialStruct special = capture->CameraSpecial;
    special.HorizontalSize = cap::kConsoleSide;
    special.VerticalSize = cap::kConsoleSide;
    capture->SetCameraSpecial(special);
    capture->HelivexMode = true;
    capture->SetCapture(cap::DefaultCapture());
  }
};

std::int32_t Word(const std::uint8_t* at) {
  std::int32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHead) return 0;
  static Host* host = new Host;  // lives for the run
  RoadCapture& capture = *host->capture;
  const int width = Word(data), height = Word(data + 4);
  const bool lens = data[8] & 1;
  const int interlaced = (data[8] >> 1) & 3;
  const int captures = ((data[8] >> 4) & 7) + 1;

  std::vector<std::uint8_t> mapping(cap::kFrameMappingBytes, 0);
  std::copy_n(data + kHead, std::min(size - kHead, mapping.size()), mapping.begin());
  const std::span<const std::uint8_t, cap::kFrameMappingBytes> whole(mapping.data(), mapping.size());
  const auto frame = cap::FrameOf(whole);
  std::memcpy(capture.ConsoleFrame.data(), frame.data(), frame.size());
  const auto block = cap::ConsoleBlockOf(whole);
  std::copy(block.begin(), block.end(), cap::LastConsoleBlock.begin());
  capture.Camera.Lens = lens;
  capture.Capture.Average = captures > 1;
  capture.Capture.AverageFrames = captures;

  // The road straight, into a frame of the window's size; a heap copy of the
  // console's frame, so that a read past it is seen.
  if (width >= 0 && height >= 0 && static_cast<long long>(width) * height <= kLargestFrame) {
    const std::vector<std::uint16_t> source(capture.ConsoleFrame.begin(), capture.ConsoleFrame.end());
    TVCLFrame<int> target(height, width), accumulator(height, width);
    if (target.GetHeader()) {
      target.GetHeader()->Interlaced = interlaced;
      TVCLFrame<int>* store_accumulator = capture.AccumulatorFrame;
      capture.AccumulatorFrame = &accumulator;
      int left = captures;
      bool first = true;
      for (int i = 0; i < captures; ++i) {
        capture.ProcessInto(source.data(), source.size() * sizeof source[0], false, target, nullptr, left, first);
      }
      capture.AccumulatorFrame = store_accumulator;
      if (left != 0) fuzz_kit::Fail("captures left after the frame's last");
    }
  }

  // Through the door: only the console's own frame size is taken, and a
  // refusal leaves the window as it was.
  const cap::CaptureStruct old = capture.Capture;
  const cap::CameraSpecialStruct old_special = capture.CameraSpecial;
  cap::CameraSpecialStruct special = capture.CameraSpecial;
  special.HorizontalSize = width;
  special.VerticalSize = height;
  try {
    capture.SetCameraSpecial(special);
    capture.SetCapture(capture.Capture);
  } catch (const cap::EFrameError& e) {
    if (e.Code != 160 || !(capture.Capture.CaptureSize == old.CaptureSize) ||
        std::memcmp(&capture.CameraSpecial, &old_special, sizeof old_special) != 0)
      fuzz_kit::Fail("a refusal that kept the window");
  }
  if (!(capture.Capture.CaptureSize == cap::Point{cap::kConsoleSide, cap::kConsoleSide})) {
    fuzz_kit::Fail("a window other than the console's frame");
  }
  capture.CurrentFrame = 0;
  capture.GetFrame(0)->GetHeader()->Interlaced = interlaced;
  int left = captures;
  bool first = true;
  for (int i = 0; i < captures; ++i) {
    capture.MakeNewHeader(1, capture.GetFrame(0)->GetHeader());
    capture.DoProcess(1, 0, left, first);
  }
  return 0;
}

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  const auto input = [](std::int32_t width, std::int32_t height, std::uint8_t order, std::uint8_t fill) {
    std::string bytes(kHead + cap::kFrameMappingBytes, static_cast<char>(fill));
    std::memcpy(bytes.data(), &width, 4);
    std::memcpy(bytes.data() + 4, &height, 4);
    bytes[8] = static_cast<char>(order);
    return bytes;
  };
  fuzz_kit::WriteSeed(folder, "console-frame", input(124, 124, 1, 0x11));
  fuzz_kit::WriteSeed(folder, "console-frame-averaged-interlaced", input(124, 124, 0x33, 0x7F));
  fuzz_kit::WriteSeed(folder, "grabber-window", input(632, 480, 1, 0x22));
  fuzz_kit::WriteSeed(folder, "grabber-window-flipped-odd", input(631, 479, 0, 0x80));
  fuzz_kit::WriteSeed(folder, "whole-frame-store", input(2048, 2048, 4, 0xFF));
  fuzz_kit::WriteSeed(folder, "half-console", input(62, 62, 1, 0x01));
  fuzz_kit::WriteSeed(folder, "no-columns", input(0, 2147483647, 1, 0x01));
  fuzz_kit::WriteSeed(folder, "negative", input(-124, 124, 1, 0x01));
  fuzz_kit::WriteSeed(folder, "largest", input(2147483647, 2147483647, 7, 0x01));
  fuzz_kit::WriteSeed(folder, "short-mapping", input(124, 124, 1, 0x40).substr(0, kHead + 100));
}
