#!/bin/sh
# The intrinsics check: a tree with its kernels in their places passes; an
# intrinsic, a vector type or an intrinsics header in a file not named for
# its instruction set fails, in any folder, and names that only look like
# them (a member called _mm_count) do not.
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
mkdir -p "$work/morvane/measure/internal" "$work/morvane/frame_store" "$work/bench"
cat >"$work/morvane/measure/sums_avx2.cpp" <<'END'
#include <immintrin.h>
int Sum(__m256i v) { return _mm256_extract_epi32(v, 0); }
END
cat >"$work/morvane/measure/internal/lanes_sse2.h" <<'END'
#include <immintrin.h>
inline __m128i Twice(__m128i v) { return _mm_add_epi32(v, v); }
END
cat >"$work/morvane/frame_store/ramp_avx2.h" <<'END'
#include <immintrin.h>
inline __m256i Mean(__m256i a, __m256i b) { return _mm256_avg_epu8(a, b); }
END
cat >"$work/morvane/measure/sums.cpp" <<'END'
struct Counter { int _mm_count = 0; };  // not an intrinsic
END
git -C "$work" add -A
check() { "$top/scripts/check-intrinsics" "$work" >"$work/out" 2>&1; }

check || fail "the per-instruction-set files were refused: $(cat "$work/out")"

for file in morvane/measure/sums.cpp morvane/frame_store/ramp.h bench/rows.cpp; do
  for line in '#include <immintrin.h>' 'int f(__m128i v);' 'auto z = _mm_setzero_si128();' '__mmask16 m;' \
    'int g(__m512i v);'; do
    echo "$line" >"$work/$file"
    git -C "$work" add -A
    if check; then
      fail "passed with '$line' in $file"
    elif ! grep -q "$file:1:" "$work/out"; then
      fail "did not name the place of '$line' in $file: $(cat "$work/out")"
    fi
    rm -f "$work/$file"
    git -C "$work" add -A
  done
done

# A file named for an instruction set this tree no longer builds holds none.
echo 'inline __m512i Wide(__m512i v) { return v; }' >"$work/morvane/frame_store/ramp_avx512.h"
git -C "$work" add -A
check && fail "passed with intrinsics in ramp_avx512.h"

[ "$failures" -eq 0 ] && echo "check-intrinsics: all cases passed"
exit "$failures"
