#!/bin/sh
# Runs one suite of a test program for CTest (cmake/listsuites.cmake), or a whole program (the benchmarks' brief
# run) under the same checks of the temporary folder:
#   runsuite.sh <program> <suite>
#   runsuite.sh <program>
# The suite fails where its program fails, and also where the program ended before the suite's last test had
# run: a test that ends its process with status 0 (exit, _exit, quick_exit) would otherwise pass its suite, the
# tests after it never run. Google Test writes a file (TEST_PREMATURE_EXIT_FILE) as it starts the tests and
# removes it once they have all run, however the process ends after.
# The suite also fails where it changed the machine's temporary folder. Each suite has a temporary folder of its
# own (TMPDIR, with the system folder's mode), in a folder of its own made in the system's temporary folder (the
# TMPDIR CTest runs with, else /tmp): suites running side by side see none of each other's files. After the run
# the system's folder and the suite's two must have kept their modes and owners, and the suite's must hold
# nothing the suite left; what changed is named, and the suite's folder is removed.
# The program's output and status stay the test's own otherwise; a program killed by a signal ends the script
# by the same signal.
program=$1
suite=${2:-$(basename "$program")}
filter=""
[ $# -lt 2 ] || filter="--gtest_filter=$2.*"
system=${TMPDIR:-/tmp}
state() { stat -c '%a %U:%G' "$1" 2>&1; }
# The folders whose mode and owner the suite must keep, each with what it was.
kept=""
keep() { kept="$kept$1|$(state "$1")
"; }
keep "$system"
# The suite's folder holds its temporary folder (TMPDIR), its runtime and cache folders and Google Test's file: a
# test that changes the folder above its temporary folder changes the suite's own, not the system's.
work=$(mktemp -d "$system/kelva-suite.XXXXXX") || {
  echo "$suite failed: no temporary folder of its own can be made in '$system'." >&2
  exit 1
}
# Every user may pass through it, as through the system's folder: a test's process of another user reaches the
# files made for it there.
chmod 755 "$work"
own="$work/tmp"
running="$work/running"
mkdir "$own" && chmod "$(stat -c '%a' "$system")" "$own"
keep "$work"
keep "$own"
# And runtime and cache folders of its own, which a program would otherwise make in the temporary folder (Qt's
# runtime folder) or in the user's home (the font cache).
mkdir -m 700 "$work/runtime" "$work/cache"
XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache TMPDIR=$own TEST_PREMATURE_EXIT_FILE=$running \
  "$program" ${filter:+"$filter"}
status=$?
if [ -e "$running" ]; then
  rm -f "$running"
  echo "$suite failed: the program ended before its last test had run." >&2
  [ "$status" -ne 0 ] || status=1
fi
changed=$(printf '%s' "$kept" | while IFS='|' read -r folder was; do
  now=$(state "$folder")
  [ "$now" = "$was" ] || echo "  '$folder': mode and owner $was before the suite, $now after"
done)
if [ -n "$changed" ]; then
  printf '%s failed: it changed the temporary folder:\n%s\n' "$suite" "$changed" >&2
  [ "$status" -ne 0 ] || status=1
fi
left=$( (find "$own" -mindepth 1 -maxdepth 1
  find "$work" -mindepth 1 -maxdepth 1 ! -path "$own" ! -path "$work/runtime" ! -path "$work/cache") 2>&1 |
  sort | sed 's/^/  /')
if [ -n "$left" ]; then
  printf '%s failed: it left in its temporary folder:\n%s\n' "$suite" "$left" >&2
  [ "$status" -ne 0 ] || status=1
fi
# A disk a test left mounted there stays, and so does the suite's folder: nothing on the disk is removed.
if grep -q " $work/" /proc/self/mountinfo 2>/dev/null; then
  echo "$suite failed: it left a disk mounted in '$work', which is kept." >&2
  [ "$status" -ne 0 ] || status=1
else
  chmod -R u+rwx "$work" 2>/dev/null
  rm -rf "$work"
fi
if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
  trap - "$((status - 128))" 2>/dev/null
  kill "-$((status - 128))" $$
fi
exit "$status"
