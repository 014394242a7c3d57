// The frame store's size as the camera dialog couples it: bytes of one
// stored frame, the buffer in kilobytes and the number of frames. Worked in
// 64 bits, since machines hold more memory than 32 bits count; every result
// is narrowed to an int, saturating.
#pragma once

#include <cstdint>

namespace camera_dialogs {

// Bytes of one stored frame: two bytes a pixel and the frame file's header.
std::int64_t FrameBytes(int width, int height);
// Kilobytes that hold `frames` frames, rounded up.
std::int32_t BufferKB(std::int64_t frames, std::int64_t frameBytes);
// Whole frames that fit into `kilobytes`.
std::int32_t FramesIn(std::int64_t kilobytes, std::int64_t frameBytes);
// Whole kilobytes of `bytes`.
std::int32_t WholeKB(std::uint64_t bytes);

}  // namespace camera_dialogs
