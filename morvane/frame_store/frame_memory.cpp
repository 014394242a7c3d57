/*
 * Answers how many numbered frames the store may hold and whether another may be allocated,
 * letting installed limits override the figure derived from physical memory.
 */
#include "morvane/frame_store/frame_memory.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "morvane/config/neighbours.h"
#include "platform/win/memory.h"

namespace morvane {
namespace {

const FrameMemoryLimits& Limits() { return InstalledNeighbours().frame_memory; }

}  // namespace

int MaxFrameObjects() {
  if (Limits().max_frames > 0) return Limits().max_frames;
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 1;
  const std::uint64_t frames = status.ullTotalPhys / kFrameObjectBytes;
  // Clamped before the cast, so the quotient cannot overflow an int.
  return static_cast<int>(std::clamp<std::uint64_t>(frames, 1, INT_MAX));
}

bool MayAllocateFrame() { return !Limits().may_allocate || Limits().may_allocate(); }

}  // namespace morvane
