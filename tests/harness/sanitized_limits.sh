#!/usr/bin/env bash
# The check, in the build with the sanitizers, that no case of the seam's print tests runs a step under an
# address-space limit: the sanitizer's allocator reserves more at its start than any limit, so under one only its
# own bookkeeping can fail, by chance. The seam's test program runs its print tests (every give-up of a document
# among them) under strace, which notes every limit any of its processes sets; none may set one of the address
# space. The run's list of skips must name the give-ups with no memory left, counted under the sanitizer's lack,
# and the program must pass.
#   sanitized_limits.sh <test_platform_seam> <cmake/runsuite.sh>
# A run without strace, or where the kernel lets no process trace its children, skips (status 77, its reason noted
# as a test program notes its skips); a CI run fails instead.
set -uo pipefail
program=$1
runsuite=$2
name=sanitized_print_tests_set_no_limit
filter='EveryGiveUp/*:AddressSpaceLimitTest.*:Printer*:*OnServerTest.*:QtPrinterDialogTest.*:ReportPrint*'
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

lacking() {
  if [ "${CI:-}" = "true" ]; then
    echo "$name failed: $1 (a CI run must have it)"
    exit 1
  fi
  [ -z "${KELVA_SKIP_LOG:-}" ] ||
    echo "Harness.$name: $1 [counted under: a means every run is to have, a lack known for no run; a CI run fails it]" \
      >>"$KELVA_SKIP_LOG"
  echo "$name skipped: $1"
  exit 77
}
command -v strace >/dev/null || lacking "strace is not installed (scripts/deps.sh installs it)"
strace -f -qq -o /dev/null true 2>"$work/probe" ||
  lacking "strace cannot trace a child process here: $(head -c 300 "$work/probe")"

failures=0
fail() {
  echo "** $1"
  failures=$((failures + 1))
}

# The program's own skips go to a list of this run's, not to the phase's. The leak check, which cannot run under
# a tracer, is the program's own run's.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 KELVA_SKIP_LOG=$work/skips GTEST_FILTER=$filter \
  strace -f -qq --seccomp-bpf -e trace=setrlimit,prlimit64 -e signal=none -o "$work/trace" \
  sh "$runsuite" "$program" >"$work/said" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/said"; fail "the print tests ended with status $status"; }

# The tracer saw the limits the processes set (the sanitizer's own start sets that of the core file), and none of
# the address space among them.
grep -q 'RLIMIT_' "$work/trace" || fail "the trace holds no limit at all: the tracer saw nothing"
if grep -E 'RLIMIT_AS, \{' "$work/trace" >"$work/set"; then
  fail "address-space limits were set: $(head -c 600 "$work/set")"
fi

touch "$work/skips"
for suite in PdfGiveUpTest QueueGiveUpTest; do
  grep -E "^EveryGiveUp/$suite\.[A-Za-z]+/KillDocWithNoMemoryLeft: .*\[counted under: an address space a limit holds, a lack known for a sanitizer build\]" \
    "$work/skips" >/dev/null || fail "the list of skips does not name $suite's give-up with no memory left"
done
echo "The list of skips:"
sed 's/^/  /' "$work/skips"
[ "$failures" -eq 0 ]
