// BENCH_VECTOR_LEVEL=baseline|avx2 runs every benchmark at that vector
// level (never above what the processor has), so the narrower builds can be
// measured on a machine with wider units.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "morvane/lib/vector_level.h"

namespace {

const bool kLevelChosen = [] {
  const char* wanted = std::getenv("BENCH_VECTOR_LEVEL");
  if (!wanted) return false;
  for (morvane::VectorLevel level : morvane::AvailableVectorLevels()) {
    const char* name = morvane::VectorLevelName(level);
    if (strcasecmp(wanted, name) == 0) {
      morvane::SetVectorLevel(level);
      std::fprintf(stderr, "benchmarks at vector level %s\n", name);
      return true;
    }
  }
  std::fprintf(stderr, "BENCH_VECTOR_LEVEL=%s is not a level this processor runs\n", wanted);
  std::exit(2);
}();

}  // namespace
