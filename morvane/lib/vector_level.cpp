#include "morvane/lib/vector_level.h"

#include <atomic>

namespace morvane {
namespace {

VectorLevel Detect() {
#if defined(__x86_64__) || defined(__i386__)
  // These check the operating system's support of the wide registers too.
  // The AVX2 builds may use fused multiply-adds: every processor with AVX2 has them.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return VectorLevel::kAvx2;
#endif
  return VectorLevel::kBaseline;
}

std::atomic<VectorLevel>& Current() {
  static std::atomic<VectorLevel> level{BestVectorLevel()};
  return level;
}

}  // namespace

VectorLevel BestVectorLevel() {
  static const VectorLevel best = Detect();
  return best;
}

VectorLevel CurrentVectorLevel() { return Current().load(std::memory_order_relaxed); }

VectorLevel SetVectorLevel(VectorLevel level) {
  if (level > BestVectorLevel()) level = BestVectorLevel();
  return Current().exchange(level, std::memory_order_relaxed);
}

std::vector<VectorLevel> AvailableVectorLevels() {
  std::vector<VectorLevel> levels;
  for (VectorLevel level : {VectorLevel::kBaseline, VectorLevel::kAvx2}) {
    if (level <= BestVectorLevel()) levels.push_back(level);
  }
  return levels;
}

const char* VectorLevelName(VectorLevel level) {
  switch (level) {
    case VectorLevel::kBaseline:
      return "baseline";
    case VectorLevel::kAvx2:
      return "AVX2";
  }
  return "?";
}

}  // namespace morvane
