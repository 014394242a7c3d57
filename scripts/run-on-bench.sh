# Shared by scripts/run-morvane, run-tablix and run-capture-host, which set,
# before sourcing it from the checkout's top:
#   name           the script's name, for its messages
#   title          the program's name as the user knows it
#   program        the program in the build tree's bin folder
#   targets        what to build besides beam-sim
#   build_choice   "skip" runs what the tree holds without installing or building
# and may set:
#   bench_settings beam-sim's settings file (else the program folder's)
#   bench_started  a function run once the bench serves
# It installs the Debian packages and builds what is missing (the install
# step is scripts/install-packages, as in scripts/build-and-test), starts
# beam-sim, runs the program with the script's arguments and stops the bench
# when the program ends (however it ends). BUILD_DIR is the build tree
# (default build/run, an optimised build of its own); the bench and the
# program share the layer home (WIN_LAYER_HOME, if set).
# shellcheck shell=sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "$name: no display: neither DISPLAY nor WAYLAND_DISPLAY is set, and $title shows real windows." >&2
  exit 2
fi

build="${BUILD_DIR:-build/run}"
if [ "$build_choice" != skip ]; then
  scripts/install-packages
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  # shellcheck disable=SC2086
  cmake --build "$build" --target $targets beam_sim
fi
bin="$build/bin"

work=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
bench=""
stop_bench() {
  if [ -n "$bench" ]; then
    kill "$bench" 2>/dev/null || true
    wait "$bench" 2>/dev/null || true
    echo "$name: bench stopped"
    bench=""
  fi
  rm -rf "$work"
}
trap stop_bench EXIT
trap 'exit 130' INT TERM

if [ -n "${bench_settings:-}" ]; then
  "$bin/beam-sim" --settings "$bench_settings" >"$work/bench.log" 2>&1 &
else
  "$bin/beam-sim" >"$work/bench.log" 2>&1 &
fi
bench=$!
echo "$name: bench started (pid $bench)"
# It prints its frame grabber's place once its devices serve.
tries=0
until grep -q "frame grabber at" "$work/bench.log" 2>/dev/null; do
  if ! kill -0 "$bench" 2>/dev/null; then
    cat "$work/bench.log" >&2
    echo "$name: the bench did not start" >&2
    exit 1
  fi
  tries=$((tries + 1))
  if [ "$tries" -gt 300 ]; then
    echo "$name: the bench did not answer within 30 s" >&2
    exit 1
  fi
  sleep 0.1
done

# A script may tell the user more about the running bench ($bench is its pid).
if command -v bench_started >/dev/null 2>&1; then
  bench_started
fi

status=0
"$bin/$program" "$@" || status=$?
exit "$status"
