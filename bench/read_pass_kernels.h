// The yardstick's kernels, one build per instruction set (read_pass_*.cpp),
// chosen by read_pass.cpp at the current vector level. Each keeps a few
// vector accumulators in registers, so that it runs at the speed the loads
// allow and a ratio to it is not flattered.
#pragma once

#include <cstddef>
#include <cstdint>

// The instruction sets of the builds, for the functions of their files.
#define BENCH_TARGET_SSE2 __attribute__((target("sse2")))
#define BENCH_TARGET_AVX2 __attribute__((target("avx2")))
#define BENCH_TARGET_AVX512 __attribute__((target("avx512f,avx512bw")))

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

// The sum of the words as signed numbers.
std::int64_t SumPortable(const WordRows& rows);
// Every word loaded, nothing but the loads and an OR: the floor of a read.
std::uint64_t LoadPortable(const WordRows& rows);

#if defined(__x86_64__)
std::int64_t SumSse2(const WordRows& rows);
std::uint64_t LoadSse2(const WordRows& rows);
std::int64_t SumAvx2(const WordRows& rows);
std::uint64_t LoadAvx2(const WordRows& rows);
std::int64_t SumAvx512(const WordRows& rows);
std::uint64_t LoadAvx512(const WordRows& rows);
#endif

}  // namespace kernels
}  // namespace bench_kit
