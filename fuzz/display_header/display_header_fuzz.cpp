// The frame header image as frame data files hold it: read into a header,
// written again, and handed to a small work frame whose rows are then walked.
//
// Input: the image (missing bytes read as zeros). Beyond the sanitizers it
// checks that reading and writing again reaches a fixed point after one
// round, and that a work frame never takes a size beyond its block.
#include <algorithm>
#include <cstdlib>

#include "components/display/frame/frame.h"
#include "components/display/frame/vcl_header.h"

using namespace components::display;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VCLHeaderImage image{};
  std::copy_n(data, std::min(size, image.size()), image.begin());
  const VCLHeader header = LoadHeaderImage(image);
  const VCLHeaderImage once = SaveHeaderImage(header);
  if (SaveHeaderImage(LoadHeaderImage(once)) != once) std::abort();

  TVCLFrame<int> work(16, 16);
  if (work.SetHeader(header)) {
    const VCLHeader& h = *work.GetHeader();
    if (static_cast<long long>(h.Height) * h.Width > 256) std::abort();
    long long sum = 0;
    for (int y = 0; y < h.Height; ++y)
      for (int x = 0; x < h.Width; ++x) sum += work.GetRow(y)[x] = x ^ y;
    if (sum < 0) std::abort();
  }
  return 0;
}
