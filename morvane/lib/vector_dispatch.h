// Runs a kernel in the build of the current vector level (vector_level.h).
// `flatten` inlines everything the kernel calls into the entry, so the whole
// kernel, its row loops included, is compiled for that entry's instruction
// set; whatever is not inlined (a library call) stays the baseline build, so
// no wide instruction runs on a processor without it.
//
//   DispatchVector([&] { Kernel<Source>(buffer, pass, out); });
//   DispatchVectorLanes16([&](auto lanes) { Rows<decltype(lanes)::value>(...); });
#pragma once

#include <type_traits>

#include "morvane/lib/vector_level.h"

namespace morvane {
namespace internal {

template <class Fn>
__attribute__((flatten)) auto RunBaseline(Fn& fn) {
  return fn();
}

#if defined(__x86_64__) || defined(__i386__)
template <class Fn>
MORVANE_TARGET_AVX2 __attribute__((flatten)) auto RunAvx2(Fn& fn) {
  return fn();
}
#endif

}  // namespace internal

template <class Fn>
auto DispatchVector(Fn&& fn) {
#if defined(__x86_64__) || defined(__i386__)
  if (CurrentVectorLevel() >= VectorLevel::kAvx2) return internal::RunAvx2(fn);
#endif
  return internal::RunBaseline(fn);
}

// The same for a kernel written in vector types: it is handed the number of
// 16-bit lanes of the level's registers (std::integral_constant<int, 16 or
// 8>), so each level's build holds one width only.
template <class Fn>
auto DispatchVectorLanes16(Fn&& fn) {
#if defined(__x86_64__) || defined(__i386__)
  if (CurrentVectorLevel() >= VectorLevel::kAvx2) {
    auto middle = [&fn] { return fn(std::integral_constant<int, 16>{}); };
    return internal::RunAvx2(middle);
  }
#endif
  auto narrow = [&fn] { return fn(std::integral_constant<int, 8>{}); };
  return internal::RunBaseline(narrow);
}

}  // namespace morvane
