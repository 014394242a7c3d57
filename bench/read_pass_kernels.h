// The yardstick's kernels, one build per instruction set (read_pass_*.cpp),
// chosen by read_pass.cpp at the current vector level. Each keeps a few
// vector accumulators in registers and does one add per vector loaded, so
// that it runs at the speed the loads allow and a ratio to it is not
// flattered. The sum wraps in 16-bit lanes: a sum widened to 32 bits takes a
// multiply-add per vector, which on some processors is slower than the loads
// (1.6 times a load-only pass on a frame held in the caches).
#pragma once

#include <cstddef>
#include <cstdint>

// The AVX2 build takes the target of the kernels it is set beside
// (MORVANE_TARGET_AVX2); the SSE2 one is the baseline build.
#include "morvane/lib/vector_level.h"

namespace bench_kit {

// Rows of bytes read as 16-bit words: `rows` rows of `words` words, the
// first at `first`, each `stride` bytes after the one before.
struct WordRows {
  const std::byte* first = nullptr;
  std::ptrdiff_t stride = 0;
  std::ptrdiff_t words = 0;
  int rows = 0;

  const std::int16_t* Row(int y) const { return reinterpret_cast<const std::int16_t*>(first + y * stride); }
};

namespace kernels {

// The lanes' sum and `rest`, modulo 2^16.
template <std::size_t N>
std::uint64_t LaneSum(const std::uint16_t (&lanes)[N], std::uint16_t rest) {
  for (std::uint16_t lane : lanes) rest = static_cast<std::uint16_t>(rest + lane);
  return rest;
}

// The sum of the words modulo 2^16.
std::uint64_t SumPortable(const WordRows& rows);
// Every word loaded, nothing but the loads and an OR: the floor of a read.
std::uint64_t LoadPortable(const WordRows& rows);

#if defined(__x86_64__)
std::uint64_t SumSse2(const WordRows& rows);
std::uint64_t LoadSse2(const WordRows& rows);
std::uint64_t SumAvx2(const WordRows& rows);
std::uint64_t LoadAvx2(const WordRows& rows);
#endif

}  // namespace kernels
}  // namespace bench_kit
