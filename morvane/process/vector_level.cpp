/*
 * Detects the processor's best level once and keeps the level in use in an atomic that starts
 * there. SetVectorLevel caps a request before swapping it in, so CurrentVectorLevel never reports
 * a level above the best.
 */
#include "morvane/process/vector_level.h"

#include <atomic>

namespace morvane::process {
namespace {

VectorLevel Detect() {
#if defined(__x86_64__) || defined(__i386__)
  // Checks the operating system's support of the wide registers too.
  if (__builtin_cpu_supports("avx2")) return VectorLevel::kAvx2;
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
  // Relies on VectorLevel listing lower levels first.
  if (level > BestVectorLevel()) level = BestVectorLevel();
  return Current().exchange(level, std::memory_order_relaxed);
}

}  // namespace morvane::process
