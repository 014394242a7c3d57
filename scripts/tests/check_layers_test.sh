#!/bin/sh
# The folder check on small checkouts of its own: includes down the folders'
# order and down Morvane's rooms pass, and each include against either fails,
# named; so does each cycle of folders, with the includes that close it, an
# include of the tree's own headers in angle brackets, and a room list the
# check cannot read.
set -eu
top="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d "${TMPDIR:-/tmp}/check-layers-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# A checkout whose files hold the given includes: "file include..." lines.
# Morvane lists a few of its rooms, in its own form: one text runs on a line
# further in, and a paragraph follows the list.
checkout() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/morvane"
  cat >"$work/tree/morvane/CMakeLists.txt" <<'END'
# morvane: the rooms, from the top of this list down:
#
#   program        the program
#   client         the MDI client, with a text
#                  that runs on a second line
#   shell          the shell
#   report         the report
#   m2/runs        the run modes
#   caustic        the caustic fit
#   records        the records
#
# Rooms of one level stand on what is below them.
#   views          not a room: the list has ended
add_subdirectory(records)
END
  while read -r path includes; do
    mkdir -p "$work/tree/$(dirname "$path")"
    for name in $includes; do
      echo "#include \"$name\"" >>"$work/tree/$path"
    done
    echo "int x;" >>"$work/tree/$path"
  done
  git -C "$work/tree" init -q
  git -C "$work/tree" add -A
}

# The check fails on the checkout ($1 says what it holds) and names $2.
refused() {
  if out=$("$top/scripts/check-layers" "$work/tree" 2>&1); then
    fail "$1 passed"
  else
    case "$out" in
    *"$2"*) ;;
    *) fail "$1 not named: $out" ;;
    esac
  fi
}

# Down the order, tests on their fixtures, folder-local includes; a folder
# and its internal/ both ways, a folder's tests above it.
checkout <<'END'
platform/win/a.h platform/ui/b.h
platform/gdi/blit.cpp platform/gdi/internal/dc.h
platform/gdi/internal/dc.h platform/gdi/blit.h
components/capture/frame_files/tests/t.cpp components/capture/component/capture.h
components/capture/component/capture.cpp components/capture/frame_files/frame_data_file.h
components/shared/registry/reg_util.h platform/vcl/registry.h numeric/fit.h
components/display/config/config.h components/shared/capture_records/capture_records.h
components/capture/component/capture.h components/display/frame/frame.h components/shared/registry/reg_util.h
components/capture/host/tests/host_test.cpp testing/temp_dir.h sim/bench.h local.h
tablix/forms/main_form.h components/shared/spin_edits/i_spin_edit.h components/display/palette_selector/p.h
morvane/records/messages.h platform/win/message.h
sim/m2_client/main.cpp morvane/records/messages.h
morvane/program/main.cpp morvane/client/mdi_client.h morvane/shell/main_frame.h morvane/caustic/caustic_fit.h
morvane/m2/runs/run_mode.cpp morvane/m2/runs/run_mode.h morvane/caustic/m2_diag.h morvane/records/messages.h
morvane/caustic/caustic_fit.cpp morvane/records/settings_m2.h components/shared/registry/reg_util.h
morvane/report/tests/report_bench_display.cpp morvane/client/mdi_client.h morvane/shell/main_frame.h testing/x.h
morvane/tests/public_headers_test.cpp morvane/program/program_setup.h
END
out=$("$top/scripts/check-layers" "$work/tree" 2>&1) || fail "a tree down the order was refused: $out"

# Against the order: each line is a file, its include, and must be named.
while read -r file include; do
  checkout <<END
$file $include
END
  refused "$file including $include" "$file: includes \"$include\""
