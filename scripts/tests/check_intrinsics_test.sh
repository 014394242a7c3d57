#!/bin/sh
# The intrinsics check: a copy of the kernels' folder with its files in their
# places passes; an intrinsic, a vector type or an intrinsics header in a
# file not named for its instruction set fails, and names that only look
# like them (a member called _mm_count) do not.
set -eu
top="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d "${TMPDIR:-/tmp}/check-intrinsics-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

git -C "$work" init -q
mkdir -p "$work/morvane/measure/internal" "$work/bench"
cat >"$work/morvane/measure/sums_avx2.cpp" <<'END'
#include <immintrin.h>
int Sum(__m256i v) { return _mm256_extract_epi32(v, 0); }
END
cat >"$work/morvane/measure/internal/lanes_avx512.h" <<'END'
#include <immintrin.h>
inline __m512i Twice(__m512i v) { return _mm512_add_epi32(v, v); }
END
cat >"$work/morvane/measure/sums.cpp" <<'END'
struct Counter { int _mm_count = 0; };  // not an intrinsic
END
git -C "$work" add -A
check() { "$top/scripts/check-intrinsics" "$work" >"$work/out" 2>&1; }

check || fail "the per-instruction-set files were refused: $(cat "$work/out")"

for line in '#include <immintrin.h>' 'int f(__m128i v);' 'auto z = _mm_setzero_si128();' '__mmask16 m;'; do
  echo "$line" >"$work/morvane/measure/sums.cpp"
  git -C "$work" add -A
  if check; then
    fail "passed with '$line' in sums.cpp"
  elif ! grep -q 'morvane/measure/sums.cpp:1:' "$work/out"; then
    fail "did not name the place of '$line': $(cat "$work/out")"
  fi
done

[ "$failures" -eq 0 ] && echo "check-intrinsics: all cases passed"
exit "$failures"
