// Runs a kernel in the build of the current vector level (vector_level.h).
// `flatten` inlines everything the kernel calls into the entry, so the whole
// kernel, its row loops included, is compiled for that entry's instruction
// set.
//
//   Dispatch([&] { Kernel<Source>(buffer, pass, out); });
#pragma once

#include <utility>

#include "morvane/process/vector_level.h"

namespace morvane::process::internal {

template <class Fn>
__attribute__((flatten)) void RunBaseline(Fn& fn) {
  fn();
}

#if defined(__x86_64__) || defined(__i386__)
template <class Fn>
__attribute__((target("avx2"), flatten)) void RunAvx2(Fn& fn) {
  fn();
}
#endif

template <class Fn>
void Dispatch(Fn&& fn) {
#if defined(__x86_64__) || defined(__i386__)
  if (CurrentVectorLevel() == VectorLevel::kAvx2) return RunAvx2(fn);
#endif
  RunBaseline(fn);
}

}  // namespace morvane::process::internal
