#!/bin/sh
# Runs one suite of a test program for CTest (cmake/listsuites.cmake):
#   runsuite.sh <file> <program> <suite>
# The suite fails where its program fails, and also where the program ended before the suite's last test had
# run: a test that ends its process with status 0 (exit, _exit, quick_exit) would otherwise pass its suite, the
# tests after it never run. Google Test writes <file> (TEST_PREMATURE_EXIT_FILE) as it starts the tests and
# removes it once they have all run, however the process ends after. The program's output and status stay
# the test's own; a program killed by a signal ends the script by the same signal.
running=$1
program=$2
suite=$3
rm -f "$running"
TEST_PREMATURE_EXIT_FILE=$running "$program" "--gtest_filter=$suite.*"
status=$?
if [ -e "$running" ]; then
  rm -f "$running"
  echo "$suite failed: the program ended before its last test had run." >&2
  [ "$status" -ne 0 ] || status=1
fi
if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
  trap - "$((status - 128))" 2>/dev/null
  kill "-$((status - 128))" $$
fi
exit "$status"
