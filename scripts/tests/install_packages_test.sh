#!/bin/sh
# The one install step: scripts/install-packages names what dpkg lacks, and
# the test command and every run command install through it. apt-get, sudo
# and cmake are stand-ins that write down how they were called, and dpkg-query
# hides one installed package, so nothing on the machine changes.
set -eu
top="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d "${TMPDIR:-/tmp}/install-packages-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# What dpkg really has: a package every Debian has, and one nobody has.
found=$("$top/scripts/install-packages" --missing dpkg no-such-package-for-this-test)
[ "$found" = no-such-package-for-this-test ] || fail "--missing named: $found"

dpkg_query=$(command -v dpkg-query)
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<END
#!/bin/sh
"$dpkg_query" "\$@" | grep -v ' xdotool\$'
END
cat >"$work/bin/apt-get" <<'END'
#!/bin/sh
echo "apt-get $*" >>"$CALLS"
END
cat >"$work/bin/sudo" <<'END'
#!/bin/sh
exec "$@"
END
cat >"$work/bin/cmake" <<'END'
#!/bin/sh
echo "cmake" >>"$CALLS"
exit 1
END
chmod +x "$work/bin/"*

found=$(PATH="$work/bin:$PATH" "$top/scripts/install-packages" --missing)
[ "$found" = xdotool ] || fail "with xdotool hidden, --missing named: $found"

expected="apt-get update -qq
apt-get install -y -qq --no-install-recommends xdotool"
for command in build-and-test run-morvane run-tablix run-capture-host; do
  calls="$work/$command.calls"
  : >"$calls"
  # The test command runs no leg; a run command stops at its build (cmake).
  CALLS="$calls" PATH="$work/bin:$PATH" LEGS=none DISPLAY=:99 BUILD_DIR="$work/build" \
    "$top/scripts/$command" >"$work/$command.log" 2>&1 || true
  case "$command" in
    build-and-test) want="$expected" ;;
    *) want="$expected
cmake" ;;
  esac
  [ "$(cat "$calls")" = "$want" ] || fail "$command called: $(cat "$calls"); said: $(cat "$work/$command.log")"
done

[ "$failures" -eq 0 ] || exit 1
echo "install-packages: every command installs what is missing through it"