done <<'END'
components/display/config/config.h tablix/spin_edits/i_spin_edit.h
components/capture/frame_files/tests/t.cpp morvane/frame_files/frame_header_text.h
components/display/config/config.h components/capture/records/capture_records.h
components/shared/registry/reg_util.h components/display/frame/frame.h
platform/vcl/form.h components/shared/registry/reg_util.h
platform/win/window.cpp testing/message_pump.h
sim/bench.cpp morvane/config/config.h
numeric/fit.cpp platform/win/a.h
morvane/views/beam.h nowhere/else.h
newfolder/a.cpp platform/win/a.h
morvane/caustic/caustic_fit.cpp morvane/m2/runs/run_mode.h
morvane/client/mdi_client.cpp morvane/program/program_setup.h
morvane/records/tests/t.cpp morvane/caustic/caustic_fit.h
morvane/report/tests/report_bench_display.cpp morvane/program/program_setup.h
morvane/m2/plot.cpp morvane/records/messages.h
morvane/shell/main_frame.cpp morvane/views/beam.h
END

# Loops of folders, each allowed by the table: the cycle and every include
# that closes it must be named. A line is a cycle's files and their includes,
# "|" between them, and the cycle as it is named.
while IFS='|' read -r first second third cycle; do
  printf '%s\n%s\n%s\n' "$first" "$second" "$third" | grep -v '^ *$' | checkout
  if out=$("$top/scripts/check-layers" "$work/tree" 2>&1); then
    fail "cycle $cycle passed"
    continue
  fi
  case "$out" in
  *"folder cycle: $cycle"*) ;;
  *) fail "cycle $cycle not named: $out" ;;
  esac
  for line in "$first" "$second" "$third"; do
    [ -n "${line% }" ] || continue
    set -- $line
    case "$out" in
    *"$1 includes \"$2\""*) ;;
    *) fail "cycle $cycle: $1 including $2 not named: $out" ;;
    esac
  done
done <<'END'
components/capture/frame_files/frame_data_file.cpp components/capture/component/capture_exceptions.h|components/capture/component/capture.cpp components/capture/frame_files/frame_data_file.h| |components/capture/component -> components/capture/frame_files -> components/capture/component
platform/win/window.cpp platform/win/kernel/thread.h|platform/win/kernel/internal/wait_core.h platform/win/version/version_resource.h|platform/win/version/version_file.h platform/win/windef.h|platform/win -> platform/win/kernel -> platform/win/version -> platform/win
END

# Angle brackets: standard and outside headers pass; a path that starts with
# one of the tree's top folders fails, named, wherever it points.
angled() {
  checkout <<'END'
morvane/records/messages.h platform/win/message.h
morvane/client/mdi_client.h morvane/records/messages.h
platform/win/message.h
numeric/fit.h
END
  printf '#include <%s>\n' "$@" >>"$work/tree/$file"
  git -C "$work/tree" add -A
}
file=numeric/fit.h
angled numeric gtest/gtest.h sys/types.h
out=$("$top/scripts/check-layers" "$work/tree" 2>&1) || fail "standard and outside headers in angle brackets were refused: $out"
while read -r file include; do
  angled "$include"
  refused "$file including <$include>" "$file: includes <$include> in angle brackets"
done <<'END'
morvane/records/messages.h morvane/client/mdi_client.h
platform/win/message.h numeric/fit.h
morvane/client/mdi_client.h morvane/records/messages.h
END

# A room list the check cannot read is said in one line, not as every
# file of the program in no room.
checkout <<'END'
morvane/records/messages.h platform/win/message.h
morvane/client/mdi_client.h morvane/records/messages.h
END
sed -i 's/from the top of this list down:/from the top down:/' "$work/tree/morvane/CMakeLists.txt"
git -C "$work/tree" add -A
if out=$("$top/scripts/check-layers" "$work/tree" 2>&1); then
  fail "a room list without its heading passed"
elif [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ] || [ "${out#*no rooms read from morvane/CMakeLists.txt}" = "$out" ]; then
  fail "a room list without its heading not said in one line: $out"
fi

[ "$failures" -eq 0 ] && echo "check-layers: all cases passed"
exit "$failures"
